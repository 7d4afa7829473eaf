#pragma once

#include "ListeningProcess.h"
#include "TestSupport.h"

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace testing_support {

// The real local theme service, started for one test on a free port of
// 127.0.0.1 and stopped at the end. It writes a settings file whose
// addresses name that port, for the app's side of a test to load.
class ThemeServiceProcess {
public:
    struct Options {
        int pushPort { 0 };
        std::string databaseFile; // empty: a fresh seeded database
        int generatedThemes { 0 }; // featured themes added after the demo ones
    };

    ThemeServiceProcess();
    explicit ThemeServiceProcess(Options options);
    ~ThemeServiceProcess();
    ThemeServiceProcess(ThemeServiceProcess const&) = delete;
    ThemeServiceProcess& operator=(ThemeServiceProcess const&) = delete;

    // Serve the catalogue drawn in `folder` instead of the one the build drew;
    // before start().
    void setCatalogueFolder(std::filesystem::path folder) { m_catalogueFolder = std::move(folder); }
    // Starts the service and waits (bounded) for its "listening on" line.
    bool start(std::string* error = nullptr);
    void stop();
    bool running() const { return m_process.running(); }

    int port() const { return m_port; }
    std::string host() const { return "127.0.0.1"; }
    // "http://127.0.0.1:PORT"
    std::string address() const;
    // The path that the service takes actions at, and the full address.
    static constexpr char const* kApiPath = "/api/v3/";
    std::string apiBaseURL() const { return address() + kApiPath; }
    // The settings file with this service's addresses (both clients'), client
    // keys and secrets.
    std::filesystem::path const& settingsFile() const { return m_settingsFile; }
    std::filesystem::path const& folder() const { return m_folder.path(); }
    // Makes that settings file, on the given handset root, the app's shared
    // settings for the in-process side of a test.
    bool installAppSettings(std::filesystem::path const& handsetRoot, std::string* error) const;

private:
    bool writeSettings(std::string* error);

    Options m_options;
    TemporaryFolder m_folder;
    std::filesystem::path m_settingsFile;
    std::filesystem::path m_catalogueFolder;
    ListeningProcess m_process;
    int m_port { 0 };
};

}
