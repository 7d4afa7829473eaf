/*
 * Runs the single app-wide keyboard, kept in a SharedSlot. show attaches its KeyboardView to the
 * window below the screen and animates it up; hide animates it down and removes it afterwards.
 * Each move posts a will-notification at once and a did-notification after kAnimationDuration on
 * the main run loop, tied to m_lifetime. The delayed steps recheck m_visible, so an overlapping
 * show and hide post no stale did-notification and do not remove keys that have gone up again. The
 * served window is held weakly.
 */
#include "Keyboard.h"

#include "Animator.h"
#include "KeyInput.h"
#include "KeyboardView.h"
#include "Screen.h"
#include "Window.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedSlot.h"

namespace platform {

namespace {

// Just below the screen's bottom edge, full width and kHeight tall: a 320 by 480 screen gives {0,
// 480, 320, 216}.
Rect hiddenFrame()
{
    Rect screen = Screen::bounds();
    return { 0, screen.height(), screen.width(), Keyboard::kHeight };
}

}

Keyboard& Keyboard::shared()
{
    return *SharedSlot<Keyboard>::instance();
}

void Keyboard::resetForTesting()
{
    // The view is taken out of its window before the keyboard is dropped, so no keys are left in a
    // window after the reset.
    auto& slot = SharedSlot<Keyboard>::held();
    if (slot && slot->m_view)
        slot->m_view->removeFromSuperview();
    slot.reset();
}

Rect Keyboard::shownFrame()
{
    Rect screen = Screen::bounds();
    // The same screen gives {0, 264, 320, 216}.
    return { 0, screen.height() - kHeight, screen.width(), kHeight };
}

void Keyboard::post(char const* name, KeyboardInfo const& info)
{
    NotificationCenter::shared().post(name, info);
}

void Keyboard::show(Window& window)
{
    m_window = std::static_pointer_cast<Window>(window.shared_from_this());
    if (!m_view)
        m_view = std::make_shared<KeyboardView>();
    // A view in another window, or in none, starts from the hidden frame in this one; in the same
    // window it is only brought to the front.
    if (m_view->superview().get() != &window) {
        m_view->setFrame(hiddenFrame());
        window.addSubview(m_view);
    } else {
        window.bringSubviewToFront(*m_view);
    }
    // Each field the focus moves to starts on its own keys' letters, not
    // on the layout the last one was left at.
    auto input = std::dynamic_pointer_cast<KeyInput>(window.firstResponder());
    m_view->startOver(input ? input->keyboardType() : KeyboardType::Default);
    // Already up, for this window or another: only the keys and the served window change, and
    // nothing is posted.
    if (m_visible)
        return;
    m_visible = true;
    KeyboardInfo info { hiddenFrame(), shownFrame(), kAnimationDuration };
    post(kWillShowNotification, info);
    m_view->setHidden(false);
    Animator::animate(kAnimationDuration, [this] { m_view->setFrame(shownFrame()); });
    RunLoop::main().after(kAnimationDuration, m_lifetime, [this, info] {
        if (m_visible)
            post(kDidShowNotification, info);
    });
}

void Keyboard::hide(Window const& window)
{
    if (!m_visible)
        return;
    // A hide from a window other than the one now served is ignored; if no served window remains,
    // the hide goes ahead.
    if (auto served = m_window.lock(); served && served.get() != &window)
        return;
    m_visible = false;
    KeyboardInfo info { shownFrame(), hiddenFrame(), kAnimationDuration };
    post(kWillHideNotification, info);
    if (m_view)
        Animator::animate(kAnimationDuration, [this] { m_view->setFrame(hiddenFrame()); });
    RunLoop::main().after(kAnimationDuration, m_lifetime, [this, info] {
        if (m_visible)
            return;
        if (m_view)
            m_view->removeFromSuperview();
        post(kDidHideNotification, info);
    });
}

std::shared_ptr<KeyboardView> Keyboard::view() const
{
    return m_view;
}

std::string Keyboard::returnKeyTitle() const
{
    if (auto served = m_window.lock())
        return served->returnKeyTitle();
    return "return";
}

}
