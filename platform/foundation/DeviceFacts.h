#pragma once

#include <optional>
#include <string>

namespace platform {

// What the handset says about itself at sign-in.
struct DeviceFacts {
    std::string machine; // the hardware machine name
    std::string name; // the user-visible device name
    std::string osVersion; // the operating system's version text

    static DeviceFacts const& current();
    // Test-only: pins the facts; an absent value reads the system again.
    static void setForTesting(std::optional<DeviceFacts> facts);
};

}
