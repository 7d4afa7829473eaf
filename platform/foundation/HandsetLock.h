#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

namespace platform {

// One program at a time on a handset root. Two apps on the same files would
// each install every pushed theme, one as "Name (1)", and write WinterBoard's
// preferences over each other. The lock is the kernel's (flock on a file at
// the root), so it goes with the process however that ends, and no file left
// behind by one that crashed ever holds the next one back.
class HandsetLock {
public:
    HandsetLock() = default;
    ~HandsetLock();
    HandsetLock(HandsetLock const&) = delete;
    HandsetLock& operator=(HandsetLock const&) = delete;

    static constexpr char const* kFileName = "quorvalent.lock";

    // Takes the lock on `root` (made when missing) for as long as this
    // lives. False when another process holds it, with `error` saying so and
    // naming that process when it wrote its id; false too when the file
    // cannot be made, with the reason.
    bool acquire(std::filesystem::path const& root, std::string* error);
    bool isHeld() const { return m_descriptor >= 0; }

    // The process holding the lock on `root` as it wrote itself in, or none.
    static std::optional<pid_t> holderOf(std::filesystem::path const& root);

private:
    int m_descriptor { -1 };
};

}
