#include "FreedMemory.h"

#include "RunLoop.h"

#include <malloc.h>

#include <cstdint>

namespace platform {

namespace {

struct Pending {
    std::size_t bytes { 0 };
    // The loop whose timer is out (0 for none), and when the last note came
    // by its clock.
    std::uint64_t loop { 0 };
    double lastNote { 0 };
    unsigned trims { 0 };
};

Pending& pending()
{
    static Pending state;
    return state;
}

void trimWhenQuiet(RunLoop& loop, double wait)
{
    loop.after(wait, [&loop] {
        auto& state = pending();
        if (state.loop != loop.id())
            return;
        // A later note moved the quiet moment on: wait for what is left of it.
        double const quietFor = loop.now() - state.lastNote;
        if (quietFor < FreedMemory::kQuietSeconds) {
            trimWhenQuiet(loop, FreedMemory::kQuietSeconds - quietFor);
            return;
        }
        state.loop = 0;
        state.bytes = 0;
        ++state.trims;
        malloc_trim(0);
    });
}

}

void FreedMemory::noteFreed(std::size_t bytes)
{
    auto& state = pending();
    auto& loop = RunLoop::main();
    state.bytes += bytes;
    state.lastNote = loop.now();
    if (state.bytes < kWorthTrimming || state.loop == loop.id())
        return;
    state.loop = loop.id();
    trimWhenQuiet(loop, kQuietSeconds);
}

unsigned FreedMemory::trimsMade()
{
    return pending().trims;
}

}
