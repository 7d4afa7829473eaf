/*
 * Provides the two clocks: SteadyClock reads the steady and wall clocks as fractional seconds, and
 * ManualClock moves only on advance(), letting an attached hook fire due calls.
 */
#include "Clock.h"

#include <chrono>

namespace platform {

double SteadyClock::now() const
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double SteadyClock::unixTime() const
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

ManualClock::ManualClock(double unixTimeAtStart)
    : m_unixAtZero(unixTimeAtStart)
{
}

void ManualClock::advance(double seconds)
{
    // A zero or negative step fires only what is already due, because time never moves back.
    double const end = m_now + (seconds > 0 ? seconds : 0);
    while (m_fireNext) {
        double fired = m_fireNext(end);
        if (fired < 0)
            break;
    }
    m_now = end;
    if (m_fireNext)
        m_fireNext(-1); // lets the loop run work posted by the last calls
}

}
