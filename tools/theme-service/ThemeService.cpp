#include "ThemeService.h"

#include "DemoCatalogue.h"
#include "ServiceStore.h"
#include "ZipWriter.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Settings.h"

#include <httplib.h>

#include <chrono>
#include <regex>
#include <thread>

namespace theme_service {

using platform::Json;

namespace {

// What a broken service sends: an answer cut off in the middle.
constexpr char const* kMalformedAnswer = "{\"result\": {\"themes\": [{\"id\": \"101\", \"name\": ";

std::string htmlEscape(std::string const& text)
{
    // Escapes the five characters that are special in HTML text and quoted attributes; "a<b"
    // becomes "a&lt;b".
    std::string escaped;
    for (char character : text) {
        switch (character) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += character;
        }
    }
    return escaped;
}

// The path part of an address: "http://host:port/api/v3/" gives "/api/v3/".
std::string pathOf(std::string const& address)
{
    // Without "://" the search starts at 0, so "host/api/" gives "/api/". An address with no path
    // gives "/".
    auto scheme = address.find("://");
    auto start = address.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return start == std::string::npos ? "/" : address.substr(start);
}

std::optional<std::int64_t> numberIn(std::string const& text)
{
    // Only plain digit strings pass. At most 15 digits keeps stoll well inside the 64-bit range,
    // and signs, blanks or empty text give nullopt. The path patterns below allow 1 to 15 digits,
    // so their matches can be dereferenced without a check.
    if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(text);
}

}

ThemeService::ThemeService(ServiceOptions options)
    : m_options(std::move(options))
    , m_server(std::make_unique<httplib::Server>())
{
    // A client that keeps its connection would otherwise wait out the
    // delayed acknowledgement (about 40 ms) for every answer's last segment.
    m_server->set_tcp_nodelay(true);
}

ThemeService::~ThemeService() = default;

bool ThemeService::start(std::string* error)
{
    // error is written on every failure without a null check, so callers must pass one.
    std::string problem;
    auto settings = platform::Settings::load(m_options.settingsFile, &problem);
    if (!settings) {
        *error = "cannot read the settings: " + problem;
        return false;
    }
    if (settings->clientKey.empty() || settings->signingSecret.empty()) {
        *error = "the settings hold no client_key or signing_secret";
        return false;
    }
    // The second client's key and secret are optional. When api2_client_key comes back empty,
    // refuseAction never takes the sorted path.
    m_signature.emplace(settings->clientKey, settings->signingSecret, settings->text("api2_client_key"), settings->text("api2_signing_secret"));
    m_apiPath = pathOf(settings->apiBaseURL);
    // handlePost compares request paths against this path with a final slash, e.g. "/api/v3/".
    if (!m_apiPath.ends_with("/"))
        m_apiPath += "/";

    if (!m_options.catalogueFolder.empty()) {
        // A given catalogue folder is only read, never drawn, so it must have been drawn
        // beforehand.
        if (!DemoCatalogue::isDrawn(m_options.catalogueFolder)) {
            *error = "no finished catalogue in " + m_options.catalogueFolder.string() + " (draw it with --draw-catalogue)";
            return false;
        }
        m_catalogue = m_options.catalogueFolder;
    } else {
        auto catalogue = DemoCatalogue::prepare(m_options.dataFolder, &problem);
        if (!catalogue) {
            *error = "cannot prepare the demo catalogue: " + problem;
            return false;
        }
        m_catalogue = *catalogue;
    }

    // Without a database file the data lives in memory and is seeded afresh on each start.
    // Generated themes are added only after the seed, so their ranks follow the demo ones.
    if (!m_database.open(m_options.databaseFile.empty() ? ":memory:" : m_options.databaseFile, &problem)
        || !ServiceStore::prepare(m_database, &problem)
        || (m_options.generatedThemes > 0 && !ServiceStore::addGeneratedThemes(m_database, m_options.generatedThemes, &problem))) {
        *error = "cannot prepare the database: " + problem;
        return false;
    }

    // Bodies of up to 32 MiB are accepted, and a kept connection serves at most 20 requests.
    m_server->set_payload_max_length(32 * 1024 * 1024);
    m_server->set_keep_alive_max_count(20);
    // Every path goes to these two handlers, which do their own routing. The POST handler takes a
    // ContentReader so that multipart parts are read one at a time.
    m_server->Post(".*", [this](httplib::Request const& request, httplib::Response& response, httplib::ContentReader const& reader) {
        handlePost(request, response, reader);
    });
    m_server->Get(".*", [this](httplib::Request const& request, httplib::Response& response) {
        handleGet(request, response);
    });
    // Port 0 lets the system pick a free port, kept in m_port. A failed bind leaves m_port not
    // positive.
    if (m_options.port == 0) {
        m_port = m_server->bind_to_any_port("127.0.0.1");
    } else {
        m_port = m_server->bind_to_port("127.0.0.1", m_options.port) ? m_options.port : -1;
    }
    if (m_port <= 0) {
        *error = "cannot listen on 127.0.0.1 port " + std::to_string(m_options.port);
        return false;
    }
    // ApiActions is made last, with the address actually bound, so the absolute addresses it gives
    // out carry the real port.
    m_actions = std::make_unique<ApiActions>(m_database, "http://127.0.0.1:" + std::to_string(m_port));
    return true;
}

void ThemeService::run()
{
    // Blocks this thread serving requests until stop is called; start must have succeeded first.
    m_server->listen_after_bind();
}

