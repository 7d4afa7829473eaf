#include "EventWait.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

EventWait::EventWait()
    : m_wakeDescriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

EventWait::~EventWait()
{
    if (m_wakeDescriptor >= 0)
        ::close(m_wakeDescriptor);
}

void EventWait::watch(SDL_Window* window)
{
    m_connection = -1;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (m_wakeDescriptor >= 0 && window && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11
        && info.info.x11.display)
        m_connection = ConnectionNumber(info.info.x11.display);
    if (m_connection < 0 && !m_wakeEvent) {
        Uint32 const type = SDL_RegisterEvents(1);
        m_wakeEvent = type == Uint32(-1) ? 0 : type;
    }
}

void EventWait::wake()
{
    if (m_connection >= 0) {
        std::uint64_t const one = 1;
        // A counter that is full already wakes the wait all the same.
        [[maybe_unused]] auto written = ::write(m_wakeDescriptor, &one, sizeof one);
        return;
    }
    if (!m_wakeEvent)
        return;
    SDL_Event event {};
    event.type = m_wakeEvent;
    SDL_PushEvent(&event);
}

bool EventWait::next(SDL_Event& event, int milliseconds)
{
    // Reads what the display sent into SDL's queue, so that nothing that
    // arrived is left waiting behind the wait below.
    if (SDL_PollEvent(&event))
        return true;
    if (milliseconds <= 0)
        return false;
    if (m_connection < 0)
        return SDL_WaitEventTimeout(&event, milliseconds);
    pollfd watched[] { { m_connection, POLLIN, 0 }, { m_wakeDescriptor, POLLIN, 0 } };
    if (::poll(watched, 2, milliseconds) > 0 && (watched[1].revents & POLLIN)) {
        std::uint64_t count = 0;
        [[maybe_unused]] auto read = ::read(m_wakeDescriptor, &count, sizeof count);
    }
    // A signal (the desktop asking the app to quit) ends the wait too; SDL
    // turns it into its quit event here.
    return SDL_PollEvent(&event);
}
