#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

// Starts programs with an argument list, never through a shell, so no
// argument can become a command.
class ProcessLauncher {
public:
    static constexpr int kCouldNotStart = -1;

    virtual ~ProcessLauncher() = default;

    // Runs `program` with `arguments` (not counting the program itself),
    // waits for it and answers its exit status, 128 plus the signal when a
    // signal ended it, or kCouldNotStart.
    virtual int run(std::string const& program, std::vector<std::string> const& arguments) = 0;
    // Starts `program` with `arguments` and returns at once, never waiting
    // for it (a browser may stay open for hours); answers whether a program
    // of that name can be run. It still ends with the app.
    virtual bool start(std::string const& program, std::vector<std::string> const& arguments) = 0;

    static ProcessLauncher& shared();
    static void replaceForTesting(std::shared_ptr<ProcessLauncher> launcher);
};

class SpawnLauncher final : public ProcessLauncher {
public:
    int run(std::string const& program, std::vector<std::string> const& arguments) override;
    bool start(std::string const& program, std::vector<std::string> const& arguments) override;
};

// Records what it was asked to run and answers a set status.
class RecordingLauncher final : public ProcessLauncher {
public:
    struct Call {
        std::string program;
        std::vector<std::string> arguments;
        bool operator==(Call const&) const = default;
    };

    int run(std::string const& program, std::vector<std::string> const& arguments) override
    {
        calls.push_back({ program, arguments });
        return status;
    }
    bool start(std::string const& program, std::vector<std::string> const& arguments) override
    {
        started.push_back({ program, arguments });
        return status == 0;
    }

    std::vector<Call> calls;
    // What start() was asked for; it never waits, so it is kept apart.
    std::vector<Call> started;
    int status { 0 };
};

}
