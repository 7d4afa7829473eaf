#pragma once

// SDL events as a desktop sends them to the window host, for the tests that
// drive the host through its own event handling.
#include "WindowHost.h"

#include "platform/graphics/Geometry.h"

#include <SDL.h>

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

}
