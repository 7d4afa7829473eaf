#pragma once

#include "View.h"

#include <cstdint>
#include <functional>

namespace platform {

enum ControlEvent : std::uint32_t {
    TouchDown = 1u << 0,
    TouchDownRepeat = 1u << 1,
    TouchDragInside = 1u << 2,
    TouchDragOutside = 1u << 3,
    TouchDragEnter = 1u << 4,
    TouchDragExit = 1u << 5,
    TouchUpInside = 1u << 6,
    TouchUpOutside = 1u << 7,
    TouchCancel = 1u << 8,
    ValueChanged = 1u << 12,
    EditingDidBegin = 1u << 16,
    EditingChanged = 1u << 17,
    EditingDidEnd = 1u << 18,
    EditingDidEndOnExit = 1u << 19,
    AllTouchEvents = 0x0FFFu,
};
using ControlEvents = std::uint32_t;

// A combination of these; Normal is none of them.
enum ControlState : std::uint32_t {
    Normal = 0,
    Highlighted = 1u << 0,
    Disabled = 1u << 1,
    Selected = 1u << 2,
};
using ControlStates = std::uint32_t;

// A view that turns touches into actions. Each action belongs to a target
// held weakly: once the target has gone, its actions are skipped.
class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;

    using View::View;

    // `target` may be empty for an action that belongs to nobody.
    void addTarget(std::weak_ptr<void> target, ControlEvents events, Action action);
    void removeTarget(std::weak_ptr<void> const& target);
    void sendActions(ControlEvents events);
    bool hasActions(ControlEvents events) const;

    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    ControlStates state() const;

    bool isTracking() const { return m_tracking; }

    // A touch that goes down and up in the middle of the control, for code
    // and tests that press a control without a touch driver.
    void tap();

    void touchesBegan(Touch const& touch) override;
    void touchesMoved(Touch const& touch) override;
    void touchesEnded(Touch const& touch) override;
    void touchesCancelled(Touch const& touch) override;

protected:
    // Hook for controls that act on a completed tap (switches, segments).
    virtual void didTapInside() { }

private:
    struct Entry {
        std::weak_ptr<void> target;
        bool hasTarget;
        ControlEvents events;
        Action action;
    };
    std::vector<Entry> m_actions;
    bool m_enabled { true };
    bool m_selected { false };
    bool m_highlighted { false };
    bool m_tracking { false };
    bool m_touchInside { false };
};

}
