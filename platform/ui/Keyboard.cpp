#include "Keyboard.h"

#include "KeyInput.h"
#include "Animator.h"
#include "KeyboardView.h"
#include "Screen.h"
#include "Window.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedSlot.h"

namespace platform {

namespace {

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
    auto& slot = SharedSlot<Keyboard>::held();
    if (slot && slot->m_view)
        slot->m_view->removeFromSuperview();
    slot.reset();
}

Rect Keyboard::shownFrame()
{
    Rect screen = Screen::bounds();
    return { 0, screen.height() - kHeight, screen.width(), kHeight };
}

bool Keyboard::attach(std::shared_ptr<View> view)
{
    if (!view)
        return false;
    auto current = firstResponder();
    if (current == view)
        return true;
    if (current) {
        m_switching = true;
        bool resigned = current->resignFirstResponder();
        m_switching = false;
        if (!resigned)
            return false;
    }
    m_responder = view;
    show(view);
    return true;
}

void Keyboard::detach(View const& view)
{
    if (firstResponder().get() != &view)
        return;
    m_responder.reset();
    if (!m_switching)
        hide();
}

void Keyboard::post(char const* name, KeyboardInfo const& info)
{
    NotificationCenter::shared().post(name, info);
}

void Keyboard::show(std::shared_ptr<View> const& responder)
{
    auto window = responder->window();
    if (!window)
        window = Window::keyWindow();
    if (!m_view)
        m_view = std::make_shared<KeyboardView>();
    if (window && m_view->superview() != window) {
        m_view->setFrame(hiddenFrame());
        window->addSubview(m_view);
    } else if (window) {
        window->bringSubviewToFront(*m_view);
    }
    if (m_visible)
        return;
    m_visible = true;
    KeyboardInfo info { hiddenFrame(), shownFrame(), kAnimationDuration };
    post(kWillShowNotification, info);
    m_view->setHidden(false);
    Animator::animate(kAnimationDuration, [this] { m_view->setFrame(shownFrame()); });
    RunLoop::main().after(kAnimationDuration, m_alive, [this, info] {
        if (m_visible)
            post(kDidShowNotification, info);
    });
}

void Keyboard::hide()
{
    if (!m_visible)
        return;
    m_visible = false;
    KeyboardInfo info { shownFrame(), hiddenFrame(), kAnimationDuration };
    post(kWillHideNotification, info);
    if (m_view)
        Animator::animate(kAnimationDuration, [this] { m_view->setFrame(hiddenFrame()); });
    RunLoop::main().after(kAnimationDuration, m_alive, [this, info] {
        if (m_visible)
            return;
        if (m_view)
            m_view->removeFromSuperview();
        post(kDidHideNotification, info);
    });
}

void Keyboard::type(std::string_view text)
{
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        auto piece = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!piece.empty()) {
            if (auto input = std::dynamic_pointer_cast<KeyInput>(firstResponder()))
                input->insertText(piece);
        }
        if (end == std::string_view::npos)
            break;
        pressReturn();
        start = end + 1;
    }
}

void Keyboard::deleteBackward()
{
    if (auto input = std::dynamic_pointer_cast<KeyInput>(firstResponder()))
        input->deleteBackward();
}

void Keyboard::pressReturn()
{
    if (auto input = std::dynamic_pointer_cast<KeyInput>(firstResponder()))
        input->pressReturn();
}

std::string Keyboard::returnKeyTitle() const
{
    if (auto input = std::dynamic_pointer_cast<KeyInput>(firstResponder()))
        return std::string(input->returnKeyTitle());
    return "return";
}

}
