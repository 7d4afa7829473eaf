#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// What a caller lets a program do before it is ended.
struct ProcessLimits {
    // How long it may run; 0 for as long as it takes.
    double seconds { 0 };
    // Asked a few times a second while it runs: false ends it (for a tool
    // that writes files, whether what it wrote still fits).
    std::function<bool()> withinLimits;
};

// Starts programs with an argument list, never through a shell, so no
// argument can become a command. A program runs in a session of its own,
// with no terminal to ask anything on and /dev/null as its input.
class ProcessLauncher {
public:
    static constexpr int kCouldNotStart = -1;
    static constexpr int kStoppedAtLimit = -2;

    virtual ~ProcessLauncher() = default;

    // Runs `program` with `arguments` (not counting the program itself),
    // waits for it and answers its exit status, 128 plus the signal when a
    // signal ended it, or kCouldNotStart.
    virtual int run(std::string const& program, std::vector<std::string> const& arguments) = 0;
    // Starts `program` with `arguments` and returns at once, never waiting
    // for it (a browser may stay open for hours); answers whether a program
    // of that name can be run. It still ends with the app.
    virtual bool start(std::string const& program, std::vector<std::string> const& arguments) = 0;
    // The same, and `ended` hears how the program ended (the status run()
    // answers) on the thread that waited for it. A launcher that cannot
    // watch its programs starts it as start() does and never calls it.
    virtual bool startWatching(std::string const& program, std::vector<std::string> const& arguments, std::function<void(int status)> ended)
    {
        (void)ended;
        return start(program, arguments);
    }
    // The same, ending the program (and whatever it started) with
    // kStoppedAtLimit once it passes `limits`.
    virtual int runWithin(std::string const& program, std::vector<std::string> const& arguments, ProcessLimits const& limits)
    {
        (void)limits;
        return run(program, arguments);
    }

    static ProcessLauncher& shared();
    static void replaceForTesting(std::shared_ptr<ProcessLauncher> launcher);
};

class SpawnLauncher final : public ProcessLauncher {
public:
    int run(std::string const& program, std::vector<std::string> const& arguments) override;
    bool start(std::string const& program, std::vector<std::string> const& arguments) override;
    bool startWatching(std::string const& program, std::vector<std::string> const& arguments, std::function<void(int status)> ended) override;
    int runWithin(std::string const& program, std::vector<std::string> const& arguments, ProcessLimits const& limits) override;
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