void ThemeService::stop()
{
    // The flag is set before the server stops, so paced archive downloads give up at their next
    // turn.
    m_stopping = true;
    m_server->stop();
}

// Requests --------------------------------------------------------------------

void ThemeService::handlePost(httplib::Request const& request, httplib::Response& response, httplib::ContentReader const& reader)
{
    PostedForm form;
    std::string body;
    // A multipart part arrives as a header callback followed by content chunks. Each header opens
    // a new field, and each chunk is appended to the field opened last. A part with a file name
    // becomes a file part.
    if (request.is_multipart_form_data()) {
        // Parts arrive in posted order; the signature depends on it.
        reader(
            [&](httplib::MultipartFormData const& part) {
                FormField field;
                field.name = part.name;
                field.fileName = part.filename;
                field.contentType = part.content_type;
                field.isFile = !part.filename.empty();
                form.fields().push_back(std::move(field));
                return true;
            },
            [&](char const* data, std::size_t length) {
                // Content before any header has no field to join and is dropped.
                if (!form.fields().empty())
                    form.fields().back().value.append(data, length);
                return true;
            });
    } else {
        reader([&](char const* data, std::size_t length) {
            body.append(data, length);
            return true;
        });
        // For multipart posts body stays empty, so a /test/ control sent as multipart reads as
        // "{}".
        form = PostedForm::fromUrlEncoded(body);
    }

    std::string const& path = request.path;
    // Test controls are neither journaled nor subject to the faults they set.
    if (path.starts_with("/test/")) {
        handleTestPost(path, body, response);
        return;
    }
    // The journal gets the request before any fault is applied, so tests also see the posts that
    // were failed.
    m_journal.record("POST", path, form, request.is_multipart_form_data() ? "multipart" : "urlencoded");
    bool cutAfter = false;
    // The form's action lets a fault target a single action. A fault that answers ends the request
    // here.
    if (applyFaults(response, &cutAfter, form.valueOr("action")))
        return;

    std::string base = m_apiPath.substr(0, m_apiPath.size() - 1);
    // Example with m_apiPath "/api/v3/": actions go to "/api/v3/" or "/api/v3", and syncs to
    // "/api/v3/sync" or "/api/v3//sync".
    bool isAction = path == m_apiPath || path == base;
    // The app joins its base, which ends in a slash, and "/sync".
    bool isSync = path == m_apiPath + "/sync" || path == m_apiPath + "sync";
    if (!isAction && !isSync) {
        response.status = 404;
        response.set_content("Not Found", "text/plain");
        return;
    }
    // m_signature is set in start, which must have succeeded before any request arrives.
    auto refusal = isSync ? m_signature->refuseSync(form) : m_signature->refuseAction(form);
    if (refusal) {
        // Refusals carry error code 100 and are themselves subject to the malformed-answer fault.
        answerJson(response, ApiActions::error(*refusal, "100"), true);
        return;
    }
    Json answer;
    {
        // ApiActions and the database are shared by all server threads, so each action runs under
        // m_lock.
        std::lock_guard guard(m_lock);
        answer = isSync ? m_actions->performSync(form) : m_actions->perform(form);
    }
    if (cutAfter) {
        // Done and kept, but the answer never arrives whole.
        dropBeforeBody(response);
        return;
    }
    // Flooding and the malformed fault change only the answer, after the action has run, so its
    // effects are kept either way.
    flood(answer);
    answerJson(response, answer, true);
}

