#pragma once

#include "ApiActions.h"
#include "Database.h"
#include "RequestJournal.h"
#include "RequestSignature.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
class ContentReader;
}

namespace theme_service {

struct ServiceOptions {
    std::filesystem::path settingsFile;
    int port { 0 };
    int pushPort { 0 };
    std::string databaseFile; // empty: a fresh database in memory
    std::filesystem::path dataFolder;
    // When set, the catalogue drawn there beforehand; nothing is drawn.
    std::filesystem::path catalogueFolder;
    // Featured themes generated after the demo ones, for long lists.
    int generatedThemes { 0 };
};

// The local theme service: the signed API, the sync address, the files the
// answers point at, two web pages, and the test endpoints under /test/.
class ThemeService {
public:
    explicit ThemeService(ServiceOptions options);
    ~ThemeService();

    // Loads the settings, prepares the catalogue and the database and binds
    // the port; the address is known afterwards.
    bool start(std::string* error);
    int port() const { return m_port; }
    // Serves until stop().
    void run();
    void stop();

private:
    enum class FailureMode { CloseConnection,
        ServerError,
        NotAnObject,
        HtmlPage,
        EmptyBody,
        CutAfterSaving,
        Hang };

    void handlePost(httplib::Request const& request, httplib::Response& response, httplib::ContentReader const& reader);
    void handleGet(httplib::Request const& request, httplib::Response& response);
    // Fails, delays or lets the request through; answers true when it was
    // answered here. `cutAfter` is set when the request is to be carried out
    // and its answer then cut (an action only; for anything else the
    // connection drops at once).
    bool applyFaults(httplib::Response& response, bool* cutAfter = nullptr, std::string const& action = {});
    static void dropBeforeBody(httplib::Response& response);
    void answerJson(httplib::Response& response, platform::Json const& answer, bool mayBeMalformed);
    // Pads every list of the answer's `result` with empty records while a
    // flood is asked for.
    void flood(platform::Json& answer);

    using ControlAnswer = std::function<void(platform::Json const&, int status)>;
    void handleTestPost(std::string const& path, std::string const& body, httplib::Response& response);
    void replaceArchive(platform::Json const& request, ControlAnswer const& answer);
    void forwardPush(platform::Json const& request, httplib::Response& response, ControlAnswer const& answer);
    std::optional<std::string> archiveFor(std::int64_t themeId);
    void serveArchive(std::string bytes, httplib::Response& response);
    std::optional<std::string> builderArchive(SqlRow const& theme);
    std::optional<std::string> imageBytes(std::string const& address);
    void serveFile(std::filesystem::path const& path, char const* type, httplib::Response& response);
    std::string themePage(std::string const& id);
    static std::string openIconSetPage();
    std::string personPage(std::string const& username);

    ServiceOptions m_options;
    std::unique_ptr<httplib::Server> m_server;
    int m_port { 0 };
    std::string m_apiPath;
    std::filesystem::path m_catalogue;
    std::optional<RequestSignature> m_signature;
    Database m_database;
    std::unique_ptr<ApiActions> m_actions;
    RequestJournal m_journal;

    // Guards the database and the test controls; handlers run on several threads.
    std::mutex m_lock;
    int m_failuresLeft { 0 };
    FailureMode m_failureMode { FailureMode::CloseConnection };
    double m_hangSeconds { 0 };
    // Only posts of this action fail, when it is set.
    std::string m_failAction;
    double m_delaySeconds { 0 };
    double m_archiveBytesPerSecond { 0 };
    // An archive stops after this many bytes until the hold is let go (0:
    // no hold).
    std::size_t m_archiveHoldAt { 0 };
    // How often an archive under way was asked for more while held (and sent
    // nothing), so that a test sees the hold working without timing it.
    std::size_t m_heldTurns { 0 };
    // Set by stop(): a held archive gives up rather than keep the server.
    std::atomic<bool> m_stopping { false };
    int m_malformedLeft { 0 };
    int m_floodsLeft { 0 };
    std::size_t m_floodItems { 0 };
    std::map<std::int64_t, std::string> m_archiveOverrides;
};

}
