#pragma once

#include "Clock.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

// The shared objects of the program (singletons, worker pools, the threads
// behind them) in one list, so that they are let go together and always in
// the same order: workers first, so that nothing still runs while what it
// answers to goes; then the main loop; then the state. Each shared object
// enters itself once, when it is first made; a later entry under the same
// name is ignored.
enum class ResetStage { Workers,
    State };

// `reset` puts the object back as a fresh program would find it (usually by
// emptying its slot, so the next use makes a new one).
void registerReset(ResetStage stage, std::string const& name, std::function<void()> reset);

// A pool or thread that runs work for others: `finish` waits until what it
// holds has run (it goes on taking work afterwards); `stop` makes it take no
// more work and joins its threads, for the program's end.
void registerWorkers(std::string const& name, std::function<void()> finish, std::function<void()> stop);

// Test-only: the workers finish what they hold, the main loop is replaced by
// a fresh one on `clock`, and the state is reset, latest entry first (what
// was made using another thing goes before it).
void resetAllForTesting(std::shared_ptr<Clock> clock);

// At the program's end, before static objects are destroyed: every worker
// stops taking work and its threads are joined, so none of them can reach
// an object that static destruction ends.
void stopAllWorkers();

}
