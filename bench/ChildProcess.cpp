/*
 * Starts a program with its standard output on a pipe and its errors sent to /dev/null, then reads
 * that pipe until a line with a given prefix appears, keeping the number after the prefix. Output
 * that is read but not yet matched stays buffered in m_read across calls. The intended order is
 * start, then any number of secondsToLine calls, then wait or stop. Either of those closes the
 * pipe and reaps the child, and the destructor calls stop. A pid of -1 marks that there is no
 * child left to signal or reap.
 */
#include "ChildProcess.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

ChildProcess::~ChildProcess()
{
    stop();
}

bool ChildProcess::start(std::vector<std::string> const& arguments)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end, and its copy of the read end is
    // closed so that only this process holds it.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (auto const& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The clock starts before the spawn, so secondsToLine counts the program's launch as well.
    m_start = std::chrono::steady_clock::now();
    int const spawned = posix_spawn(&m_process, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    // The parent's write end is closed by now, so once the child ends, read answers 0 instead of
    // blocking.
    if (spawned != 0) {
        m_process = -1;
        ::close(pipeEnds[0]);
        return false;
    }
    m_output = pipeEnds[0];
    return true;
}

// The search starts at 0 on each call, so lines skipped earlier are scanned again. A partial last
// line waits until its newline arrives.
double ChildProcess::secondsToLine(std::string const& prefix, double timeout)
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    std::size_t searched = 0;
    while (m_output >= 0) {
        // Only whole lines are matched, from the start of a line.
        for (std::size_t end; (end = m_read.find('\n', searched)) != std::string::npos; searched = end + 1) {
            if (m_read.compare(searched, prefix.size(), prefix) == 0) {
                // When no number follows the prefix, strtod gives 0.
                m_lastNumber = std::strtod(m_read.c_str() + searched + prefix.size(), nullptr);
                // Everything through the matched line is dropped, so the next call only sees later
                // output.
                m_read.erase(0, end + 1);
                return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
            }
        }
        // The remainder is truncated to whole milliseconds, so less than 1 ms left counts as timed
        // out.
        auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd ready { m_output, POLLIN, 0 };
        if (left <= 0 || ::poll(&ready, 1, int(left)) <= 0)
            return -1;
        char buffer[4096];
        ssize_t const count = ::read(m_output, buffer, sizeof buffer);
        // A count of 0 is end of file: the child closed its output or exited before the line came.
        if (count <= 0)
            return -1;
        m_read.append(buffer, std::size_t(count));
    }
    return -1;
}

int ChildProcess::stop()
{
    if (m_process > 0)
        ::kill(m_process, SIGTERM);
    return wait();
}

int ChildProcess::wait()
{
    // The pipe is closed before waiting, so a child still writing gets an error instead of
    // blocking on a full pipe.
    if (m_output >= 0) {
        ::close(m_output);
        m_output = -1;
    }
    if (m_process <= 0)
        return -1;
    int status = 0;
    ::waitpid(m_process, &status, 0);
    m_process = -1;
    // A child ended by a signal, such as stop's SIGTERM, answers -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
