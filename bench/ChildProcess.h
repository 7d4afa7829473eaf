#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

// A program the benchmarks start and read: its standard output comes here
// line by line, its errors go nowhere. Stopped (SIGTERM, then waited for)
// when this goes, unless it ended first.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(ChildProcess const&) = delete;
    ChildProcess& operator=(ChildProcess const&) = delete;

    // Starts `arguments` (the first is the program's path); the clock for
    // secondsToLine starts here.
    bool start(std::vector<std::string> const& arguments);
    // The seconds from start until the program wrote a line starting with
    // `prefix`, or a negative number when it did not within `timeout`
    // seconds or ended first.
    double secondsToLine(std::string const& prefix, double timeout = 20);
    pid_t pid() const { return m_process; }
    // When start was called, in seconds on the system's monotonic clock (the
    // clock the programs measured report their moments on).
    double startedAt() const { return std::chrono::duration<double>(m_start.time_since_epoch()).count(); }
    // The number after the prefix on the line secondsToLine last found.
    double lastLineNumber() const { return m_lastNumber; }
    // Asks it to end and waits for it; answers its exit status (-1 when it
    // was not running).
    int stop();
    // Waits for it to end by itself.
    int wait();

private:
    pid_t m_process { -1 };
    int m_output { -1 };
    std::string m_read;
    double m_lastNumber { 0 };
    std::chrono::steady_clock::time_point m_start;
};
