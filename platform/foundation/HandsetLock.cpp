#include "HandsetLock.h"

#include "Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

HandsetLock::~HandsetLock()
{
    // Closing lets go of the lock; the file stays, empty of meaning.
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

std::optional<pid_t> HandsetLock::holderOf(std::filesystem::path const& root)
{
    auto text = files::readFile(root / kFileName);
    if (!text)
        return std::nullopt;
    char* end = nullptr;
    long const pid = std::strtol(text->c_str(), &end, 10);
    if (pid <= 0 || end == text->c_str())
        return std::nullopt;
    return pid_t(pid);
}

bool HandsetLock::acquire(std::filesystem::path const& root, std::string* error)
{
    auto fail = [&](std::string why) {
        if (error)
            *error = std::move(why);
        return false;
    };
    if (m_descriptor >= 0)
        return true;
    std::error_code ignored;
    std::filesystem::create_directories(root, ignored);
    auto const file = root / kFileName;
    // Close-on-exec: a program the app starts (a browser that stays open
    // for hours) must not keep the handset locked after the app ends.
    int const descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (descriptor < 0)
        return fail("cannot open " + file.string() + ": " + std::strerror(errno));
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        int const reason = errno;
        ::close(descriptor);
        if (reason != EWOULDBLOCK)
            return fail("cannot lock " + file.string() + ": " + std::strerror(reason));
        auto const holder = holderOf(root);
        return fail("another Quorvalent" + (holder ? " (process " + std::to_string(*holder) + ")" : std::string())
            + " is running on the handset root " + root.string() + "; only one may use a handset's files at a time");
    }
    // Who holds it, for the message a second start prints.
    std::string const pid = std::to_string(::getpid()) + "\n";
    // Should the id not be written, the lock holds all the same; only that
    // message then names no process.
    [[maybe_unused]] bool const named = ::ftruncate(descriptor, 0) == 0 && ::pwrite(descriptor, pid.data(), pid.size(), 0) == ssize_t(pid.size());
    m_descriptor = descriptor;
    return true;
}

}
