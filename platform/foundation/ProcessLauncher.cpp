#include "ProcessLauncher.h"

#include "SharedSlot.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

// A program name without a slash is looked up on PATH, as a shell would,
// but its arguments are never interpreted. Absent when nothing runnable
// goes by that name.
std::optional<std::string> executablePath(std::string const& program)
{
    if (program.empty())
        return std::nullopt;
    if (program.find('/') != std::string::npos)
        return program;
    char const* path = std::getenv("PATH");
    std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        auto const end = folders.find(':');
        auto folder = folders.substr(0, end);
        std::string candidate = (folder.empty() ? std::string(".") : std::string(folder)) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string_view::npos)
            return std::nullopt;
        folders.remove_prefix(end + 1);
    }
}

int runAndWait(std::string const& path, std::string const& program, std::vector<std::string> const& arguments, ProcessLimits const& limits);

// In the forked child: ends with the app, leaves the app's terminal (a new
// session has none, so nothing can stop to ask a question there: unzip
// asks for a password that way) and reads nothing, then becomes the
// program. The death signal follows the thread
// that forked, which waits for the child, so it can only fire when the app
// itself is gone.
[[noreturn]] void becomeChild(char const* path, char* const* argv, pid_t parent)
{
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent || ::setsid() < 0)
        ::_exit(127);
    int const nothing = ::open("/dev/null", O_RDONLY);
    if (nothing < 0 || ::dup2(nothing, STDIN_FILENO) < 0)
        ::_exit(127);
    if (nothing != STDIN_FILENO)
        ::close(nothing);
    ::execve(path, argv, environ);
    ::_exit(127);
}

enum class Wait { Ended,
    StoppedAtLimit,
    Failed };

// How often a watched child's limits are checked.
constexpr int kLimitCheckMilliseconds = 50;

// Sleeps until the child ends or the next check of its limits is due: a
// descriptor for the process wakes the wait the moment it ends, so that a
// program of a few milliseconds is not waited on for a whole interval.
void waitForEndOrNextCheck(int processDescriptor)
{
    if (processDescriptor >= 0) {
        pollfd ending { processDescriptor, POLLIN, 0 };
        if (::poll(&ending, 1, kLimitCheckMilliseconds) >= 0 || errno == EINTR)
            return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kLimitCheckMilliseconds));
}

// Waits for the child to end, ending it first if it passes `limits`.
Wait waitWithin(pid_t child, ProcessLimits const& limits, int& status)
{
    bool const watched = limits.seconds > 0 || limits.withinLimits;
    auto const start = std::chrono::steady_clock::now();
    auto const allowed = std::chrono::duration<double>(limits.seconds);
    // Absent on a system without process descriptors: then the wait sleeps
    // out each interval.
    int const processDescriptor = watched ? static_cast<int>(::syscall(SYS_pidfd_open, child, 0)) : -1;
    auto const answer = [processDescriptor](Wait wait) {
        if (processDescriptor >= 0)
            ::close(processDescriptor);
        return wait;
    };
    for (;;) {
        pid_t const ended = ::waitpid(child, &status, watched ? WNOHANG : 0);
        if (ended == child)
            return answer(Wait::Ended);
        if (ended < 0 && errno != EINTR)
            return answer(Wait::Failed);
        if (!watched)
            continue;
        bool const late = limits.seconds > 0 && std::chrono::steady_clock::now() - start > allowed;
        if (late || (limits.withinLimits && !limits.withinLimits())) {
            // The child leads its own group: what it started goes too.
            ::kill(-child, SIGKILL);
            ::kill(child, SIGKILL);
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
            return answer(Wait::StoppedAtLimit);
        }
        waitForEndOrNextCheck(processDescriptor);
    }
}

}

ProcessLauncher& ProcessLauncher::shared()
{
    return *SharedSlot<ProcessLauncher>::instance([] { return std::make_shared<SpawnLauncher>(); });
}

void ProcessLauncher::replaceForTesting(std::shared_ptr<ProcessLauncher> launcher)
{
    registerReset(ResetStage::State, "ProcessLauncher", [] { SharedSlot<ProcessLauncher>::reset(); });
    SharedSlot<ProcessLauncher>::held() = std::move(launcher);
}

int SpawnLauncher::run(std::string const& program, std::vector<std::string> const& arguments)
{
    return runWithin(program, arguments, {});
}

int SpawnLauncher::runWithin(std::string const& program, std::vector<std::string> const& arguments, ProcessLimits const& limits)
{
    auto const path = executablePath(program);
    if (!path)
        return 127;
    return runAndWait(*path, program, arguments, limits);
}

bool SpawnLauncher::start(std::string const& program, std::vector<std::string> const& arguments)
{
    return startWatching(program, arguments, {});
}

bool SpawnLauncher::startWatching(std::string const& program, std::vector<std::string> const& arguments, std::function<void(int status)> ended)
{
    auto path = executablePath(program);
    if (!path || ::access(path->c_str(), X_OK) != 0)
        return false;
    // A thread of its own forks and waits, so that the child is reaped when
    // it ends, and the caller's loop goes on at once. The thread holds
    // nothing of the launcher, which a test may replace meanwhile.
    try {
        std::thread([path = std::move(*path), program, arguments, ended = std::move(ended)] {
            int const status = runAndWait(path, program, arguments, {});
            if (ended)
                ended(status);
        }).detach();
    } catch (std::system_error const&) {
        return false;
    }
    return true;
}

namespace {

int runAndWait(std::string const& path, std::string const& program, std::vector<std::string> const& arguments, ProcessLimits const& limits)
{
    // Everything the child needs is made before the fork: between fork and
    // exec in a process with other threads only async-signal-safe calls are
    // sound, so the child must not allocate.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (auto const& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t const parent = ::getpid();
    pid_t const child = ::fork();
    if (child < 0)
        return ProcessLauncher::kCouldNotStart;
    if (child == 0)
        becomeChild(path.c_str(), argv.data(), parent);

    int status = 0;
    switch (waitWithin(child, limits, status)) {
    case Wait::Ended:
        break;
    case Wait::StoppedAtLimit:
        return ProcessLauncher::kStoppedAtLimit;
    case Wait::Failed:
        return ProcessLauncher::kCouldNotStart;
    }
    if (WIFEXITED(status)) {
        // A program that could not be started ends with status 127.
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return ProcessLauncher::kCouldNotStart;
}

}

}
