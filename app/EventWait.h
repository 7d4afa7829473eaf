#pragma once

union SDL_Event;
struct SDL_Window;

// How the window's loop sleeps: until the desktop sends an event, another
// thread wakes it, or the time is up. On an X display it waits on the
// display's connection and a descriptor of its own, so that a wake-up from
// another thread is a write to that descriptor and never a message to the
// window: one sent as the window goes would reach a window the display no
// longer has, and the display would end the program for it. Elsewhere (the
// tests' dummy display) SDL's own wait serves, woken through its queue.
class EventWait {
public:
    EventWait();
    ~EventWait();
    EventWait(EventWait const&) = delete;
    EventWait& operator=(EventWait const&) = delete;

    // Waits on the connection of the display `window` is on, when it is one
    // whose connection can be reached.
    void watch(SDL_Window* window);
    bool waitsOnConnection() const { return m_connection >= 0; }
    // From any thread: the loop's wait ends now, or at once if it is not
    // waiting.
    void wake();
    // The next event, waiting up to `milliseconds` for one (none: only
    // what has arrived); false when none came.
    bool next(SDL_Event& event, int milliseconds);

private:
    int m_wakeDescriptor { -1 };
    int m_connection { -1 };
    unsigned m_wakeEvent { 0 };
};
