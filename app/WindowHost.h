#pragma once

#include "EventWait.h"
#include "SoundOutput.h"
#include "platform/ui/Window.h"

#include <chrono>
#include <cstdio>
#include <memory>

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

// Shows the handset's window on the desktop with SDL2: the screen at its
// scale, or smaller to fit the display, keeping its shape however the window
// is sized, drawn again only when the views changed or something moves. The
// mouse is the finger and the keyboard the handset's keyboard; Escape does
// no more than a finger could (the window's pressEscape says what), Ctrl+V
// pastes without pressing return at its line breaks, and Ctrl+Q and Ctrl+W
// close.
// The desktop's events are only translated here: the handset's window routes
// them, as it routes the events the tests generate. The window's comings and
// goings are the application's: shown or focused, it becomes active; hidden,
// minimised or left, it resigns; closed, it ends. Sounds play through SDL and web
// addresses open in the desktop's browser. A picture file dropped on the
// window while the photo chooser shows goes into the handset's photo folder;
// any other address dropped on it is opened by the app, as a deep link from
// elsewhere would be.
class WindowHost {
public:
    // The key window when none is given.
    explicit WindowHost(std::shared_ptr<platform::Window> window = nullptr);
    ~WindowHost();
    WindowHost(WindowHost const&) = delete;
    WindowHost& operator=(WindowHost const&) = delete;

    // Connects to the display. Done before the app starts its threads, it
    // is much quicker: the display's input method reads the keyboard's
    // compose table a character at a time, and every such read takes a
    // lock once a process has a second thread. Safe to call again.
    static bool startVideo();
    // False, with the reason printed, when no window could be opened.
    bool open();
    // Handles what arrived, runs what fell due and draws when something
    // changed; false once the window was closed.
    bool pumpOnce(bool forceDraw = false);
    // Until the window closes, sleeping while nothing happens.
    void run();
    void draw();
    // One event from the desktop, taken as the handset would take it.
    void handleEvent(SDL_Event const& event);
    bool isOpen() const { return !m_closed; }
    std::shared_ptr<platform::Window> window() const;
    SoundOutput& sound() { return *m_sound; }
    // Writes a line for every frame drawn, "START SECONDS" (when it began,
    // in seconds on the system's monotonic clock, which another process can
    // read too, and how long the frame took to draw and show), to `file`,
    // flushed at once, for measuring the window from outside.
    void setFrameLog(std::FILE* file);
    // Every frame drawn whole, as though all of it changed: for measuring
    // what drawing only the changes saves.
    void setDrawsWholeFrames(bool whole) { m_drawsWholeFrames = whole; }

    // Where the handset's screen is drawn, in window pixels, and how many
    // pixels a point takes there.
    platform::Rect screenArea() const { return m_screenArea; }
    double drawingScale() const { return m_drawingScale; }
    // A point of the window in the handset's screen points.
    platform::Point screenPoint(int x, int y) const;
    // Seconds the next pump may sleep waiting for events: until the run
    // loop's next timer or the next frame of something moving, at most
    // kLongestSleep.
    double sleepTime() const;

    // Tells the application it ends and gives its last requests (the status
    // report) up to kLastRequestsWait to go out.
    static void endApplication();
    // The largest size no bigger than the screen at its scale that keeps its
    // shape and fits `room`.
    static platform::Size fittedSize(platform::Size screen, double scale, platform::Size room);

    static constexpr double kLastRequestsWait = 2;
    // Work from other threads and the desktop's events wake the window
    // themselves, so a still window sleeps on: an idle app costs nothing.
    static constexpr double kLongestSleep = 3600;
    // How far one notch of the mouse wheel drags a list, in points.
    static constexpr double kWheelNotch = 40;
    // How much a pinch zooms: spreading the fingers by a tenth of the
    // touchpad's size zooms by e^(0.1 * this).
    static constexpr double kPinchStrength = 4;

private:
    bool pump(double sleep);
    void pumpEvents(double sleep);
    void placeScreen(int windowWidth, int windowHeight);
    void showFrame();
    void handleWindowEvent(SDL_Event const& event);
    void handleKey(SDL_Event const& event);
    static double wheelDistance(SDL_Event const& event);
    void becomeActive();
    void resignActive();
    void close();

    std::weak_ptr<platform::Window> m_window;
    SDL_Window* m_sdlWindow { nullptr };
    // Where the frame is drawn when the window's pixels are not in cairo's
    // format.
    SDL_Surface* m_frame { nullptr };
    std::unique_ptr<SoundOutput> m_sound { std::make_unique<SoundOutput>() };
    EventWait m_wait;
    platform::Rect m_screenArea;
    double m_drawingScale { 1 };
    // The pixels and the tree the last frame was drawn into and from: a
    // frame that changed only in parts is drawn only there on the same.
    SDL_Surface const* m_drawnSurface { nullptr };
    std::weak_ptr<platform::Window> m_drawnWindow;
    bool m_drawsWholeFrames { false };
    bool m_mouseDown { false };
    bool m_forceDraw { false };
    bool m_closed { false };
    std::FILE* m_frameLog { nullptr };
};
