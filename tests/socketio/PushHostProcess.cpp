/*
 * Runs the push host, a Node script, as a child process for the socket tests and talks to its HTTP
 * control endpoints. start() writes a settings file into m_folder, forks, runs node with the
 * child's standard output on a pipe, and reads the pipe until the first line says which port the
 * host listens on. stop() ends the child and closes the pipe, and the destructor calls it. pause()
 * and resume() freeze and thaw the child with signals. get(), post() and their wrappers use the
 * port start() found, and eventually() polls a condition while running the main run loop.
 */
#include "PushHostProcess.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"

#include <httplib.h>

#include <chrono>
#include <csignal>
#include <poll.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testing_support {

namespace {
// How long start() waits for the host to report its port.
constexpr auto kStartLimit = std::chrono::seconds(8);
constexpr auto kStopLimit = std::chrono::seconds(3);
}

PushHostProcess::~PushHostProcess() { stop(); }

bool PushHostProcess::start(std::vector<std::string> const& extraArguments, std::string* error)
{
    auto const settingsFile = m_folder / "settings.json";
    platform::Json settings = { { "push_prefix", kPrefix }, { "push_port", 2389 } };
    platform::files::writeAtomically(settingsFile, platform::writeJson(settings));

    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return false;
    std::vector<std::string> arguments { "node", QV_SOURCE_DIR "/tools/push-host/push-host.js", "--settings", settingsFile.string(), "--port", "0" };
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    // argv points into the strings held by arguments, so arguments must stay alive until execvp
    // runs.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    auto const errorFile = (m_folder / "push-host.log").string();
    m_pid = ::fork();
    if (m_pid == 0) {
        // The host must not outlive a test that crashed, nor hold its output
        // open for the test runner.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        // The child's error output goes to push-host.log, emptied on each start; if the file
        // cannot be opened, the child keeps the error output it inherited.
        int const log = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0)
            ::dup2(log, STDERR_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::execvp("node", argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    m_output = pipeEnds[0];
    // m_output already holds the read end here, so stop() will close it later even when fork
    // failed.
    if (m_pid < 0) {
        m_pid = -1;
        if (error)
            *error = "cannot start node";
        return false;
    }

    std::string line;
    auto const deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (line.find('\n') == std::string::npos) {
        // Each poll waits only for the time still left: three seconds into the eight-second limit,
        // it waits at most 5000 ms. A timeout, end of file or read error ends the loop with
        // whatever text has arrived.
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
            *error = "the push host did not say where it listens: \"" + line + "\"";
        return false;
    }
    m_port = std::atoi(line.c_str() + at + prefix.size());
    return m_port > 0;
}

void PushHostProcess::stop()
{
    // SIGCONT goes first so a child stopped by pause() can act on SIGTERM. The child is checked
    // every 10 ms for up to three seconds, then killed and waited for. Resetting m_pid and
    // m_output makes a second stop(), such as the destructor's, do nothing.
    if (m_pid > 0) {
        ::kill(m_pid, SIGCONT);
        ::kill(m_pid, SIGTERM);
        auto const deadline = std::chrono::steady_clock::now() + kStopLimit;
        int status = 0;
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

void PushHostProcess::pause()
{
    if (m_pid > 0)
        ::kill(m_pid, SIGSTOP);
}

void PushHostProcess::resume()
{
    if (m_pid > 0)
        ::kill(m_pid, SIGCONT);
}

std::optional<platform::Json> PushHostProcess::get(std::string const& path) const
{
    // A new client on each call, with two-second connect and read timeouts; no answer at all gives
    // nullopt.
    httplib::Client client("127.0.0.1", m_port);
    client.set_connection_timeout(2);
    client.set_read_timeout(2);
    auto answer = client.Get(path);
    if (!answer)
        return std::nullopt;
    return platform::parseJson(answer->body);
}

std::optional<platform::Json> PushHostProcess::post(std::string const& path, platform::Json const& body) const
{
    httplib::Client client("127.0.0.1", m_port);
    client.set_connection_timeout(2);
    client.set_read_timeout(2);
    auto answer = client.Post(path, platform::writeJson(body), "application/json");
    if (!answer)
        return std::nullopt;
    return platform::parseJson(answer->body);
}

platform::Json PushHostProcess::events() const
{
    auto answer = get("/control/events");
    // A failed request, a missing member or a value that is not an array all give an empty array,
    // so callers can loop over the result without checking.
    auto const* events = answer ? platform::jsonMember(*answer, "events") : nullptr;
    return events && events->is_array() ? *events : platform::Json::array();
}

platform::Json PushHostProcess::devices() const
{
    auto answer = get("/control/devices");
    auto const* devices = answer ? platform::jsonMember(*answer, "devices") : nullptr;
    return devices && devices->is_array() ? *devices : platform::Json::array();
}

std::vector<platform::Json> PushHostProcess::eventsNamed(std::string const& name) const
{
    std::vector<platform::Json> found;
    for (auto const& event : events()) {
        if (platform::jsonTextOr(event, "event") == name)
            found.push_back(event);
    }
    return found;
}

bool PushHostProcess::eventually(std::function<bool()> const& accept, double seconds)
{
    // For example, 1.5 seconds gives a 1500 ms deadline.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    for (;;) {
        // Pending main-loop work runs before each check, so callbacks queued by the code under
        // test can change what accept() sees; the condition is checked at least once even when
        // seconds is zero or less.
        platform::RunLoop::main().runPending();
        if (accept())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}
