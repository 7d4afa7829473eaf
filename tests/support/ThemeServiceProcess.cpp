#include "ThemeServiceProcess.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Settings.h"

#include <chrono>
#include <vector>

namespace testing_support {

namespace {

// The build draws the demo catalogue once (target theme-service-catalogue)
// and every start only reads it, so a start takes well under a second; the
// limit leaves room for a machine busy with other builds.
constexpr auto kStartLimit = std::chrono::seconds(30);
constexpr auto kStopLimit = std::chrono::seconds(5);

}

ThemeServiceProcess::ThemeServiceProcess()
    : ThemeServiceProcess(Options {})
{
}

ThemeServiceProcess::ThemeServiceProcess(Options options)
    : m_options(std::move(options))
    , m_settingsFile(m_folder.path() / "settings.json")
    , m_catalogueFolder(QV_THEME_SERVICE_CATALOGUE)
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
    // The second client's actions go to the same address.
    (*settings)["api2_base_url"] = origin + kApiPath;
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

    std::vector<std::string> arguments { QV_THEME_SERVICE_BINARY, "--settings", m_settingsFile.string(), "--port", "0",
        "--push-port", std::to_string(m_options.pushPort > 0 ? m_options.pushPort : 2389), "--catalogue-dir", m_catalogueFolder.string(),
        "--stop-with-parent" };
    if (!m_options.databaseFile.empty()) {
        arguments.push_back("--db");
        arguments.push_back(m_options.databaseFile);
    }
    if (m_options.generatedThemes > 0) {
        arguments.push_back("--generated-themes");
        arguments.push_back(std::to_string(m_options.generatedThemes));
    }
    if (!m_process.start(std::move(arguments), kStartLimit, {}, error))
        return false;
    m_port = m_process.port();
    return writeSettings(error);
}

bool ThemeServiceProcess::installAppSettings(std::filesystem::path const& handsetRoot, std::string* error) const
{
    auto settings = platform::Settings::load(m_settingsFile, error);
    if (!settings)
        return false;
    settings->handsetRoot = handsetRoot;
    platform::Settings::install(std::move(*settings));
    return true;
}

void ThemeServiceProcess::stop()
{
    m_process.stop(kStopLimit);
}

}
