#include "ScreenUpdates.h"

#include "ActivityIndicatorView.h"
#include "Window.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

struct Damage {
    // Until the first drawing, all of it.
    bool whole { true };
    std::vector<Rect> areas;
    std::unordered_map<Layer const*, View const*> owners;
    // Where the window host last drew each view, in window points.
    std::unordered_map<View const*, Rect> drawn;
};

// Views go on being destroyed after the program's statics are.
Damage& damageSlot()
{
    static auto* damage = new Damage;
    return *damage;
}

std::vector<std::weak_ptr<void>>& holds()
{
    static std::vector<std::weak_ptr<void>> held;
    return held;
}

Rect united(Rect const& one, Rect const& other)
{
    if (other.isEmpty())
        return one;
    if (one.isEmpty())
        return other;
    double const left = std::min(one.minX(), other.minX());
    double const top = std::min(one.minY(), other.minY());
    return { left, top, std::max(one.maxX(), other.maxX()) - left, std::max(one.maxY(), other.maxY()) - top };
}

bool encloses(Rect const& outer, Rect const& inner)
{
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() && inner.maxY() <= outer.maxY();
}

Rect withMargin(Rect const& area)
{
    return area.insetBy(-ScreenUpdates::kDrawingMargin, -ScreenUpdates::kDrawingMargin);
}

// Where the view's frame begins in window points as it shows now (the
// window's own at its bounds' origin, as the renderer draws it); nothing
// when the view is in no window or a view above it is hidden.
std::optional<Point> shownOrigin(View const& view)
{
    Point origin = view.superview() ? view.presentedFrame().origin : Point {};
    std::shared_ptr<View> top;
    for (auto parent = view.superview(); parent; parent = parent->superview()) {
        if (parent->isHidden())
            return std::nullopt;
        origin = origin - parent->layer().presentedBounds().origin;
        if (parent->superview())
            origin = origin + parent->presentedFrame().origin;
        top = parent;
    }
    if (!dynamic_cast<Window const*>(top ? top.get() : &view))
        return std::nullopt;
    return origin;
}

// The view and its visible subviews, its frame beginning at `origin`.
Rect extentFrom(View const& view, Point origin)
{
    Rect const bounds = view.layer().presentedBounds();
    Rect area = withMargin({ origin, bounds.size });
    if (view.clipsToBounds())
        return area;
    for (auto const& child : view.subviews()) {
        if (!child->isHidden())
            area = united(area, extentFrom(*child, origin - bounds.origin + child->presentedFrame().origin));
    }
    return area;
}

// Where the window host last drew the view and its visible subviews.
Rect lastDrawnExtent(View const& view)
{
    auto& drawn = damageSlot().drawn;
    Rect area;
    if (auto found = drawn.find(&view); found != drawn.end())
        area = withMargin(found->second);
    if (view.clipsToBounds() && !area.isEmpty())
        return area;
    for (auto const& child : view.subviews()) {
        if (!child->isHidden())
            area = united(area, lastDrawnExtent(*child));
    }
    return area;
}

// Where a moving view was last drawn and where it is now.
Rect movedExtent(View const& view, std::optional<Point> origin)
{
    Rect area = lastDrawnExtent(view);
    if (origin)
        area = united(area, extentFrom(view, *origin));
    return area;
}

void layoutShown(View& view)
{
    view.layoutIfNeeded();
    if (view.isHidden() || view.presentedAlpha() <= 0.001)
        return;
    for (auto const& child : std::vector(view.subviews()))
        layoutShown(*child);
}

void collectMoving(View const& view, Point origin, std::vector<Rect>& areas)
{
    if (view.isHidden())
        return;
    // All the view holds moves with it: the two places cover its subviews.
    if (view.layer().isAnimating()) {
        areas.push_back(movedExtent(view, origin));
        return;
    }
    if (auto spinner = dynamic_cast<ActivityIndicatorView const*>(&view); spinner && spinner->isAnimating())
        areas.push_back(withMargin({ origin, view.layer().presentedBounds().size }));
    Point const inner = origin - view.layer().presentedBounds().origin;
    for (auto const& child : view.subviews())
        collectMoving(*child, inner + child->presentedFrame().origin, areas);
}

