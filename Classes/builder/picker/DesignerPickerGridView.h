#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/ui/CollectionView.h"

#include <memory>
#include <optional>

// What the picker's grid asks and tells about a finger held on it.
class DesignerPickerGridGestures {
public:
    virtual ~DesignerPickerGridGestures() = default;
    // Whether a finger that came down at `point` (content coordinates) may
    // become a long press.
    virtual bool longPressShouldReceiveTouch(platform::Point /*point*/) { return false; }
    // Asked when the finger has been held long enough.
    virtual bool longPressShouldBegin() { return false; }
    virtual void handleLongPress(platform::Point /*point*/) { }
    // A tap anywhere in the grid.
    virtual void gridWasTapped() { }
};

// The picker's grid: besides choosing items it notices a finger held still
// on an item for half a second, which then neither highlights nor selects
// it, and every tap.
class DesignerPickerGridView : public platform::CollectionView {
public:
    static constexpr double kMinimumPressDuration = 0.5;
    // A held finger that wanders further than this is no long press.
    static constexpr double kAllowableMovement = 10;

    using CollectionView::CollectionView;

    void setGestures(std::weak_ptr<DesignerPickerGridGestures> gestures) { m_gestures = std::move(gestures); }

    void touchesBegan(platform::Touch const& touch) override;
    void touchesMoved(platform::Touch const& touch) override;
    void touchesEnded(platform::Touch const& touch) override;
    void touchesCancelled(platform::Touch const& touch) override;

private:
    void stopWaiting();
    void pressLasted();

    std::weak_ptr<DesignerPickerGridGestures> m_gestures;
    platform::TimerHandle m_pressTimer { 0 };
    platform::Point m_pressStart;
    bool m_pressed { false };
};