void ThemeService::dropBeforeBody(httplib::Response& response)
{
    // The provider promises 1024 bytes and returns false at its first call, which ends the write.
    // The client gets the headers and then a closed connection.
    response.set_content_provider(
        1024, "application/json", [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
}

bool ThemeService::applyFaults(httplib::Response& response, bool* cutAfter, std::string const& action)
{
    // The delay applies to every request. A failure applies only while failures are left and, when
    // an action is named, only to posts of that action. GETs pass no action, so they fail only
    // when no action is named.
    double delay = 0;
    std::optional<FailureMode> failure;
    {
        std::lock_guard guard(m_lock);
        delay = m_delaySeconds;
        if (m_failuresLeft > 0 && (m_failAction.empty() || m_failAction == action)) {
            --m_failuresLeft;
            failure = m_failureMode;
            // A hang waits m_hangSeconds beyond the set delay and then drops the connection, as
            // "close" does, since neither has a case of its own below.
            if (failure == FailureMode::Hang)
                delay += m_hangSeconds;
        }
    }
    // The sleep comes after the lock is released, so other requests are served meanwhile.
    if (delay > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(delay));
    if (!failure)
        return false;
    if (*failure == FailureMode::ServerError) {
        response.status = 500;
        response.set_content("Internal Server Error", "text/plain");
        return true;
    }
    if (*failure == FailureMode::NotAnObject) {
        response.set_content("[]", "application/json");
        return true;
    }
    if (*failure == FailureMode::HtmlPage) {
        // What a captive portal or a proxy's error page answers.
        response.set_content("<html><head><title>Sign in to the network</title></head><body><h1>Sign in to the network</h1></body></html>", "text/html");
        return true;
    }
    if (*failure == FailureMode::EmptyBody) {
        response.set_content("", "application/json");
        return true;
    }
    // Only posts pass cutAfter. A GET in this mode falls through and is dropped like "close".
    if (*failure == FailureMode::CutAfterSaving && cutAfter) {
        *cutAfter = true;
        return false;
    }
    // The headers go out, then the connection drops before the promised body.
    dropBeforeBody(response);
    return true;
}

void ThemeService::flood(Json& answer)
{
    std::size_t items = 0;
    {
        std::lock_guard guard(m_lock);
        // Only an answer with an object "result" is flooded. Any other answer leaves the flood
        // count as it was.
        auto* result = answer.is_object() && answer.contains("result") ? &answer["result"] : nullptr;
        if (m_floodsLeft <= 0 || !result || !result->is_object())
            return;
        --m_floodsLeft;
        items = m_floodItems;
    }
    // Every array in the result gets `items` empty objects appended, e.g. 1000 extra entries after
    // the real ones. The answer belongs to this request, so this runs outside the lock.
    for (auto& [key, member] : answer["result"].items()) {
        if (!member.is_array())
            continue;
        for (std::size_t added = 0; added < items; ++added)
            member.push_back(Json::object());
    }
}

void ThemeService::answerJson(httplib::Response& response, Json const& answer, bool mayBeMalformed)
{
    bool malformed = false;
    // Only answers that opt in use up a malformed count.
    if (mayBeMalformed) {
        std::lock_guard guard(m_lock);
        if (m_malformedLeft > 0) {
            --m_malformedLeft;
            malformed = true;
        }
    }
    // A malformed answer is the fixed truncated text, whatever the real answer was.
    response.set_content(malformed ? std::string(kMalformedAnswer) : platform::writeJson(answer), "application/json");
}

void ThemeService::handleGet(httplib::Request const& request, httplib::Response& response)
{
    std::string const& path = request.path;
    // These reads of test state come before journaling and faults, so watching the service neither
    // logs nor fails anything.
    if (path == "/test/journal") {
        response.set_content(platform::writeJson(m_journal.toJson()), "application/json");
        return;
    }
    if (path == "/test/session") {
        std::lock_guard guard(m_lock);
        // The user parameter names whose live session token is returned.
        auto token = m_actions->currentToken(request.get_param_value("user"));
        response.set_content(platform::writeJson(token ? Json { { "token", *token } } : Json { { "error", "No live session." } }), "application/json");
        return;
    }
    if (path == "/test/applists") {
        std::lock_guard guard(m_lock);
        response.set_content(platform::writeJson(Json { { "lists", m_actions->applicationLists(request.get_param_value("user")) } }), "application/json");
        return;
    }
    // GETs are journaled with an empty form, and faults apply to them with no action.
    m_journal.record("GET", path, PostedForm());
    if (applyFaults(response))
        return;

    // Every path segment must begin with a letter, digit, "_" or "-", so "." and ".." can never be
    // a segment and the file stays inside the catalogue folder. Only .png names match.
    static std::regex const catalogueFile(R"(^/catalogue/((?:[A-Za-z0-9_-][A-Za-z0-9._-]*/)*[A-Za-z0-9_-][A-Za-z0-9._-]*\.png)$)");
    static std::regex const generatedThumbnail(R"(^/catalogue/generated/([0-9]{1,15})/thumb\.png$)");
    static std::regex const archive(R"(^/archives/([0-9]{1,15})\.zip$)");
    static std::regex const upload(R"(^/uploads/([0-9]{1,15})\.png$)");
    static std::regex const themePageAddress(R"(^/themes/([0-9]{1,15})/?$)");
    static std::regex const personPageAddress(R"(^/people/([A-Za-z0-9_.-]{1,60})/?$)");
    std::smatch match;
    // This pattern is tried first because the general catalogue pattern also matches
    // "/catalogue/generated/1001/thumb.png" and would look for a file that was never drawn.
    if (std::regex_match(path, match, generatedThumbnail)) {
        auto const id = *numberIn(match[1].str());
        bool known = false;
        // An id that is in the generated range but not in the database is unknown, so these
        // thumbnails exist only for themes added by --generated-themes.
        if (DemoCatalogue::isGeneratedTheme(id)) {
            std::lock_guard guard(m_lock);
            known = !m_database.query("SELECT id FROM themes WHERE id = ?", { id }).empty();
        }
        if (!known) {
            response.status = 404;
            response.set_content("Not Found", "text/plain");
            return;
        }
        // The picture is the model theme's own thumbnail, so generated themes that share a model
        // look alike.
        serveFile(m_catalogue / "themes" / std::to_string(DemoCatalogue::modelTheme(id)) / "thumb.png", "image/png", response);
        return;
    }
    if (std::regex_match(path, match, catalogueFile)) {
        serveFile(m_catalogue / match[1].str(), "image/png", response);
        return;
    }
    if (std::regex_match(path, match, archive)) {
        std::optional<std::string> bytes;
        {
            std::lock_guard guard(m_lock);
            // archiveFor reads the database and the override map, so it runs under the lock; the
            // paced sending below does not.
            bytes = archiveFor(*numberIn(match[1].str()));
        }
        if (!bytes) {
            response.status = 404;
            response.set_content("Not Found", "text/plain");
            return;
        }
        serveArchive(std::move(*bytes), response);
        return;
    }
    if (std::regex_match(path, match, upload)) {
        std::lock_guard guard(m_lock);
        auto rows = m_database.query("SELECT content_type FROM uploads WHERE id = ?", { *numberIn(match[1].str()) });
        // The type and the bytes come from two queries on the same id, and either missing gives
        // 404.
        auto bytes = m_database.blob("SELECT bytes FROM uploads WHERE id = ?", { *numberIn(match[1].str()) });
        if (rows.empty() || !bytes) {
            response.status = 404;
            response.set_content("Not Found", "text/plain");
            return;
        }
        response.set_content(*bytes, rows.first().text("content_type"));
        return;
    }
    // Both pages are built from the database under the lock and come back empty when nothing is
    // found, which gives the 404 page.
    if (std::regex_match(path, match, themePageAddress)) {
        std::lock_guard guard(m_lock);
        std::string page = themePage(match[1].str());
        if (page.empty()) {
            response.status = 404;
            response.set_content("<html><body><h1>Theme not found</h1></body></html>", "text/html; charset=utf-8");
            return;
        }
        response.set_content(page, "text/html; charset=utf-8");
        return;
    }
    if (std::regex_match(path, match, personPageAddress)) {
        std::lock_guard guard(m_lock);
        std::string page = personPage(match[1].str());
        if (page.empty()) {
            response.status = 404;
            response.set_content("<html><body><h1>Nobody by that name</h1></body></html>", "text/html; charset=utf-8");
            return;
        }
        response.set_content(page, "text/html; charset=utf-8");
        return;
    }
    // The address that the seeded content credits point to.
    if (path == "/sources/open-icon-set") {
        response.set_content(openIconSetPage(), "text/html; charset=utf-8");
        return;
    }
    if (path == "/terms/" || path == "/terms") {
        response.set_content(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Terms of Service</title>"
            "<link rel=\"stylesheet\" href=\"/site.css\"></head><body>"
            "<h1>Quorvalent Terms of Service</h1>"
            "<p>This is the local demo service. Themes you upload here stay on this computer.</p>"
            "<p>Share only themes whose pictures you may share, credit the artists whose work you use, "
            "and be kind in comments.</p>"
            "<p class=\"footer\"><a href=\"/\">Quorvalent local theme service</a></p></body></html>",
            "text/html; charset=utf-8");
        return;
    }
    if (path == "/site.css") {
        response.set_content("body { font-family: sans-serif; background-color: #f4f1ea; color: #222222; margin: 12px; }\n"
                             "h1 { color: #1d3557; font-size: 24px; }\n"
                             "a { color: #b5179e; }\n"
                             ".footer { border-top: 1px solid #999999; padding-top: 6px; font-size: 13px; }\n",
            "text/css; charset=utf-8");
        return;
    }
    if (path == "/") {
        // The API path comes from the settings file, so it is escaped.
        response.set_content("<!DOCTYPE html><html><body><h1>Quorvalent local theme service</h1>"
                             "<p>The API listens at "
                + htmlEscape(m_apiPath) + ".</p></body></html>",
            "text/html; charset=utf-8");
        return;
    }
    response.status = 404;
    response.set_content("Not Found", "text/plain");
}

void ThemeService::serveFile(std::filesystem::path const& path, char const* type, httplib::Response& response)
{
    // A file that cannot be read answers 404, as a missing one does.
    auto bytes = platform::files::readFile(path);
    if (!bytes) {
        response.status = 404;
        response.set_content("Not Found", "text/plain");
        return;
    }
    response.set_content(*bytes, type);
}

// Archives --------------------------------------------------------------------

// At the pace set, the archive goes out a tenth of a second's worth at a
// time, so that a test can watch a download move. With a hold set, it stops
// after that many bytes until the hold is let go, so that a test (or a shot)
// finds the download standing at one place for as long as it needs.
void ThemeService::serveArchive(std::string bytes, httplib::Response& response)
{
    double pace = 0;
    std::size_t holdAt = 0;
    {
        std::lock_guard guard(m_lock);
        pace = m_archiveBytesPerSecond;
        holdAt = m_archiveHoldAt;
    }
    // With neither pace nor hold, or nothing to send, the archive goes out in one piece.
    if ((pace <= 0 && holdAt == 0) || bytes.empty()) {
        response.set_content(bytes, "application/zip");
        return;
    }
    // The body is shared with the provider so that it outlives this call; the server asks for more
    // long after serveArchive returns.
    auto const body = std::make_shared<std::string>(std::move(bytes));
    // Each turn sends a tenth of the pace, so 50000 bytes per second gives 5000 bytes every 100
    // ms. With only a hold set, one turn may send everything up to the hold.
    std::size_t const step = pace > 0 ? std::max<std::size_t>(1, static_cast<std::size_t>(pace / 10)) : body->size();
    response.set_content_provider(body->size(), "application/zip", [this, body, step](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        // The wait runs on every turn, held ones included, so a held download is polled about ten
        // times a second.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Returning false ends the download, so stop is not kept waiting by a slow or held
        // transfer.
        if (m_stopping)
            return false;
        std::size_t holdAt = 0;
        {
            std::lock_guard guard(m_lock);
            // The hold is read afresh each turn, so a test releases it by setting hold_at to 0 or
            // beyond the offset. Each held turn is counted for the /test/pace answer.
            holdAt = m_archiveHoldAt;
            if (holdAt > 0 && offset >= holdAt)
                ++m_heldTurns;
        }
        // Held: nothing goes this time round, and the server asks again.
        if (holdAt > 0 && offset >= holdAt)
            return true;
        std::size_t chunk = std::min(step, length);
        if (holdAt > offset)
            chunk = std::min(chunk, holdAt - offset);
        return sink.write(body->data() + offset, chunk);
    });
}

std::optional<std::string> ThemeService::archiveFor(std::int64_t themeId)
{
    // An archive set by /test/archive wins over the stored theme. Callers hold m_lock.
    if (auto override = m_archiveOverrides.find(themeId); override != m_archiveOverrides.end())
        return override->second;
    auto rows = m_database.query("SELECT t.*, u.username AS creator_name FROM themes t JOIN users u ON u.id = t.creator_id WHERE t.id = ? AND t.deleted = 0", { themeId });
    // Deleted and unknown themes have no archive.
    if (rows.empty())
        return std::nullopt;
    if (rows.first().integer("catalogue") == 1) {
        // Catalogue themes are served from the drawn archives, and a generated theme borrows its
        // model's. Any other theme is packed from its builder data.
        auto const model = DemoCatalogue::isGeneratedTheme(themeId) ? DemoCatalogue::modelTheme(themeId) : themeId;
        return platform::files::readFile(m_catalogue / "archives" / (std::to_string(model) + ".zip"));
    }
    return builderArchive(rows.first());
}

// The picture at an address the service itself gave out.
std::optional<std::string> ThemeService::imageBytes(std::string const& address)
{
    auto path = m_actions->localPath(address);
    // An address for which localPath gives no path has no picture here.
    if (!path)
        return std::nullopt;
    // These are the same patterns as in handleGet, so a builder theme can only take pictures the
    // service itself would serve.
    static std::regex const catalogueFile(R"(^/catalogue/((?:[A-Za-z0-9_-][A-Za-z0-9._-]*/)*[A-Za-z0-9_-][A-Za-z0-9._-]*\.png)$)");
    static std::regex const upload(R"(^/uploads/([0-9]{1,15})\.png$)");
    std::smatch match;
    if (std::regex_match(*path, match, catalogueFile))
        return platform::files::readFile(m_catalogue / match[1].str());
    if (std::regex_match(*path, match, upload))
        return m_database.blob("SELECT bytes FROM uploads WHERE id = ?", { *numberIn(match[1].str()) });
    return std::nullopt;
}

// A theme saved by the builder is packed when it is asked for, from the
// pictures its data names.
std::optional<std::string> ThemeService::builderArchive(SqlRow const& theme)
{
    std::string folder = DemoCatalogue::themeFolderName(theme.text("name")) + "/";
    platform::PlistDictionary info;
    info.set("Name", theme.text("name"));
    info.set("Author", theme.text("creator_name"));
    info.set("Version", "1.0");
    // Missing or unparsable builder data gives an archive with only the folder and Info.plist.
    auto data = platform::parseJsonObject(theme.text("builder_data")).value_or(Json::object());

    ZipWriter writer;
    writer.addFolder(folder);
    auto addPicture = [&](Json const* section, char const* key, std::string const& name) {
        if (!section)
            return;
        // A picture whose address resolves to nothing is left out without an error.
        if (auto bytes = imageBytes(platform::jsonTextOr(*section, key)))
            writer.addFile(folder + name, *bytes);
    };
    Json const* home = platform::jsonMember(data, "homescreen");
    addPicture(home, "background", "Wallpaper.png");
    addPicture(home, "dock-bg", "Dock.png");
    addPicture(platform::jsonMember(data, "lockscreen"), "background", "LockBackground.png");
    if (home) {
        if (auto const* icons = platform::jsonMember(*home, "icons-bundles"); icons && icons->is_object()) {
            writer.addFolder(folder + "IconBundles/");
            for (auto const& [bundle, icon] : icons->items()) {
                // Bundle names become file names, so only letters, digits, ".", "-" and "_" pass,
                // and a leading "." is refused. Every such entry stays inside IconBundles/.
                bool safeName = !bundle.empty() && bundle.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.-_") == std::string::npos && bundle[0] != '.';
                auto bytes = imageBytes(platform::jsonText(icon).value_or(""));
                if (safeName && bytes)
                    writer.addFile(folder + "IconBundles/" + bundle + "-large.png", *bytes);
            }
        }
    }
    // Info.plist is written last as an XML property list. If it cannot be serialized, the entry is
    // still added, but empty.
    writer.addFile(folder + "Info.plist", platform::serializePropertyList(platform::PlistValue(std::move(info)), platform::PlistFormat::Xml).value_or(""));
    return writer.finish();
}

std::string ThemeService::themePage(std::string const& id)
{
    // Private and deleted themes get no page. The caller's pattern already matched the id, so it
    // always parses.
    auto rows = m_database.query("SELECT t.name, t.description, t.thumb, u.username FROM themes t JOIN users u ON u.id = t.creator_id WHERE t.id = ? AND t.deleted = 0 AND t.public = 1",
        { *numberIn(id) });
    if (rows.empty())
        return {};
    auto const& theme = rows.first();
    // The thumbnail address is made absolute through ApiActions, and every value from the database
    // is escaped.
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + htmlEscape(theme.text("name"))
        + " - Quorvalent</title><link rel=\"stylesheet\" href=\"/site.css\"></head><body><h1>" + htmlEscape(theme.text("name")) + "</h1><p>by "
        + htmlEscape(theme.text("username")) + "</p><img src=\"" + htmlEscape(m_actions->absolute(theme.text("thumb")))
        + "\" alt=\"\"><p>" + htmlEscape(theme.text("description"))
        + "</p><p class=\"footer\"><a href=\"/terms/\">Terms of Service</a></p></body></html>";
}

// The page of the content source the demo themes credit, kept here so that
// the in-app browser shows it without the Internet: a few of the builder's
// preset icons under a line about the set.
std::string ThemeService::openIconSetPage()
{
    std::string icons;
    // Eight of the builder's preset icon thumbnails, which are drawn with the catalogue.
    for (int index = 1; index <= 8; ++index)
        icons += "<img src=\"/catalogue/builder/icons/" + std::to_string(index) + "-thumb.png\" alt=\"\"> ";
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Open Icon Set</title>"
           "<link rel=\"stylesheet\" href=\"/site.css\"></head><body>"
           "<h1>Open Icon Set</h1><p>by pixelsmith</p>"
           "<p>Rounded icons for every application on the home screen. Adapt them in your own themes, "
           "and credit the set where you share them.</p><p>"
        + icons
        + "</p><p class=\"footer\"><a href=\"/\">Quorvalent local theme service</a></p></body></html>";
}

// The web page a demo user's profile links to, kept here as the content
// source's is: the person's name, place and words, and their public themes,
// each linking to its page.
std::string ThemeService::personPage(std::string const& username)
{
    // The username column compares without case, so /people/Alice and /people/alice find the same
    // person.
    auto people = m_database.query("SELECT id, username, fullname, location, bio FROM users WHERE username = ?", { username });
    if (people.empty())
        return {};
    auto const& person = people.first();
    // A person with no full name is shown by username.
    std::string shown = person.text("fullname").empty() ? person.text("username") : person.text("fullname");
    std::string themes;
    auto rows = m_database.query("SELECT id, name FROM themes WHERE creator_id = ? AND deleted = 0 AND public = 1 ORDER BY id", { person.integer("id") });
    // Only public, undeleted themes are listed, in id order. Ids are numbers, so only the names
    // need escaping.
    for (auto const& row : rows.rows)
        themes += "<li><a href=\"/themes/" + row.text("id") + "\">" + htmlEscape(row.text("name")) + "</a></li>";
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + htmlEscape(shown)
        + "</title><link rel=\"stylesheet\" href=\"/site.css\"></head><body><h1>" + htmlEscape(shown) + "</h1><p>" + htmlEscape(person.text("username"))
        + " &middot; " + htmlEscape(person.text("location")) + "</p><p>" + htmlEscape(person.text("bio")) + "</p>"
        + (themes.empty() ? std::string() : "<h2>Themes</h2><ul>" + themes + "</ul>")
        + "<p class=\"footer\"><a href=\"/\">Quorvalent local theme service</a></p></body></html>";
}

// Test controls ---------------------------------------------------------------

void ThemeService::handleTestPost(std::string const& path, std::string const& body, httplib::Response& response)
{
    // An empty body counts as an empty object, so controls whose fields all have defaults can be
    // posted bare.
    auto request = platform::parseJsonObject(body.empty() ? "{}" : body);
    ControlAnswer answer = [&](Json const& value, int status) {
        response.status = status;
        response.set_content(platform::writeJson(value), "application/json");
    };
    if (!request) {
        answer(Json { { "error", "The body must be a JSON object." } }, 400);
        return;
    }
    // A number may be a JSON number or a string that parses whole as one. "12" gives 12, while
    // "12px" and "" give the fallback.
    auto number = [&](char const* key, double fallback) {
        auto const* member = platform::jsonMember(*request, key);
        if (member && member->is_number())
            return member->get<double>();
        if (auto text = platform::jsonText(*request, key)) {
            char* end = nullptr;
            double value = std::strtod(text->c_str(), &end);
            if (end && *end == '\0' && !text->empty())
                return value;
        }
        return fallback;
    };

    if (path == "/test/journal/clear") {
        m_journal.clear();
        answer(Json { { "cleared", true } }, 200);
        return;
    }
    if (path == "/test/fail") {
        static std::map<std::string, FailureMode> const modes {
            { "close", FailureMode::CloseConnection },
            { "500", FailureMode::ServerError },
            { "list", FailureMode::NotAnObject },
            { "html", FailureMode::HtmlPage },
            { "empty", FailureMode::EmptyBody },
            { "cut-after-saving", FailureMode::CutAfterSaving },
            { "hang", FailureMode::Hang },
        };
        // An unknown mode changes nothing.
        std::string mode = platform::jsonTextOr(*request, "mode", "close");
        auto const chosen = modes.find(mode);
        if (chosen == modes.end()) {
            answer(Json { { "error", "mode is \"close\", \"500\", \"list\", \"html\", \"empty\", \"cut-after-saving\" or \"hang\"" } }, 400);
            return;
        }
        std::lock_guard guard(m_lock);
        // count defaults to 1, and a negative count becomes 0. seconds, used only by "hang",
        // defaults to 15 and is clamped to 0 to 60. An empty action fails every request.
        m_failuresLeft = std::max(0, static_cast<int>(number("count", 1)));
        m_failureMode = chosen->second;
        m_hangSeconds = std::clamp(number("seconds", 15), 0.0, 60.0);
        m_failAction = platform::jsonTextOr(*request, "action");
        answer(Json { { "failing", m_failuresLeft }, { "mode", mode } }, 200);
        return;
    }
    if (path == "/test/delay") {
        std::lock_guard guard(m_lock);
        // A delay of 0 to 60 seconds is added before every later request until it is set back to
        // 0.
        m_delaySeconds = std::clamp(number("seconds", 0), 0.0, 60.0);
        answer(Json { { "delay", m_delaySeconds } }, 200);
        return;
    }
    if (path == "/test/pace") {
        std::lock_guard guard(m_lock);
        // The pace is clamped to 0 to 1e9 bytes per second and hold_at to 0 to 1e12; 0 turns
        // either off.
        m_archiveBytesPerSecond = std::clamp(number("bytes_per_second", 0), 0.0, 1e9);
        std::size_t const holdAt = static_cast<std::size_t>(std::clamp(number("hold_at", 0), 0.0, 1e12));
        // Posting the same hold again keeps the held-turn count, so a test can re-post the same
        // values to read how long the download has stood. A new hold starts the count at 0.
        if (holdAt != m_archiveHoldAt)
            m_heldTurns = 0;
        m_archiveHoldAt = holdAt;
        answer(Json { { "bytes_per_second", m_archiveBytesPerSecond }, { "hold_at", m_archiveHoldAt }, { "held_turns", m_heldTurns } }, 200);
        return;
    }
    if (path == "/test/malformed") {
        std::lock_guard guard(m_lock);
        // Each count makes one more opted-in JSON answer come back truncated.
        m_malformedLeft = std::max(0, static_cast<int>(number("count", 1)));
        answer(Json { { "malformed", m_malformedLeft } }, 200);
        return;
    }
    if (path == "/test/flood") {
        std::lock_guard guard(m_lock);
        m_floodsLeft = std::max(0, static_cast<int>(number("count", 1)));
        // items defaults to 1000 and is clamped to 0 to 10 million.
        m_floodItems = static_cast<std::size_t>(std::clamp(number("items", 1000), 0.0, 10'000'000.0));
        answer(Json { { "flooding", m_floodsLeft }, { "items", m_floodItems } }, 200);
        return;
    }
    if (path == "/test/expire") {
        // A token, when given, picks the session; otherwise the user name does.
        std::string who = platform::jsonTextOr(*request, "token", platform::jsonTextOr(*request, "user"));
        std::lock_guard guard(m_lock);
        answer(Json { { "expired", m_actions->expireSessions(who) } }, 200);
        return;
    }
    if (path == "/test/sources") {
        auto theme = numberIn(platform::jsonTextOr(*request, "theme"));
        auto const* sources = platform::jsonMember(*request, "sources");
        // sources must be an array, and contentfrom has a default line. The answer is 404 when
        // setContentSources reports false.
        if (!theme || !sources || !sources->is_array()) {
            answer(Json { { "error", "theme is an id and sources an array" } }, 400);
            return;
        }
        std::lock_guard guard(m_lock);
        bool const set = m_actions->setContentSources(*theme, platform::jsonTextOr(*request, "contentfrom", "Content from others"), *sources);
        answer(Json { { "set", set } }, set ? 200 : 404);
        return;
    }
    if (path == "/test/texts") {
        std::string const user = platform::jsonTextOr(*request, "user");
        auto const* bio = platform::jsonMember(*request, "bio");
        auto const* comment = platform::jsonMember(*request, "comment");
        auto const theme = numberIn(platform::jsonTextOr(*request, "theme"));
        if (!(bio && bio->is_string()) && !(comment && comment->is_string() && theme)) {
            answer(Json { { "error", "a bio, or a comment and a theme id" } }, 400);
            return;
        }
        std::lock_guard guard(m_lock);
        bool set = true;
        // A bio and a comment may be set in one request. The answer is 404 if either fails.
        if (bio && bio->is_string())
            set = m_actions->setBio(user, bio->get<std::string>()) && set;
        if (comment && comment->is_string() && theme)
            set = m_actions->addComment(user, *theme, comment->get<std::string>()) && set;
        answer(Json { { "set", set } }, set ? 200 : 404);
        return;
    }
    if (path == "/test/archive") {
        replaceArchive(*request, answer);
        return;
    }
    if (path == "/test/push") {
        forwardPush(*request, response, answer);
        return;
    }
    answer(Json { { "error", "Unknown test control." } }, 404);
}

// Makes a theme's archive corrupt or dangerous, or puts it right again.
void ThemeService::replaceArchive(Json const& request, ControlAnswer const& answer)
{
    auto themeId = numberIn(platform::jsonTextOr(request, "theme"));
    // mode defaults to "corrupt".
    std::string mode = platform::jsonTextOr(request, "mode", "corrupt");
    if (mode != "corrupt" && mode != "dangerous" && mode != "symlink" && mode != "normal" && mode != "large" && mode != "encrypted") {
        answer(Json { { "error", "mode is corrupt, dangerous, symlink, large, encrypted or normal" } }, 400);
        return;
    }
    auto const megabytes = numberIn(platform::jsonTextOr(request, "megabytes", "5"));
    // megabytes defaults to 5 and is checked only for "large", which takes 1 to 64.
    if (mode == "large" && (!megabytes || *megabytes < 1 || *megabytes > 64)) {
        answer(Json { { "error", "megabytes is 1 to 64" } }, 400);
        return;
    }
    std::lock_guard guard(m_lock);
    // Any theme with that id and a creator will do, including private and deleted ones.
    auto rows = themeId ? m_database.query("SELECT t.name, u.username FROM themes t JOIN users u ON u.id = t.creator_id WHERE t.id = ?", { *themeId }) : SqlResult();
    if (rows.empty()) {
        answer(Json { { "error", "No such theme." } }, 404);
        return;
    }
    // The override is removed first so that `normal` is the theme's real archive. Mode "normal"
    // simply leaves it removed.
    m_archiveOverrides.erase(*themeId);
    auto normal = archiveFor(*themeId).value_or("");
    std::string name = rows.first().text("name");
    std::string folder = DemoCatalogue::themeFolderName(name) + "/";
    if (mode == "normal") {
        answer(Json { { "theme", std::to_string(*themeId) }, { "mode", mode } }, 200);
        return;
    }
    if (mode == "corrupt") {
        // The first half of the real archive: its entries start as usual, but the central
        // directory at the end is missing.
        m_archiveOverrides[*themeId] = normal.substr(0, normal.size() / 2);
    } else if (mode == "symlink") {
        std::string problem;
        // The theme id is the seed for the drawn files.
        auto bytes = DemoCatalogue::zipTheme(static_cast<int>(*themeId), name, rows.first().text("username"), true, &problem);
        if (!bytes) {
            answer(Json { { "error", problem } }, 500);
            return;
        }
        m_archiveOverrides[*themeId] = *bytes;
    } else if (mode == "large") {
        // A theme of real size for timing installs: its files plus pictures
        // that do not compress, stored as they are.
        ZipWriter writer;
        writer.addFolder(folder);
        for (auto const& [file, bytes] : DemoCatalogue::themeFiles(static_cast<int>(*themeId), name, rows.first().text("username")))
            writer.addFile(folder + file, bytes);
        // A 64-bit linear congruential generator seeded from the theme id fills each megabyte with
        // the top byte of each step. The bytes do not compress, yet they are the same on every run
        // for that theme.
        std::uint64_t state = 0x9e3779b97f4a7c15ULL ^ static_cast<std::uint64_t>(*themeId);
        for (std::int64_t part = 0; part < *megabytes; ++part) {
            std::string bytes(1024 * 1024, '\0');
            for (auto& byte : bytes) {
                state = state * 6364136223846793005ULL + 1442695040888963407ULL;
                byte = static_cast<char>(state >> 56);
            }
            writer.addFile(folder + "Wallpapers/Extra" + std::to_string(part) + ".png", std::move(bytes));
        }
        m_archiveOverrides[*themeId] = writer.finish();
    } else if (mode == "encrypted") {
        // The theme's files, one of them behind a password.
        ZipWriter writer;
        writer.addFolder(folder);
        for (auto const& [file, bytes] : DemoCatalogue::themeFiles(static_cast<int>(*themeId), name, rows.first().text("username")))
            writer.addFile(folder + file, bytes);
        // The password-protected entry is added after all of the theme's ordinary files.
        writer.addEncryptedFile(folder + "Secret.plist", "encrypted with a password\n");
        m_archiveOverrides[*themeId] = writer.finish();
    } else {
        // Names no honest tool writes, so they are written byte by byte.
        ZipWriter writer;
        writer.addFolder(folder);
        for (auto const& [file, bytes] : DemoCatalogue::themeFiles(static_cast<int>(*themeId), name, rows.first().text("username")))
            writer.addFile(folder + file, bytes);
        // The theme's real files are joined by one entry with an absolute path, one that climbs
        // out of the theme folder, and a link to a folder outside it.
        writer.addFile("/tmp/quorvalent-absolute-entry.txt", "written through an absolute path\n");
        writer.addFile(folder + "../../quorvalent-parent-entry.txt", "written outside the theme folder\n");
        writer.addSymbolicLink(folder + "Preferences", "/private/var/mobile/Library/Preferences");
        m_archiveOverrides[*themeId] = writer.finish();
    }
    answer(Json { { "theme", std::to_string(*themeId) }, { "mode", mode } }, 200);
}

// Hands a theme to the push host for the handset signed in as the user.
void ThemeService::forwardPush(Json const& request, httplib::Response& response, ControlAnswer const& answer)
{
    // A token, when given, is used as it is; otherwise the user's current session is looked up.
    std::string who = platform::jsonTextOr(request, "token", platform::jsonTextOr(request, "user"));
    Json theme;
    std::optional<std::string> token;
    {
        std::lock_guard guard(m_lock);
        token = m_actions->currentToken(who);
        auto themeId = numberIn(platform::jsonTextOr(request, "theme"));
        // Only undeleted themes are pushed, and a missing or non-numeric id finds nothing.
        auto rows = themeId ? m_database.query("SELECT id, name, thumb FROM themes WHERE id = ? AND deleted = 0", { *themeId }) : SqlResult();
        if (!rows.empty())
            theme = Json { { "id", rows.first().text("id") }, { "title", rows.first().text("name") }, { "thumb", m_actions->absolute(rows.first().text("thumb")) } };
    }
    if (!token || theme.is_null()) {
        answer(Json { { "error", !token ? "No signed-in session for that user." : "No such theme." } }, 404);
        return;
    }
    // apply defaults to "2". The push carries the session token and the theme's id, title and
    // absolute thumbnail address.
    Json push { { "token", *token }, { "apply", platform::jsonTextOr(request, "apply", "2") }, { "theme", theme } };
    // The push host is reached outside the lock, so a slow answer does not hold up other requests.
    httplib::Client client("127.0.0.1", m_options.pushPort);
    // A push host on a loaded machine may be slow to answer; a wrong port
    // still fails at once.
    client.set_connection_timeout(30);
    client.set_read_timeout(30);
    auto result = client.Post("/control/push", platform::writeJson(push), "application/json");
    if (!result) {
        answer(Json { { "error", "The push host does not answer on port " + std::to_string(m_options.pushPort) + "." } }, 502);
        return;
    }
    // The push host's status and body are passed back as they are.
    response.status = result->status;
    response.set_content(result->body, "application/json");
}

}
