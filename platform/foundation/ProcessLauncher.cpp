#include "ProcessLauncher.h"

#include "SharedSlot.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace platform {

ProcessLauncher& ProcessLauncher::shared()
{
    return *SharedSlot<ProcessLauncher>::instance([] { return std::make_shared<SpawnLauncher>(); });
}

void ProcessLauncher::replaceForTesting(std::shared_ptr<ProcessLauncher> launcher)
{
    SharedSlot<ProcessLauncher>::held() = std::move(launcher);
}

int SpawnLauncher::run(std::string const& program, std::vector<std::string> const& arguments)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (auto const& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t child = 0;
    // A program name without a slash is looked up on PATH, as a shell would,
    // but its arguments are never interpreted.
    int failed = program.find('/') == std::string::npos
        ? ::posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ)
        : ::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (failed != 0)
        return kCouldNotStart;

    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return kCouldNotStart;
    }
    if (WIFEXITED(status)) {
        // posix_spawn reports a missing program through the child's status 127.
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return kCouldNotStart;
}

}
