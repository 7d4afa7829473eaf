#include "ScreenUpdates.h"

#include "ActivityIndicatorView.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

bool& changedSlot()
{
    static bool changed = true;
    return changed;
}

std::vector<std::weak_ptr<void>>& holds()
{
    static std::vector<std::weak_ptr<void>> held;
    return held;
}

}

std::shared_ptr<void> ScreenUpdates::holdMovement()
{
    auto token = std::make_shared<int>(0);
    std::erase_if(holds(), [](auto const& hold) { return hold.expired(); });
    holds().push_back(token);
    return token;
}

bool ScreenUpdates::isMovementHeld()
{
    std::erase_if(holds(), [](auto const& hold) { return hold.expired(); });
    return !holds().empty();
}

void ScreenUpdates::noteChange()
{
    changedSlot() = true;
}

bool ScreenUpdates::hasChanges()
{
    return changedSlot();
}

void ScreenUpdates::didDraw()
{
    changedSlot() = false;
}

std::optional<double> ScreenUpdates::frameInterval(View const& root)
{
    std::optional<double> interval;
    auto sooner = [&](double seconds) { interval = std::min(interval.value_or(seconds), seconds); };
    std::vector<View const*> pending { &root };
    while (!pending.empty()) {
        View const* view = pending.back();
        pending.pop_back();
        // Nothing under a hidden view is drawn, however it moves.
        if (view->isHidden())
            continue;
        if (view->layer().isAnimating())
            sooner(kAnimationFrame);
        // A wheel held at one frame (for shots) changes nothing on screen.
        if (auto spinner = dynamic_cast<ActivityIndicatorView const*>(view); spinner && spinner->isAnimating() && ActivityIndicatorView::turns())
            sooner(kSpinnerFrame);
        for (auto const& child : view->subviews())
            pending.push_back(child.get());
    }
    return interval;
}

}
