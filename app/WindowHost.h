#pragma once

#include "platform/ui/TouchDriver.h"

#include <memory>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

// Shows the handset's window on the desktop with SDL2: the screen's size
// times its scale, drawn again whenever the views changed. The mouse is the
// finger and the keyboard the handset's keyboard; sounds play through SDL
// and web addresses open in the desktop's browser. An address dropped on the
// window is opened by the app, as a deep link from elsewhere would be.
class WindowHost {
public:
    explicit WindowHost(platform::TouchDriver& driver);
    ~WindowHost();
    WindowHost(WindowHost const&) = delete;
    WindowHost& operator=(WindowHost const&) = delete;

    // False, with the reason printed, when no window could be opened.
    bool open();
    // Handles what arrived and redraws when needed; false once the window
    // was closed.
    bool pumpOnce(bool forceDraw = false);
    // Until the window closes.
    void run();
    void draw();

private:
    void handleEvents(bool& changed, bool& open);
    void playSound(char const* file);

    platform::TouchDriver& m_driver;
    SDL_Window* m_window { nullptr };
    SDL_Renderer* m_renderer { nullptr };
    SDL_Texture* m_texture { nullptr };
    unsigned m_audioDevice { 0 };
    double m_scale { 1 };
    double m_lastDraw { -1 };
    bool m_mouseDown { false };
};
