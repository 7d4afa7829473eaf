#pragma once

// SDL events as a desktop sends them to the window host, for the tests that
// drive the host through its own event handling.
#include "WindowHost.h"

#include "platform/graphics/Geometry.h"
#include "platform/ui/TouchDriver.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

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

}
