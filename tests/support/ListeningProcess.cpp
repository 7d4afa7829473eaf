/*
 * Starts a server as a child process whose standard output is a pipe, and reads the first line it
 * announces to learn its port. Later it ends the child and reaps it. start() must succeed before
 * signal() or stop() reach a process. stop() may be called again, as it resets the pid and the
 * descriptor.
 */
#include "ListeningProcess.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

bool ListeningProcess::start(std::vector<std::string> arguments, std::chrono::milliseconds limit, std::filesystem::path const& errorLog, std::string* error)
{
    // A call while a child runs changes nothing and answers true. Empty arguments answer false
    // without setting the error.
    if (running() || arguments.empty())
        return running();
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        if (error)
            *error = "cannot make a pipe";
        return false;
    }
    // The argument array and the log path are built before fork, so the child only makes system
    // calls before exec.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::string const log = errorLog.string();

    m_pid = ::fork();
    if (m_pid == 0) {
        // It must not outlive a test that crashed, nor hold the runner's
        // output open.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        if (!log.empty()) {
            int const descriptor = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // If the log cannot be opened, standard error stays the parent's.
            if (descriptor >= 0)
                ::dup2(descriptor, STDERR_FILENO);
        }
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    m_output = pipeEnds[0];
    if (m_pid < 0) {
        m_pid = -1;
        if (error)
            *error = "cannot start " + arguments.front();
        return false;
    }

    // Reads until a newline arrives, the limit passes, poll fails or times out, or the pipe ends.
    // A child whose exec failed exits with 127 and so closes the pipe with no line.
    std::string line;
    auto const deadline = std::chrono::steady_clock::now() + limit;
    while (line.find('\n') == std::string::npos) {
        auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd descriptor { m_output, POLLIN, 0 };
        if (left <= 0 || ::poll(&descriptor, 1, static_cast<int>(left)) <= 0)
            break;
        char buffer[256];
        ssize_t const count = ::read(m_output, buffer, sizeof buffer);
        if (count <= 0)
            break;
        line.append(buffer, static_cast<std::size_t>(count));
    }
    constexpr std::string_view prefix = "listening on http://127.0.0.1:";
    auto const at = line.find(prefix);
    if (at == std::string::npos) {
        stop();
        if (error)
            *error = arguments.front() + " did not say where it listens: \"" + line + "\"";
        return false;
    }
    m_port = std::atoi(line.c_str() + at + prefix.size());
    return m_port > 0;
}

void ListeningProcess::stop(std::chrono::milliseconds limit)
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGCONT); // a paused process could not end
        ::kill(m_pid, SIGTERM);
        auto const deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        // Checks every 10 ms whether the child has exited. Past the limit it is killed and waited
        // for, so no zombie is left.
        while (::waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
                break;
            }
            ::usleep(10000);
        }
        m_pid = -1;
    }
    if (m_output >= 0) {
        ::close(m_output);
        m_output = -1;
    }
}

void ListeningProcess::signal(int number) const
{
    if (m_pid > 0)
        ::kill(m_pid, number);
}

}
