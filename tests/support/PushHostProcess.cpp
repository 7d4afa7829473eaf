/*
 * Runs the push host Node script as a listening child process. Before each launch it writes a
 * fresh settings file into m_folder, and it passes any extra arguments after the standard ones.
 * The first start asks for port 0 and keeps the port the script announces; restart() stops it and
 * asks for that same port again, so clients keep one address. Tests inspect it over HTTP through
 * its control routes, and pause() and resume() freeze and thaw it with SIGSTOP and SIGCONT.
 */
#include "PushHostProcess.h"

#include "TestPaths.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"

#include <httplib.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace testing_support {

namespace {
// Node takes well under a second to listen on a quiet machine, and many
// times that beside other builds.
constexpr auto kStartLimit = std::chrono::seconds(30);
// Shorter than ListeningProcess's five-second default.
constexpr auto kStopLimit = std::chrono::seconds(3);
}

PushHostProcess::~PushHostProcess() { stop(); }

bool PushHostProcess::start(std::vector<std::string> const& extraArguments, std::string* error)
{
    // Kept so restart() launches with the same extra arguments.
    m_extraArguments = extraArguments;
    return startOn(0, error);
}

bool PushHostProcess::restart(std::string* error)
{
    stop();
    return startOn(m_port, error);
}

bool PushHostProcess::startOn(int port, std::string* error)
{
    auto const settingsFile = m_folder / "settings.json";
    platform::Json settings = { { "push_prefix", kPrefix }, { "push_port", 2389 } };
    platform::files::writeAtomically(settingsFile, platform::writeJson(settings));

    std::vector<std::string> arguments { "node", (sourceDir() / "tools/push-host/push-host.js").string(), "--settings", settingsFile.string(), "--port",
        std::to_string(port) };
    arguments.insert(arguments.end(), m_extraArguments.begin(), m_extraArguments.end());
    if (!m_process.start(std::move(arguments), kStartLimit, m_folder / "push-host.log", error))
        return false;
    m_port = m_process.port();
    return true;
}

void PushHostProcess::stop()
{
    m_process.stop(kStopLimit);
}

void PushHostProcess::pause()
{
    m_process.signal(SIGSTOP);
}

void PushHostProcess::resume()
{
    m_process.signal(SIGCONT);
}

std::optional<platform::Json> PushHostProcess::get(std::string const& path) const
{
    // A new client is made per call, with 30-second connection and read timeouts. No answer gives
    // nullopt, while any answer's body is parsed as JSON whatever its status.
    httplib::Client client("127.0.0.1", m_port);
    client.set_connection_timeout(30);
    client.set_read_timeout(30);
    auto answer = client.Get(path);
    if (!answer)
        return std::nullopt;
    return platform::parseJson(answer->body);
}

std::optional<platform::Json> PushHostProcess::post(std::string const& path, platform::Json const& body) const
{
    httplib::Client client("127.0.0.1", m_port);
    client.set_connection_timeout(30);
    client.set_read_timeout(30);
    auto answer = client.Post(path, platform::writeJson(body), "application/json");
    if (!answer)
        return std::nullopt;
    return platform::parseJson(answer->body);
}

platform::Json PushHostProcess::events() const
{
    auto answer = get("/control/events");
    // A missing answer, a missing member, or one that is not an array all give an empty array.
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
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    for (;;) {
        // Runs pending main-loop work before each check, so the app's callbacks can change what
        // accept() sees. accept() is tried at least once even with zero seconds. A value of 1.5
        // seconds gives a 1500 ms deadline, checked every 20 ms.
        platform::RunLoop::main().runPending();
        if (accept())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}
