/*
 * Keeps one process-wide list of named reset and stop callbacks, each tagged with a stage. The
 * register functions append to it under a mutex. The reset and stop functions take a filtered,
 * reversed copy and run it outside the lock. Entries stay in the order of first registration, so
 * running them in reverse lets objects made later go before what they were built on.
 */
#include "SharedResets.h"

#include "RunLoop.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform {

namespace {

struct Entry {
    ResetStage stage;
    std::string name;
    std::function<void()> reset;
    std::function<void()> stop;
};

struct Registry {
    std::mutex mutex;
    std::vector<Entry> entries;
};

Registry& registry()
{
    // Never destroyed: shared objects made during static destruction may
    // still enter themselves.
    static auto* entries = new Registry;
    return *entries;
}

void enter(Entry entry)
{
    auto& list = registry();
    std::lock_guard lock(list.mutex);
    // A name already present keeps its first entry and the new callbacks are dropped, so a slot
    // refilled by a test adds no second entry.
    if (std::any_of(list.entries.begin(), list.entries.end(), [&](Entry const& known) { return known.name == entry.name; }))
        return;
    list.entries.push_back(std::move(entry));
}

// A copy, so that a reset may make (and enter) other shared objects.
std::vector<Entry> entriesOf(ResetStage stage)
{
    auto& list = registry();
    std::lock_guard lock(list.mutex);
    std::vector<Entry> found;
    std::copy_if(list.entries.begin(), list.entries.end(), std::back_inserter(found), [&](Entry const& entry) { return entry.stage == stage; });
    // Latest first: entries A then B in one stage run as B, then A.
    std::reverse(found.begin(), found.end());
    return found;
}

}

void registerReset(ResetStage stage, std::string const& name, std::function<void()> reset)
{
    // No stop callback; stopAllWorkers reads only the Workers stage.
    enter({ stage, name, std::move(reset), nullptr });
}

void registerWorkers(std::string const& name, std::function<void()> finish, std::function<void()> stop)
{
    enter({ ResetStage::Workers, name, std::move(finish), std::move(stop) });
}

void resetAllForTesting(std::shared_ptr<Clock> clock)
{
    for (auto const& entry : entriesOf(ResetStage::Workers))
        entry.reset();
    // Between the two stages: the workers have finished before the main loop is replaced, and the
    // state resets run after the new loop exists.
    RunLoop::resetMainForTesting(std::move(clock));
    for (auto const& entry : entriesOf(ResetStage::State))
        entry.reset();
}

void stopAllWorkers()
{
    for (auto const& entry : entriesOf(ResetStage::Workers)) {
        // An entry may lack a stop callback, so an empty one is skipped.
        if (entry.stop)
            entry.stop();
    }
}

}
