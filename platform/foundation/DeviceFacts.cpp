/*
 * Reads the machine name, OS release and host name on first request and keeps them in a
 * process-wide slot that tests can fill or clear.
 */
#include "DeviceFacts.h"

#include "SharedResets.h"

#include <sys/utsname.h>
#include <unistd.h>

namespace platform {

namespace {

DeviceFacts readSystem()
{
    DeviceFacts facts;
    struct utsname system { };
    // A failing uname or gethostname leaves only its own fields empty; gethostname gets one byte
    // less than the buffer, so the text stays null-terminated.
    if (::uname(&system) == 0) {
        facts.machine = system.machine;
        facts.osVersion = system.release;
    }
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0)
        facts.name = host;
    return facts;
}

std::optional<DeviceFacts>& factsSlot()
{
    static std::optional<DeviceFacts> facts;
    return facts;
}

}

DeviceFacts const& DeviceFacts::current()
{
    auto& slot = factsSlot();
    if (!slot)
        slot = readSystem();
    return *slot;
}

void DeviceFacts::setForTesting(std::optional<DeviceFacts> facts)
{
    registerReset(ResetStage::State, "DeviceFacts", [] { factsSlot().reset(); });
    factsSlot() = std::move(facts);
}

}
