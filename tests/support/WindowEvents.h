#pragma once

// SDL events as a desktop sends them to the window host, for the tests that
// drive the host through its own event handling.
#include "app/WindowHost.h"

#include "platform/graphics/Geometry.h"
#include "platform/ui/TouchDriver.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace testing_support {

// The window pixel that shows a point of the handset's screen.
inline platform::Point windowPixel(WindowHost const& host, platform::Point point)
{
    return { host.screenArea().x() + point.x * host.drawingScale(), host.screenArea().y() + point.y * host.drawingScale() };
}

// A left-button press or release, or a move of the mouse, at a window pixel.
inline SDL_Event mouseEvent(Uint32 type, platform::Point pixel)
{
    SDL_Event event {};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = int(pixel.x);
        event.motion.y = int(pixel.y);
    } else {
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = int(pixel.x);
        event.button.y = int(pixel.y);
    }
    return event;
}

inline SDL_Event keyEvent(SDL_Keycode code, Uint16 modifiers = KMOD_NONE)
{
    SDL_Event event {};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = code;
    event.key.keysym.mod = modifiers;
    return event;
}

// A file or a text dropped on the window; the host frees what it carries.
inline SDL_Event dropEvent(Uint32 type, char const* dropped)
{
    SDL_Event event {};
    event.type = type;
    event.drop.file = SDL_strdup(dropped);
    return event;
}

inline SDL_Event textEvent(char const* text)
{
    SDL_Event event {};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, text, sizeof event.text.text - 1);
    return event;
}

// A person's mouse on the host's window, at points of the handset's screen.
// Each event goes through SDL's queue and the host's own handling; time
// passes on the main run loop's clock only where a hold says so.
class Mouse {
public:
    explicit Mouse(WindowHost& host)
        : m_host(host)
    {
    }

    // Pressed, held `seconds`, released. A hold of 0 sends both in one go,
    // as a quick click reaches the window between two frames.
    void click(platform::Point at, double seconds)
    {
        push(SDL_MOUSEBUTTONDOWN, at);
        if (seconds > 0) {
            m_host.pumpOnce();
            platform::TouchDriver::wait(seconds);
        }
        push(SDL_MOUSEBUTTONUP, at);
        m_host.pumpOnce();
    }

    // Pressed at `from`, moved `step` points an event in a straight line to
    // `to`, each move handled before the next, then released there.
    void drag(platform::Point from, platform::Point to, double step)
    {
        push(SDL_MOUSEBUTTONDOWN, from);
        m_host.pumpOnce();
        double const length = std::hypot(to.x - from.x, to.y - from.y);
        int const moves = std::max(1, int(std::ceil(length / step)));
        for (int move = 1; move <= moves; ++move) {
            double const part = double(move) / moves;
            push(SDL_MOUSEMOTION, { from.x + (to.x - from.x) * part, from.y + (to.y - from.y) * part });
            m_host.pumpOnce();
        }
        push(SDL_MOUSEBUTTONUP, to);
        m_host.pumpOnce();
    }

private:
    void push(Uint32 type, platform::Point at)
    {
        SDL_Event event = mouseEvent(type, windowPixel(m_host, at));
        SDL_PushEvent(&event);
    }

    WindowHost& m_host;
};

// A test's handset window shown in the desktop's window, on SDL's dummy
// video driver, with a person's mouse and keyboard on it: every event goes
// through SDL's queue and the host's own handling.
class DesktopWindow {
public:
    explicit DesktopWindow(std::shared_ptr<platform::Window> const& window)
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        m_host = std::make_unique<WindowHost>(window);
        m_opened = m_host->open();
        if (m_opened)
            m_host->pumpOnce();
        m_mouse = std::make_unique<Mouse>(*m_host);
    }

    bool isOpen() const { return m_opened; }
    WindowHost& host() { return *m_host; }
    Mouse& mouse() { return *m_mouse; }

    // A quick click on the middle of what shows of `view`.
    void click(platform::View const& view, double hold = 0)
    {
        // Where the view is on screen now, as a person sees it.
        if (auto window = m_host->window())
            window->layoutTree();
        platform::Rect const shown = view.convertRect(view.bounds(), nullptr);
        m_mouse->click({ shown.midX(), shown.midY() }, hold);
    }
    void click(platform::Point at, double hold = 0) { m_mouse->click(at, hold); }
    void press(SDL_Keycode code, Uint16 modifiers = KMOD_NONE) { send(keyEvent(code, modifiers)); }
    void type(char const* text) { send(textEvent(text)); }
    // The wheel turned `notches` away from the user over a point of the
    // handset's screen.
    void wheel(platform::Point at, float notches)
    {
        SDL_Event event {};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = int(notches);
        event.wheel.preciseY = notches;
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        platform::Point const pixel = windowPixel(*m_host, at);
        event.wheel.mouseX = int(pixel.x);
        event.wheel.mouseY = int(pixel.y);
        send(event);
    }

private:
    void send(SDL_Event event)
    {
        SDL_PushEvent(&event);
        m_host->pumpOnce();
    }

    std::unique_ptr<WindowHost> m_host;
    std::unique_ptr<Mouse> m_mouse;
    bool m_opened { false };
};

}
