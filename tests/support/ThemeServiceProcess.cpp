#include "ThemeServiceProcess.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"

#include <chrono>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testing_support {

namespace {

// The first start of a build draws the demo catalogue, which takes a few
// seconds with the sanitizers on; later starts take well under one.
constexpr auto kStartLimit = std::chrono::seconds(90);
constexpr auto kStopLimit = std::chrono::seconds(5);

}

ThemeServiceProcess::ThemeServiceProcess()
    : ThemeServiceProcess(Options {})
{
}

ThemeServiceProcess::ThemeServiceProcess(Options options)
    : m_options(std::move(options))
    , m_settingsFile(m_folder.path() / "settings.json")
{
}

ThemeServiceProcess::~ThemeServiceProcess()
{
    stop();
}

std::string ThemeServiceProcess::address() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

bool ThemeServiceProcess::writeSettings(std::string* error)
{
    auto text = platform::files::readFile(QV_APP_SETTINGS_FILE);
    auto settings = text ? platform::parseJsonObject(*text) : std::nullopt;
    if (!settings) {
        if (error)
            *error = "cannot read " QV_APP_SETTINGS_FILE;
        return false;
    }
    // Before the service has chosen its port only the path of the address
    // counts; afterwards the file names the real port.
    std::string origin = m_port > 0 ? address() : "http://127.0.0.1:0";
    (*settings)["api_base_url"] = origin + kApiPath;
    (*settings)["web_base_url"] = origin;
    (*settings)["push_host"] = "127.0.0.1";
    if (m_options.pushPort > 0)
        (*settings)["push_port"] = m_options.pushPort;
    (*settings)["handset_root"] = (m_folder.path() / "handset").string();
    (*settings)["bundle_path"] = (m_folder.path() / "bundle").string();
    if (!platform::files::writeAtomically(m_settingsFile, platform::writeJson(*settings))) {
        if (error)
            *error = "cannot write " + m_settingsFile.string();
        return false;
    }
    return true;
}

bool ThemeServiceProcess::start(std::string* error)
{
    if (running())
        return true;
    if (!writeSettings(error))
        return false;

    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        if (error)
            *error = "cannot make a pipe";
        return false;
    }
    std::vector<std::string> arguments { QV_THEME_SERVICE_BINARY, "--settings", m_settingsFile.string(), "--port", "0",
        "--push-port", std::to_string(m_options.pushPort > 0 ? m_options.pushPort : 2389), "--stop-with-parent" };
    if (!m_options.databaseFile.empty()) {
        arguments.push_back("--db");
        arguments.push_back(m_options.databaseFile);
    }
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    int status = ::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    m_output = pipeEnds[0];
    if (status != 0) {
        m_pid = -1;
        if (error)
            *error = "cannot start " QV_THEME_SERVICE_BINARY;
        return false;
    }

    std::string line;
    auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (line.find('\n') == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd descriptor { m_output, POLLIN, 0 };
        if (left <= 0 || ::poll(&descriptor, 1, static_cast<int>(left)) <= 0)
            break;
        char buffer[256];
        ssize_t count = ::read(m_output, buffer, sizeof buffer);
        if (count <= 0)
            break;
        line.append(buffer, static_cast<std::size_t>(count));
    }
    constexpr std::string_view prefix = "listening on http://127.0.0.1:";
    auto at = line.find(prefix);
    if (at == std::string::npos) {
        stop();
        if (error)
            *error = "the service did not say where it listens: \"" + line + "\"";
        return false;
    }
    m_port = std::atoi(line.c_str() + at + prefix.size());
    return m_port > 0 && writeSettings(error);
}

void ThemeServiceProcess::stop()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        auto deadline = std::chrono::steady_clock::now() + kStopLimit;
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

}