// The view a layer draws; none for a layer on its own, whose changes are
// then taken to cover the whole screen.
View const* viewOf(Layer const& layer)
{
    auto const& owners = damageSlot().owners;
    auto owner = owners.find(&layer);
    if (owner != owners.end())
        return owner->second;
    ScreenUpdates::noteChange();
    return nullptr;
}

// A long list of areas is drawn as the one box around them all.
void boundCount(std::vector<Rect>& areas)
{
    if (areas.size() <= ScreenUpdates::kMostAreas)
        return;
    Rect box;
    for (auto const& area : areas)
        box = united(box, area);
    areas.assign(1, box);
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
    auto& damage = damageSlot();
    damage.whole = true;
    damage.areas.clear();
}

void ScreenUpdates::noteChange(Rect const& area)
{
    auto& damage = damageSlot();
    if (damage.whole || area.isEmpty())
        return;
    damage.areas.push_back(area);
    boundCount(damage.areas);
}

bool ScreenUpdates::hasChanges()
{
    auto const& damage = damageSlot();
    return damage.whole || !damage.areas.empty();
}

void ScreenUpdates::didDraw()
{
    auto& damage = damageSlot();
    damage.whole = false;
    damage.areas.clear();
}

std::optional<std::vector<Rect>> ScreenUpdates::damage(View& root)
{
    layoutShown(root);
    auto const& noted = damageSlot();
    if (noted.whole)
        return std::nullopt;
    std::vector<Rect> areas = noted.areas;
    collectMoving(root, {}, areas);
    boundCount(areas);
    return areas;
}

bool ScreenUpdates::changesLieWithin(std::vector<Rect> const& areas)
{
    auto const& damage = damageSlot();
    if (damage.whole)
        return false;
    return std::all_of(damage.areas.begin(), damage.areas.end(), [&](Rect const& changed) {
        return std::any_of(areas.begin(), areas.end(), [&](Rect const& area) { return encloses(area, changed); });
    });
}

void ScreenUpdates::viewMade(View const& view)
{
    damageSlot().owners[&view.layer()] = &view;
}

void ScreenUpdates::viewGone(View const& view)
{
    auto& damage = damageSlot();
    damage.owners.erase(&view.layer());
    damage.drawn.erase(&view);
}

namespace {

// Once the whole screen is to be drawn, where each change falls is not
// worth the walk through the views (a list scrolled under a redrawn screen
// moves every row).
bool drawsWholeAnyway()
{
    return damageSlot().whole;
}

}

void ScreenUpdates::layerChanging(Layer const& layer)
{
    if (drawsWholeAnyway())
        return;
    if (View const* view = viewOf(layer)) {
        if (auto area = shownExtent(*view))
            noteChange(*area);
    }
}

void ScreenUpdates::layerAnimationsChanged(Layer const& layer)
{
    if (drawsWholeAnyway())
        return;
    if (View const* view = viewOf(layer))
        noteChange(movedExtent(*view, shownOrigin(*view)));
}

void ScreenUpdates::viewChanged(View const& view)
{
    if (drawsWholeAnyway() || view.isHidden())
        return;
    if (auto origin = shownOrigin(view))
        noteChange(withMargin({ *origin, view.layer().presentedBounds().size }));
}

void ScreenUpdates::subtreeChanged(View const& view)
{
    if (drawsWholeAnyway() || view.isHidden())
        return;
    if (auto area = shownExtent(view))
        noteChange(*area);
}

std::optional<Rect> ScreenUpdates::shownExtent(View const& view)
{
    auto origin = shownOrigin(view);
    if (!origin)
        return std::nullopt;
    return extentFrom(view, *origin);
}

void ScreenUpdates::drewAt(View const& view, Rect const& area)
{
    damageSlot().drawn[&view] = area;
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
