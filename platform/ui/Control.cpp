/*
 * Turns touches into highlight changes and control events, and runs stored actions for them. A
 * touch begins tracking only on an enabled, interactive control; later moves, ends and cancels do
 * nothing unless tracking. Each action is stored with the event mask it answers, and actions whose
 * target has gone are skipped.
 */
#include "Control.h"

#include "platform/foundation/RunLoop.h"

namespace platform {

void Control::addTarget(std::weak_ptr<void> target, ControlEvents events, Action action)
{
    // Compared with an empty weak pointer, so an action added without a target records that it has
    // none and is never skipped.
    bool hasTarget = !sameOwner(target, std::weak_ptr<void>());
    m_actions.push_back({ std::move(target), hasTarget, events, std::move(action) });
}

void Control::removeTarget(std::weak_ptr<void> const& target)
{
    std::erase_if(m_actions, [&](Entry const& entry) { return sameOwner(entry.target, target); });
}

bool Control::hasActions(ControlEvents events) const
{
    for (auto const& entry : m_actions) {
        if (entry.events & events)
            return true;
    }
    return false;
}

void Control::sendActions(ControlEvents events)
{
    // An action may add or remove actions, or release this control.
    auto self = shared_from_this();
    // The loop runs over a copy, so this pass runs the actions as they stood when it began.
    auto actions = m_actions;
    for (auto const& entry : actions) {
        if (!(entry.events & events))
            continue;
        if (entry.hasTarget) {
            // The lock keeps the target alive while its action runs.
            auto target = entry.target.lock();
            if (!target)
                continue;
            entry.action(*this);
        } else {
            entry.action(*this);
        }
    }
}

void Control::setEnabled(bool enabled)
{
    m_enabled = enabled;
    // Disabling also drops the highlight, so state() never reports a disabled control as
    // highlighted.
    if (!enabled)
        m_highlighted = false;
    setNeedsDisplay();
    setNeedsLayout();
}

void Control::setSelected(bool selected)
{
    m_selected = selected;
    setNeedsDisplay();
    setNeedsLayout();
}

void Control::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    setNeedsDisplay();
    setNeedsLayout();
}

ControlStates Control::state() const
{
    ControlStates states = Normal;
    if (m_highlighted)
        states |= Highlighted;
    if (!m_enabled)
        states |= Disabled;
    if (m_selected)
        states |= Selected;
    return states;
}

void Control::tap()
{
    Point middle = convertPoint({ bounds().midX(), bounds().midY() }, nullptr);
    Touch touch { middle, 1, RunLoop::main().now(), weak_from_this() };
    touchesBegan(touch);
    touchesEnded(touch);
}

void Control::touchesBegan(Touch const& touch)
{
    if (!m_enabled || !isUserInteractionEnabled())
        return;
    (void)touch;
    m_tracking = true;
    m_touchInside = true;
    setHighlighted(true);
    // A repeat tap sends TouchDown and TouchDownRepeat in one call, so an action registered for
    // both runs once.
    sendActions(touch.tapCount > 1 ? (TouchDown | TouchDownRepeat) : TouchDown);
}

void Control::touchesMoved(Touch const& touch)
{
    if (!m_tracking)
        return;
    bool inside = pointInside(locationOf(touch));
    bool wasInside = m_touchInside;
    m_touchInside = inside;
    if (inside != isHighlighted())
        setHighlighted(inside);
    // Enter and exit are sent only when the touch crosses the edge; drag inside or outside is sent
    // on every move.
    if (inside != wasInside)
        sendActions(inside ? TouchDragEnter : TouchDragExit);
    sendActions(inside ? TouchDragInside : TouchDragOutside);
}

void Control::touchesEnded(Touch const& touch)
{
    if (!m_tracking)
        return;
    m_tracking = false;
    bool inside = pointInside(locationOf(touch));
    setHighlighted(false);
    // didTapInside runs before the up actions, so those actions see any state it changed.
    if (inside)
        didTapInside();
    sendActions(inside ? TouchUpInside : TouchUpOutside);
}

void Control::touchesCancelled(Touch const&)
{
    if (!m_tracking)
        return;
    m_tracking = false;
    setHighlighted(false);
    sendActions(TouchCancel);
}

}
