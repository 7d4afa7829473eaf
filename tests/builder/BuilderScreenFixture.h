#pragma once

#include "platform/foundation/RunLoop.h"

#include <functional>

namespace builder_testing {

// Runs the main loop until `done` holds or `seconds` of real time passed.
inline bool runUntil(std::function<bool()> const& done, double seconds = 5)
{
    return platform::RunLoop::main().runUntil(done, seconds);
}

}
