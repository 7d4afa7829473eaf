/*
 * Keeps one shared overlay that shows a message over the status bar of the key window. postMessage
 * and postFinishMessage both go through present, which cancels any pending finish timer, sets the
 * text, puts the overlay on top of the key window and slides it in if it was not already showing.
 * A finish message then arms a timer that calls hide. hide clears the state at once and either
 * hides straight away or fades out first.
 */
#include "StatusBarOverlay.h"

#include "Animator.h"
#include "Screen.h"
#include "Window.h"
#include "platform/foundation/SharedSlot.h"

namespace platform {

std::shared_ptr<StatusBarOverlay> StatusBarOverlay::shared()
{
    return SharedSlot<StatusBarOverlay>::instance();
}

void StatusBarOverlay::resetForTesting()
{
    auto& slot = SharedSlot<StatusBarOverlay>::held();
    // The held overlay is taken off its window before the slot is emptied.
    if (slot)
        slot->removeFromSuperview();
    slot.reset();
}

StatusBarOverlay::StatusBarOverlay()
    : View(Rect { 0, 0, Screen::bounds().width(), kHeight })
    , m_label(std::make_shared<Label>())
{
    setBackgroundColor(Color::black());
    setUserInteractionEnabled(false);
    setHidden(true);
    m_label->setFont(Font::boldSystem(12));
    m_label->setTextColor(Color::whiteColor());
    m_label->setBackgroundColor(Color::clear());
    m_label->setTextAlignment(TextAlignment::Center);
    addSubview(m_label);
}

void StatusBarOverlay::layoutSubviews()
{
    m_label->setFrame({ 4, 0, std::max(0.0, bounds().width() - 8), bounds().height() });
}

void StatusBarOverlay::present(std::string message, bool animated)
{
    // An earlier finish message's timer must not hide this new message.
    if (m_finishTimer) {
        RunLoop::main().cancel(m_finishTimer);
        m_finishTimer = 0;
    }
    m_message = std::move(message);
    m_label->setText(m_message);
    auto window = Window::keyWindow();
    // Added to the key window when it is not already there, else raised above its siblings; with
    // no key window it stays where it is.
    if (window && superview() != window)
        window->addSubview(shared_from_this());
    else if (window)
        window->bringSubviewToFront(*this);
    bool wasShowing = m_showing;
    m_showing = true;
    setHidden(false);
    // Slides down from one height above its resting frame (y -20 to y 0), only on a first showing
    // and for any animation but None.
    if (animated && !wasShowing && m_animation != Animation::None) {
        layer().removeAllAnimations();
        Rect resting = frame();
        setFrame(resting.offsetBy(0, -kHeight));
        Animator::animate(kAnimationDuration, [this, resting] { setFrame(resting); });
    }
}

void StatusBarOverlay::postMessage(std::string message, bool animated)
{
    m_finish = false;
    present(std::move(message), animated);
}

void StatusBarOverlay::postFinishMessage(std::string message, double duration, bool animated)
{
    m_finish = true;
    present(std::move(message), animated);
    m_finishTimer = RunLoop::main().after(duration, weak_from_this(), [this, animated] {
        m_finishTimer = 0;
        hide(animated);
    });
}

void StatusBarOverlay::hide(bool animated)
{
    if (m_finishTimer) {
        RunLoop::main().cancel(m_finishTimer);
        m_finishTimer = 0;
    }
    if (!m_showing)
        return;
    m_showing = false;
    m_finish = false;
    m_message.clear();
    if (!animated || m_animation == Animation::None) {
        setHidden(true);
        return;
    }
    std::weak_ptr<View> weakSelf = weak_from_this();
    // Fades out, then restores full alpha for the next showing. It is hidden only if no message
    // was posted during the fade. The weak pointer lets the completion do nothing once the overlay
    // is gone.
    Animator::animate(
        kAnimationDuration, [this] { setAlpha(0); }, [weakSelf](bool) {
        auto self = std::static_pointer_cast<StatusBarOverlay>(weakSelf.lock());
        if (!self)
            return;
        self->setAlpha(1);
        if (!self->m_showing)
            self->setHidden(true); });
}

}
