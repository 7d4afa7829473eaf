/*
 * Answers the theme service's form-posted API. perform reads the "action" field and handles login
 * and register itself. Every other action goes to a handler in m_actions, which the constructor
 * fills once, but only after the form's "t" token matches a session that has not expired. Handlers
 * read and write m_database through bound SQL parameters and answer with Json: failures use
 * {"error", "error_code"}, and yes or no is written as the text "1" or "2". Pictures and pages are
 * stored as paths starting with "/"; absolute adds m_baseAddress only when answering, and
 * localPath strips it before storing. The other helpers, such as setBio and expireSessions, take a
 * user by id or username and check no session.
 */
#include "ApiActions.h"

#include "DemoCatalogue.h"
#include "RequestSignature.h"
#include "ServiceStore.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/UTF8.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>

namespace theme_service {

using platform::Json;

namespace {

// Sent with code "102" by perform, login and performSync whenever the token matches no unexpired
// session.
constexpr char const* kSessionExpired = "Your session has expired. Please sign in again.";

// Seconds since the Unix epoch from the system clock. It fills every created and posted column,
// and postedText compares against it.
std::int64_t now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string text(std::int64_t number)
{
    return std::to_string(number);
}

// True gives "1" and false gives "2". The same pair is read back from forms such as
// privateAccount, likes and status.
std::string yesNo(bool flag)
{
    return flag ? "1" : "2";
}

// Accepts only 1 to 15 ASCII digits, with no sign or spaces. Fifteen digits stay below the int64
// limit, so strtoll cannot overflow. For example, "007" gives 7, while "", "-3" and "12a" give
// nullopt.
std::optional<std::int64_t> parseId(std::string const& text)
{
    if (text.empty() || text.size() > 15 || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    return std::strtoll(text.c_str(), nullptr, 10);
}

// Requires 3 to 20 characters, each a letter, a digit, '_', '-' or '.'. A name made only of digits
// passes here, but userId then reads such a name as an id.
bool validUsername(std::string const& name)
{
    if (name.size() < 3 || name.size() > 20)
        return false;
    return std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-' || c == '.'; });
}

// How long ago, as the comment lists word it.
std::string postedText(std::int64_t posted)
{
    // Clamps negative ages to 0, so a time in the future reads "just now". For example, 7200
    // seconds gives "2 hours ago" and 60 gives "1 minute ago". From 30 days on, the answer is a
    // calendar date.
    std::int64_t age = std::max<std::int64_t>(0, now() - posted);
    auto unit = [](std::int64_t count, char const* name) {
        return std::to_string(count) + " " + name + (count == 1 ? "" : "s") + " ago";
    };
    if (age < 60)
        return "just now";
    if (age < 3600)
        return unit(age / 60, "minute");
    if (age < 86400)
        return unit(age / 3600, "hour");
    if (age < 86400 * 30)
        return unit(age / 86400, "day");
    // Uses gmtime_r, so the date is in UTC. tm_year counts from 1900, which is why 1900 is added
    // back below.
    std::time_t time = static_cast<std::time_t>(posted);
    std::tm parts {};
    gmtime_r(&time, &parts);
    // Short and unpadded ("Mar 5, 2013"): the app shows it in a narrow label.
    char month[8];
    std::strftime(month, sizeof month, "%b", &parts);
    return std::string(month) + " " + std::to_string(parts.tm_mday) + ", " + std::to_string(parts.tm_year + 1900);
}

// Wraps the search in '%' so it matches anywhere in the text, and escapes '%', '_' and the
// backslash to match the ESCAPE '\' clause in charts.search. For example, "50%_off" becomes
// "%50\%\_off%". An empty search gives "%%", which matches every row.
std::string likePattern(std::string const& search)
{
    std::string pattern = "%";
    for (char character : search) {
        if (character == '%' || character == '_' || character == '\\')
            pattern += '\\';
        pattern += character;
    }
    return pattern + "%";
}

// Checks only the first bytes: the 8-byte PNG file signature or the JPEG start-of-image marker.
// The rest of the file is never examined.
bool looksLikeImage(std::string const& bytes)
{
    static std::string const png("\x89PNG\r\n\x1a\n", 8);
    return bytes.starts_with(png) || bytes.starts_with("\xff\xd8\xff");
}

// Copies `edits` into `target`, member by member, keeping what it does not name.
void mergeInto(Json& target, Json const& edits)
{
    // When either side is not an object, the edits replace the target whole, so arrays are
    // replaced rather than merged. For example, target {"a":{"x":1,"y":2}} merged with edits
    // {"a":{"y":3},"b":4} gives {"a":{"x":1,"y":3},"b":4}. A null in the edits stores null; it
    // does not remove the key.
    if (!target.is_object() || !edits.is_object()) {
        target = edits;
        return;
    }
    for (auto const& [key, value] : edits.items()) {
        if (value.is_object() && target.contains(key) && target[key].is_object())
            mergeInto(target[key], value);
        else
            target[key] = value;
    }
}

// Theme documents hold only texts, lists of texts and dictionaries of those.
bool isThemeDocument(Json const& value, int depth = 0)
{
    // The depth limit of 8 bounds the recursion. The top level must be an object, because a bare
    // string or array at depth 0 is refused. Numbers, booleans and null are refused at any depth,
    // while an empty object is accepted.
    if (depth > 8)
        return false;
    if (value.is_string())
        return depth > 0;
    if (value.is_array())
        return depth > 0 && std::all_of(value.begin(), value.end(), [](Json const& item) { return item.is_string(); });
    if (!value.is_object())
        return false;
    for (auto const& member : value) {
        if (!isThemeDocument(member, depth + 1))
            return false;
    }
    return true;
}

// Holds columns plus FROM and JOINs, and its only placeholder, in ilike, takes the viewer's id.
// Every query that uses it must therefore bind the viewer before its WHERE parameters. Likes and
// comments are counted per theme by subqueries. The category is a LEFT JOIN, so a theme without
// one is still listed, while the inner join on users leaves out themes whose creator row is
// missing.
constexpr char const* kThemeColumns = R"SQL(
    t.id, t.name, t.description, t.created, t.downloads, t.views, t.device, t.thumb, t.screenshots,
    t.contentfrom, t.contentsources, t.creator_id, t.public, t.catalogue, t.builder_data,
    c.name AS category, u.username AS creator_name, u.icon AS creator_icon,
    (SELECT COUNT(*) FROM likes l WHERE l.theme_id = t.id) AS likes,
    (SELECT COUNT(*) FROM comments m WHERE m.theme_id = t.id) AS comments,
    EXISTS (SELECT 1 FROM likes l WHERE l.theme_id = t.id AND l.user_id = ?) AS ilike
    FROM themes t JOIN users u ON u.id = t.creator_id LEFT JOIN categories c ON c.id = t.category_id
)SQL";

}

ApiActions::ApiActions(Database& database, std::string baseAddress)
    : m_database(database)
    , m_baseAddress(std::move(baseAddress))
{
    // Fills the action table here, so it is complete before any call to perform.
    addActions();
}

Json ApiActions::error(std::string message, std::string code)
{
    // The shape every failure takes. The code is a text: "101" for bad login, "102" for an expired
    // session, "103" for something not found, "104" for bad input and "105" for not being the
    // owner.
    return Json { { "error", std::move(message) }, { "error_code", std::move(code) } };
}

std::string ApiActions::absolute(std::string const& path) const
{
    // Prefixes only texts that start with "/"; full addresses and empty texts come back unchanged.
    // For example, "/uploads/5.png" becomes the base address followed by "/uploads/5.png".
    if (path.starts_with("/"))
        return m_baseAddress + path;
    return path;
}

std::optional<std::string> ApiActions::localPath(std::string const& address) const
{
    // Requires the base address followed by "/", so another host whose name merely starts with the
    // same text is not taken. The result keeps its leading "/", which makes this the inverse of
    // absolute.
    if (address.starts_with(m_baseAddress + "/"))
        return address.substr(m_baseAddress.size());
    return std::nullopt;
}

std::optional<ApiActions::Session> ApiActions::session(PostedForm const& form)
{
    auto token = form.value("t");
    // Rejects a missing or empty "t" before touching the database.
    if (!token || token->empty())
        return std::nullopt;
    auto rows = m_database.query("SELECT user_id FROM sessions WHERE token = ? AND expired = 0", { *token });
    if (rows.empty())
        return std::nullopt;
    return Session { *token, rows.first().integer("user_id") };
}

ApiActions::Paging ApiActions::paging(PostedForm const& form)
{
    Paging paging;
    // Each field keeps the Paging default when it is missing, not digits, or 0. "start" is a page
    // number counting from 1, not a row offset, and is capped at 100000; "max" is capped at 100,
    // so max=500 gives 100.
    if (auto page = parseId(form.valueOr("start")); page && *page >= 1)
        paging.page = std::min<std::int64_t>(*page, 100000);
    if (auto size = parseId(form.valueOr("max")); size && *size >= 1)
        paging.size = std::min<std::int64_t>(*size, 100);
    return paging;
}

Json ApiActions::pageOf(Json items, Paging paging, std::int64_t total, char const* itemsKey)
{
    // "more" compares the rows covered so far with the total. With page 2, size 20 and total 45,
    // 40 < 45 gives "1"; page 3 covers 60, which gives "2".
    return Json { { itemsKey, std::move(items) }, { "page", text(paging.page) },
        { "more", yesNo(paging.page * paging.size < total) } };
}

std::optional<std::string> ApiActions::currentToken(std::string const& userOrToken)
{
    // First tries the argument as a live token; only if that fails is it taken as a user id or
    // username.
    auto live = m_database.query("SELECT token FROM sessions WHERE token = ? AND expired = 0", { userOrToken });
    if (!live.empty())
        return live.first().text("token");
    auto user = userId(userOrToken);
    if (!user)
        return std::nullopt;
    // Picks the newest live session by created time, with rowid breaking ties between sessions
    // created in the same second.
    auto newest = m_database.query("SELECT token FROM sessions WHERE user_id = ? AND expired = 0 ORDER BY created DESC, rowid DESC LIMIT 1", { *user });
    if (newest.empty())
        return std::nullopt;
    return newest.first().text("token");
}

int ApiActions::expireSessions(std::string const& userOrToken)
{
    // Treats the argument both as a token and as a user, expiring whatever matches each. changes()
    // counts only the last statement, so it is read right after each UPDATE and the two counts are
    // added.
    m_database.execute("UPDATE sessions SET expired = 1 WHERE token = ? AND expired = 0", { userOrToken });
    int count = static_cast<int>(m_database.changes());
    if (auto user = userId(userOrToken)) {
        m_database.execute("UPDATE sessions SET expired = 1 WHERE user_id = ? AND expired = 0", { *user });
        count += static_cast<int>(m_database.changes());
    }
    return count;
}

bool ApiActions::setContentSources(std::int64_t theme, std::string const& contentFrom, platform::Json const& sources)
{
    m_database.execute("UPDATE themes SET contentfrom = ?, contentsources = ? WHERE id = ?", { contentFrom, sources.dump(), theme });
    // Returns false when no theme has that id. The sources are stored as JSON text, and
    // themeRecord parses them back.
    return m_database.changes() == 1;
}

bool ApiActions::setBio(std::string const& user, std::string const& bio)
{
    auto id = userId(user);
    if (!id)
        return false;
    // Returns true once the user exists, even if the bio did not change. No length limit is
    // applied here, unlike the 500 UTF-16 units in my.profile.edit.
    m_database.execute("UPDATE users SET bio = ? WHERE id = ?", { bio, *id });
    return true;
}

bool ApiActions::addComment(std::string const& user, std::int64_t theme, std::string const& comment)
{
    auto id = userId(user);
    // Checks only that the theme row exists; that check does not look at deleted themes
    // differently. The comment is posted to the theme, not to a profile.
    if (!id || m_database.query("SELECT id FROM themes WHERE id = ?", { theme }).empty())
        return false;
    m_database.execute("INSERT INTO comments (theme_id, user_id, post, posted) VALUES (?, ?, ?, ?)", { theme, *id, comment, now() });
    return true;
}

platform::Json ApiActions::applicationLists(std::string const& user)
{
    Json lists = Json::array();
    auto id = userId(user);
    if (!id)
        return lists;
    // Lists entries in insertion order and mixes both sources, 'sync' from performSync and
    // 'appsync' from builder.appsync. An unknown user gets an empty array.
    auto rows = m_database.query("SELECT source, content FROM app_lists WHERE user_id = ? ORDER BY id", { *id });
    for (auto const& row : rows.rows)
        lists.push_back({ { "source", row.text("source") }, { "content", row.text("content") } });
    return lists;
}

std::optional<std::int64_t> ApiActions::userId(std::string const& idOrName)
{
    if (idOrName.empty())
        return std::nullopt;
    // A text of 1 to 15 digits is looked up only as an id, never as a username. Any other
    // non-empty text is looked up only as a username.
    auto rows = parseId(idOrName)
        ? m_database.query("SELECT id FROM users WHERE id = ?", { *parseId(idOrName) })
        : m_database.query("SELECT id FROM users WHERE username = ?", { idOrName });
    if (rows.empty())
        return std::nullopt;
    return rows.first().integer("id");
}

Json ApiActions::perform(PostedForm const& form)
{
    std::string action = form.valueOr("action");
    // Login and register need no session, so they are handled before the table. An unknown action
    // is reported as "104" before the session is checked.
    if (action == "login")
        return login(form);
    if (action == "register")
        return signUp(form);
    auto handler = m_actions.find(action);
    if (handler == m_actions.end())
        return error("Unknown action.", "104");
    auto current = session(form);
    if (!current)
        return error(kSessionExpired, "102");
    return handler->second(form, *current);
}

// Account -------------------------------------------------------------------

Json ApiActions::loginAnswer(std::int64_t userId, std::string const& token)
{
    // A session whose user row has gone gets the bad-login error. The syncapps column holds 1 or
    // 2, written by performSync, and only 1 reads as yes.
    auto rows = m_database.query("SELECT username, icon, syncapps, syncapps_asked FROM users WHERE id = ?", { userId });
    if (rows.empty())
        return error("Incorrect username or password.", "101");
    auto const& user = rows.first();
    return Json { { "success", token }, { "userID", text(userId) }, { "username", user.text("username") },
        { "usericon", absolute(user.text("icon")) }, { "syncapps", yesNo(user.integer("syncapps") == 1) },
        { "syncapps_asked", yesNo(user.integer("syncapps_asked") == 1) } };
}

Json ApiActions::login(PostedForm const& form)
{
    // Two paths: with a "t" field the saved session is resumed, otherwise "u" and "p" are checked
    // as username and password.
    std::string name = form.valueOr("u");
    if (auto token = form.value("t")) {
        // A saved session: the user id and the token it was given.
        auto rows = m_database.query("SELECT user_id FROM sessions WHERE token = ? AND expired = 0", { *token });
        // Here "u" must be the user's id as decimal text, such as "42", not the username; any
        // mismatch counts as an expired session.
        if (rows.empty() || text(rows.first().integer("user_id")) != name)
            return error(kSessionExpired, "102");
        // Refreshes the device fields on the existing session; fields missing from the form are
        // stored as empty.
        m_database.execute("UPDATE sessions SET device_identifier = ?, device_model = ?, device_name = ?, device_version = ? WHERE token = ?",
            { form.valueOr("dev_identifier"), form.valueOr("dev_model"), form.valueOr("dev_name"), form.valueOr("dev_version"), *token });
        return loginAnswer(rows.first().integer("user_id"), *token);
    }
    auto rows = m_database.query("SELECT id, salt, password FROM users WHERE username = ?", { name });
    if (rows.empty() || name.empty())
        return error("Incorrect username or password.", "101");
    auto const& user = rows.first();
    std::string expected = user.text("password");
    // The stored hash is compared with one recomputed from the user's own salt and the posted "p".
    if (ServiceStore::passwordHash(user.text("salt"), form.valueOr("p")) != expected)
        return error("Incorrect username or password.", "101");
    // Each successful password login starts a new session, and older sessions stay live.
    std::string token = ServiceStore::newToken();
    m_database.execute("INSERT INTO sessions (token, user_id, created, device_identifier, device_model, device_name, device_version) VALUES (?, ?, ?, ?, ?, ?, ?)",
        { token, user.integer("id"), now(), form.valueOr("dev_identifier"), form.valueOr("dev_model"), form.valueOr("dev_name"), form.valueOr("dev_version") });
    return loginAnswer(user.integer("id"), token);
}

Json ApiActions::signUp(PostedForm const& form)
{
    std::string name = form.valueOr("u");
    std::string password = form.valueOr("p");
    std::string email = form.valueOr("email");
    // Checks run in order: username rules, password length in bytes, email shape, a taken name,
    // then a taken email. Only the first failure is reported.
    if (!validUsername(name))
        return error("Usernames must be 3 to 20 letters, digits, dots, hyphens or underscores.", "104");
    if (password.size() < 4)
        return error("Your password must be at least 4 characters long.", "104");
    auto at = email.find('@');
    if (at == std::string::npos || at == 0 || email.find('.', at) == std::string::npos)
        return error("Please enter a valid email address.", "104");
    if (!m_database.query("SELECT id FROM users WHERE username = ?", { name }).empty())
        return error("That username is already taken.", "104");
    // The email check ignores case, while the username check above uses a plain '='.
    if (!m_database.query("SELECT id FROM users WHERE email = ? COLLATE NOCASE", { email }).empty())
        return error("An account with that email address already exists.", "104");
    std::string salt = ServiceStore::newSalt();
    // The new account gets a stored default icon path and no session, so the app must still call
    // login.
    m_database.execute("INSERT INTO users (username, salt, password, email, icon, created) VALUES (?, ?, ?, ?, ?, ?)",
        { name, salt, ServiceStore::passwordHash(salt, password), email, std::string("/catalogue/avatars/new.png"), now() });
    return Json { { "success", "Your account has been created. Welcome to Quorvalent!" } };
}

// Records -------------------------------------------------------------------

Json ApiActions::userSummary(std::int64_t userId)
{
    // An unknown id gives an empty object rather than an error.
    auto rows = m_database.query("SELECT id, username, icon FROM users WHERE id = ?", { userId });
    if (rows.empty())
        return Json::object();
    return Json { { "id", text(userId) }, { "username", rows.first().text("username") }, { "icon", absolute(rows.first().text("icon")) } };
}

Json ApiActions::themeRecord(SqlRow const& row) const
{
    Json screenshots = Json::array();
    // Keeps only string entries of the stored screenshots array. An unreadable value, or one that
    // is not an array, gives an empty list.
    if (auto list = platform::parseJson(row.text("screenshots")); list && list->is_array()) {
        for (auto const& path : *list) {
            if (path.is_string())
                screenshots.push_back(absolute(path.get<std::string>()));
        }
    }
    Json record {
        { "id", row.text("id") },
        { "name", row.text("name") },
        { "thumb", absolute(row.text("thumb")) },
        { "description", row.text("description") },
        { "category", row.text("category") },
        { "created", row.text("created") },
        { "creator", Json { { "id", row.text("creator_id") }, { "username", row.text("creator_name") }, { "icon", absolute(row.text("creator_icon")) } } },
        { "likes", row.text("likes") },
        { "ilike", yesNo(row.integer("ilike") == 1) },
        { "downloads", row.text("downloads") },
        { "views", row.text("views") },
        { "comments", row.text("comments") },
        { "screenshots", screenshots },
        { "device", row.text("device") },
    };
    // The content fields appear only when contentfrom is not null. Unreadable sources become an
    // empty array.
    if (!row.isNull("contentfrom")) {
        record["contentfrom"] = row.text("contentfrom");
        auto sources = platform::parseJson(row.text("contentsources"));
        record["contentsources"] = sources && sources->is_array() ? *sources : Json::array();
        // A source page this service keeps is named by its path.
        for (auto& source : record["contentsources"]) {
            if (auto const* url = source.is_object() ? platform::jsonMember(source, "url") : nullptr; url && url->is_string())
                source["url"] = absolute(url->get<std::string>());
        }
    }
    return record;
}

Json ApiActions::themePage(std::string const& where, std::vector<SqlValue> parameters, std::string const& order,
    Paging paging, std::int64_t viewer)
{
    // `where` is pasted into the SQL text, so callers pass fixed fragments and give every value
    // through `parameters`. The count query has no ilike column and therefore no viewer parameter.
    auto counted = m_database.query("SELECT COUNT(*) AS count FROM themes t WHERE t.deleted = 0 AND " + where, parameters);
    std::int64_t total = counted.empty() ? 0 : counted.first().integer("count");

    // Binding order follows the placeholders: the viewer for ilike, then `where`'s values, then
    // LIMIT and OFFSET. For example, page 3 of size 20 gives an offset of 40.
    std::vector<SqlValue> listParameters { viewer };
    listParameters.insert(listParameters.end(), parameters.begin(), parameters.end());
    listParameters.push_back(paging.size);
    listParameters.push_back((paging.page - 1) * paging.size);
    auto rows = m_database.query(std::string("SELECT ") + kThemeColumns + " WHERE t.deleted = 0 AND " + where
            + " ORDER BY " + order + " LIMIT ? OFFSET ?",
        listParameters);
    Json themes = Json::array();
    for (auto const& row : rows.rows)
        themes.push_back(themeRecord(row));
    return pageOf(std::move(themes), paging, total, "themes");
}

std::optional<SqlRow> ApiActions::liveTheme(std::string const& id, std::int64_t viewer)
{
    auto themeId = parseId(id);
    if (!themeId)
        return std::nullopt;
    // Excludes deleted themes but not private ones, so callers check the public flag themselves.
    // The viewer only decides ilike.
    auto rows = m_database.query(std::string("SELECT ") + kThemeColumns + " WHERE t.deleted = 0 AND t.id = ?", { viewer, *themeId });
    if (rows.empty())
        return std::nullopt;
    return rows.first();
}

Json ApiActions::userRecord(std::int64_t userId, std::int64_t viewer)
{
    // The viewer is bound twice. It lets created_count include private themes only when viewers
    // look at themselves, and it sets ifollow.
    auto rows = m_database.query(R"SQL(
        SELECT u.*,
            (SELECT COUNT(*) FROM follows f WHERE f.followed_id = u.id) AS followers,
            (SELECT COUNT(*) FROM follows f WHERE f.follower_id = u.id) AS following,
            (SELECT COUNT(*) FROM themes t WHERE t.creator_id = u.id AND t.deleted = 0 AND (t.public = 1 OR u.id = ?)) AS created_count,
            (SELECT COUNT(*) FROM comments m WHERE m.profile_id = u.id) AS comment_count,
            EXISTS (SELECT 1 FROM follows f WHERE f.followed_id = u.id AND f.follower_id = ?) AS ifollow
        FROM users u WHERE u.id = ?)SQL",
        { viewer, viewer, userId });
    if (rows.empty())
        return error("That user does not exist.", "103");
    auto const& user = rows.first();
    return Json {
        { "id", text(userId) },
        { "username", user.text("username") },
        { "icon", absolute(user.text("icon")) },
        { "location", user.text("location") },
        { "bio", user.text("bio") },
        // A page of this service is kept as its path (see the profile's
        // edit) and answered at the service's address of the moment.
        { "website", absolute(user.text("website")) },
        { "followers", user.text("followers") },
        { "following", user.text("following") },
        { "created", user.text("created_count") },
        { "comments", user.text("comment_count") },
        { "ifollow", yesNo(user.integer("ifollow") == 1) },
        { "fullname", user.text("fullname") },
        { "privateAccount", yesNo(user.integer("private") == 1) },
    };
}

// Lists newest first, with id breaking ties. likes and replies are always "0" here.
Json ApiActions::commentPage(std::string const& column, std::int64_t owner, Paging paging)
{
    // `column` is one of two names chosen in code, never outside input.
    auto counted = m_database.query("SELECT COUNT(*) AS count FROM comments WHERE " + column + " = ?", { owner });
    auto rows = m_database.query("SELECT m.id, m.user_id, m.post, m.posted, u.username, u.icon FROM comments m JOIN users u ON u.id = m.user_id WHERE m."
            + column + " = ? ORDER BY m.posted DESC, m.id DESC LIMIT ? OFFSET ?",
        { owner, paging.size, (paging.page - 1) * paging.size });
    Json list = Json::array();
    for (auto const& row : rows.rows) {
        list.push_back(Json { { "id", row.text("id") }, { "user", row.text("user_id") }, { "username", row.text("username") },
            { "user_icon", absolute(row.text("icon")) }, { "posted", postedText(row.integer("posted")) },
            { "post", row.text("post") }, { "likes", "0" }, { "replies", "0" } });
    }
    return Json { { "result", pageOf(std::move(list), paging, counted.empty() ? 0 : counted.first().integer("count"), "list") } };
}

Json ApiActions::postComment(std::string const& column, std::int64_t owner, PostedForm const& form, Session const& session)
{
    std::string comment = form.valueOr("comment");
    // An empty comment counts as blank, as does one made only of whitespace.
    bool blank = std::all_of(comment.begin(), comment.end(), [](unsigned char c) { return std::isspace(c); });
    if (blank)
        return error("Please enter a comment.", "104");
    // The limit counts bytes, not UTF-16 units as the profile fields do.
    if (comment.size() > 2000)
        return error("Comments can be at most 2000 characters long.", "104");
    // `column` is pasted in as in commentPage. The answer carries the new comment's id.
    m_database.execute("INSERT INTO comments (" + column + ", user_id, post, posted) VALUES (?, ?, ?, ?)",
        { owner, session.userId, comment, now() });
    return Json { { "success", text(m_database.lastInsertId()) } };
}

Json ApiActions::userThemes(std::int64_t userId, std::string const& list, Paging paging, std::int64_t viewer)
{
    Json answer = Json::object();
    // "both" fills both keys, each with the same paging.
    if (list == "both" || list == "created") {
        answer["created"] = themePage("t.creator_id = ? AND (t.public = 1 OR t.creator_id = ?)", { userId, viewer },
            "t.created DESC, t.id DESC", paging, viewer);
    }
    if (list == "both" || list == "liked") {
        // Liked themes are limited to public ones, even when viewers look at their own likes.
        answer["liked"] = themePage("t.public = 1 AND t.id IN (SELECT theme_id FROM likes WHERE user_id = ?)", { userId },
            "t.created DESC, t.id DESC", paging, viewer);
    }
    // Neither key was filled, so the list name was unknown.
    if (answer.empty())
        return error("Unknown theme list.", "104");
    return answer;
}

Json ApiActions::imageItem(std::string const& image, std::string const& thumb, std::optional<std::int64_t> id) const
{
    Json item = Json::object();
    // The id is set only when given; catalogue presets and uploads pass one.
    if (id)
        item["id"] = text(*id);
    item["thumb"] = absolute(thumb);
    item["image"] = absolute(image);
    return item;
}

// The builder's data for a theme: what it saved, or for a catalogue theme the
// pictures its archive holds.
Json ApiActions::builderData(SqlRow const& theme)
{
    Json data = Json::object();
    if (auto saved = platform::parseJsonObject(theme.text("builder_data")))
        data = *saved;
    // Only a catalogue theme with nothing saved gets this fixed set of four icons built from its
    // archive folder. It returns early without the meta removal below.
    if (theme.integer("catalogue") == 1 && data.empty()) {
        std::string folder = "/catalogue/themes/" + theme.text("id") + "/files/";
        data["homescreen"] = Json { { "background", absolute(folder + "Wallpaper.png") }, { "icons-bundles", Json::object() } };
        data["lockscreen"] = Json { { "background", absolute(folder + "LockBackground.png") } };
        static char const* const kBundles[][2] = {
            { "com.apple.mobilesafari", "Safari" },
            { "com.apple.MobileSMS", "Messages" },
            { "com.apple.mobilemail", "Mail" },
            { "com.apple.mobilephone", "Phone" },
        };
        Json info = Json::array();
        for (auto const& bundle : kBundles) {
            std::string icon = absolute(folder + "IconBundles/" + bundle[0] + "-large.png");
            data["homescreen"]["icons-bundles"][bundle[0]] = icon;
            info.push_back(Json { { "bundleID", bundle[0] }, { "icon", icon }, { "title", bundle[1] } });
        }
        data["device"] = Json { { "bundles-info", info } };
        return data;
    }
    // Saved data: list the applications it has icons for, for the builder's grid.
    Json info = Json::array();
    // Builds one entry per bundle under homescreen.icons-bundles. The title comes from
    // device.app-bundles.<bundle>.displayName, otherwise the bundle id itself.
    if (auto const* home = platform::jsonMember(data, "homescreen")) {
        if (auto const* icons = platform::jsonMember(*home, "icons-bundles"); icons && icons->is_object()) {
            for (auto const& [bundle, icon] : icons->items()) {
                std::string title = bundle;
                if (auto const* device = platform::jsonMember(data, "device")) {
                    if (auto const* apps = platform::jsonMember(*device, "app-bundles")) {
                        if (auto const* app = platform::jsonMember(*apps, bundle))
                            title = platform::jsonTextOr(*app, "displayName", bundle);
                    }
                }
                info.push_back(Json { { "bundleID", bundle }, { "icon", platform::jsonText(icon).value_or("") }, { "title", title } });
            }
        }
    }
    // A missing or non-object device is replaced, so the caller can rely on data["device"] being
    // an object.
    if (!data.contains("device") || !data["device"].is_object())
        data["device"] = Json::object();
    data["device"]["bundles-info"] = info;
    // Meta belongs to the save request only and is never kept in the builder data.
    data.erase("meta");
    return data;
}

std::optional<std::int64_t> ApiActions::storeUpload(std::int64_t userId, std::string const& kind, FormField const& file, std::string* problem)
{
    // The file signature is checked first, then the size. 5 × 1024 × 1024 is 5242880 bytes.
    if (file.value.empty() || !looksLikeImage(file.value)) {
        *problem = "The uploaded file is not a PNG or JPEG image.";
        return std::nullopt;
    }
    if (file.value.size() > 5 * 1024 * 1024) {
        *problem = "Images can be at most 5 MB.";
        return std::nullopt;
    }
    // The content type is chosen from the first bytes alone; anything that passed the check and is
    // not PNG is taken as JPEG.
    std::string type = file.value.starts_with("\x89PNG") ? "image/png" : "image/jpeg";
    m_database.execute("INSERT INTO uploads (user_id, kind, content_type, bytes, created) VALUES (?, ?, ?, ?, ?)",
        { userId, kind, type, SqlBlob { file.value }, now() });
    return m_database.lastInsertId();
}

// Sync ----------------------------------------------------------------------

Json ApiActions::performSync(PostedForm const& form)
{
    // Not in the action table, so it checks the session itself.
    auto current = session(form);
    if (!current)
        return error(kSessionExpired, "102");
    // First mode: a "y" or "n" answer sets syncapps to 1 or 2 and marks the question as asked.
    if (auto answer = form.value("on")) {
        if (*answer != "y" && *answer != "n")
            return error("Unknown answer.", "104");
        m_database.execute("UPDATE users SET syncapps = ?, syncapps_asked = 1 WHERE id = ?",
            { std::int64_t(*answer == "y" ? 1 : 2), current->userId });
        return Json { { "success", "1" } };
    }
    auto const* list = form.file("list");
    if (!list)
        return error("The application list is missing.", "104");
    // Second mode: the uploaded "list" file must match the "h" field, compared as text with
    // MD5Encode of its bytes.
    if (platform::MD5Encode(list->value) != form.valueOr("h"))
        return error("The application list does not match its hash.", "104");
    // The app writes {"apps": [records]}; anything else would leave the web
    // site nothing to build from.
    auto document = platform::parseJsonObject(list->value);
    auto const* apps = document ? platform::jsonMember(*document, "apps") : nullptr;
    if (!apps || !apps->is_array())
        return error("The application list is not readable.", "104");
    // The list is stored raw, exactly as uploaded, after the checks pass.
    m_database.execute("INSERT INTO app_lists (user_id, source, content, created) VALUES (?, 'sync', ?, ?)",
        { current->userId, list->value, now() });
    return Json { { "success", "1" } };
}

// The action table ------------------------------------------------------------

void ApiActions::addActions()
{
    // The four groups set different action names, so their order does not matter.
    addAccountActions();
    addStoreActions();
    addProfileActions();
    addBuilderActions();
}

void ApiActions::addAccountActions()
{
    m_actions["logout"] = [this](PostedForm const&, Session const& session) {
        // Besides expiring the token, this clears the connected flag; later requests with this
        // token get "102".
        m_database.execute("UPDATE sessions SET expired = 1, connected = 0 WHERE token = ?", { session.token });
        return Json { { "success", "1" } };
    };
    m_actions["updateDeviceStatus"] = [this](PostedForm const& form, Session const& session) {
        std::string status = form.valueOr("status");
        if (status != "1" && status != "2")
            return error("Unknown status.", "104");
        // Status "1" stores connected = 1, and "2" stores 0.
        m_database.execute("UPDATE sessions SET connected = ? WHERE token = ?", { std::int64_t(status == "1" ? 1 : 0), session.token });
        return Json { { "success", "1" } };
    };
}

void ApiActions::addStoreActions()
{
    // Captured by value into the theme handlers that need the shared not-found error.
    auto notFound = [] { return error("That theme does not exist.", "103"); };

    m_actions["charts.categories"] = [this](PostedForm const&, Session const&) {
        Json list = Json::array();
        // Each category counts only public themes that are not deleted; a category with none still
        // appears, with a count of 0.
        auto rows = m_database.query("SELECT c.id, c.name, (SELECT COUNT(*) FROM themes t WHERE t.category_id = c.id AND t.deleted = 0 AND t.public = 1) AS count FROM categories c ORDER BY c.id");
        for (auto const& row : rows.rows)
            list.push_back(Json { { "id", row.text("id") }, { "name", row.text("name") }, { "count", row.text("count") } });
        return Json { { "result", list } };
    };
    m_actions["charts.featured"] = [this](PostedForm const& form, Session const& session) {
        Paging page = paging(form);
        // Featured themes are ordered by their featured rank, lowest first.
        Json answer { { "result", themePage("t.public = 1 AND t.featured > 0", {}, "t.featured ASC, t.id ASC", page, session.userId) } };
        // Adverts are added on the first page only: up to two featured catalogue themes, each with
        // a picture path built from its id.
        if (page.page == 1) {
            Json adverts = Json::array();
            auto rows = m_database.query("SELECT id, name FROM themes WHERE deleted = 0 AND public = 1 AND featured > 0 AND catalogue = 1 ORDER BY featured LIMIT 2");
            for (auto const& row : rows.rows)
                adverts.push_back(Json { { "id", row.text("id") }, { "name", row.text("name") }, { "thumb", absolute("/catalogue/adverts/" + row.text("id") + ".png") } });
            answer["adverts"] = adverts;
        }
        return answer;
    };
    m_actions["charts.popular"] = [this](PostedForm const& form, Session const& session) {
        return Json { { "result", themePage("t.public = 1", {}, "t.downloads DESC, t.id ASC", paging(form), session.userId) } };
    };
    m_actions["charts.category"] = [this](PostedForm const& form, Session const& session) {
        auto category = parseId(form.valueOr("category"));
        if (!category || m_database.query("SELECT id FROM categories WHERE id = ?", { *category }).empty())
            return error("That category does not exist.", "103");
        return Json { { "result", themePage("t.public = 1 AND t.category_id = ?", { *category }, "t.created DESC, t.id DESC", paging(form), session.userId) } };
    };
    m_actions["charts.search"] = [this](PostedForm const& form, Session const& session) {
        std::string search = form.valueOr("search");
        std::string pattern = likePattern(search);
        // The same pattern is bound twice, once for the name and once for the description.
        return Json { { "result", themePage("t.public = 1 AND (t.name LIKE ? ESCAPE '\\' OR t.description LIKE ? ESCAPE '\\')", { pattern, pattern }, "t.downloads DESC, t.id ASC", paging(form), session.userId) } };
    };

    // My themes and a user's themes.
    m_actions["my.themes"] = [this](PostedForm const& form, Session const& session) {
        return userThemes(session.userId, form.valueOr("list", "both"), paging(form), session.userId);
    };
    m_actions["user.themes"] = [this](PostedForm const& form, Session const& session) {
        auto user = userId(form.valueOr("user"));
        if (!user)
            return error("That user does not exist.", "103");
        return userThemes(*user, form.valueOr("list", "both"), paging(form), session.userId);
    };
    m_actions["my.themes.delete"] = [this, notFound](PostedForm const& form, Session const& session) {
        auto theme = liveTheme(form.valueOr("theme"));
        if (!theme)
            return notFound();
        if (theme->integer("creator_id") != session.userId)
            return error("You can only delete themes that you created.", "105");
        // A soft delete. Resetting featured also takes the theme off the featured chart.
        m_database.execute("UPDATE themes SET deleted = 1, featured = 0 WHERE id = ?", { theme->integer("id") });
        return Json { { "success", "1" } };
    };

    // One theme.
    m_actions["user.theme"] = [this, notFound](PostedForm const& form, Session const& session) {
        auto theme = liveTheme(form.valueOr("theme"), session.userId);
        // A private theme is reported as not found to everyone except its creator.
        if (!theme || (theme->integer("public") != 1 && theme->integer("creator_id") != session.userId))
            return notFound();
        m_database.execute("UPDATE themes SET views = views + 1 WHERE id = ?", { theme->integer("id") });
        // Read again after the update so that the answer shows the new view count.
        theme = liveTheme(form.valueOr("theme"), session.userId);
        return Json { { "theme", themeRecord(*theme) } };
    };
    m_actions["user.theme.like"] = [this, notFound](PostedForm const& form, Session const& session) {
        auto theme = liveTheme(form.valueOr("theme"));
        if (!theme)
            return notFound();
        std::string likes = form.valueOr("likes");
        // Repeating a like is a no-op, because a conflicting row is ignored.
        if (likes == "1")
            m_database.execute("INSERT OR IGNORE INTO likes (user_id, theme_id, created) VALUES (?, ?, ?)", { session.userId, theme->integer("id"), now() });
        else if (likes == "2")
            m_database.execute("DELETE FROM likes WHERE user_id = ? AND theme_id = ?", { session.userId, theme->integer("id") });
        else
            return error("Unknown like value.", "104");
        // Read again with the viewer so that the count and ilike reflect the change just made.
        theme = liveTheme(form.valueOr("theme"), session.userId);
        return Json { { "success", "1" }, { "likes", theme->text("likes") }, { "ilike", yesNo(theme->integer("ilike") == 1) } };
    };
    m_actions["user.theme.json"] = [this, notFound](PostedForm const& form, Session const& session) {
        auto theme = liveTheme(form.valueOr("theme"));
        if (!theme)
            return notFound();
        if (theme->integer("creator_id") != session.userId)
            return error("You can only edit themes that you created.", "105");
        return Json { { "data", builderData(*theme) } };
    };
    m_actions["user.theme.comments"] = [this, notFound](PostedForm const& form, Session const&) {
        auto theme = liveTheme(form.valueOr("theme"));
        if (!theme)
            return notFound();
        return commentPage("theme_id", theme->integer("id"), paging(form));
    };
    m_actions["user.theme.comments.post"] = [this, notFound](PostedForm const& form, Session const& session) {
        auto theme = liveTheme(form.valueOr("theme"));
        if (!theme)
            return notFound();
        return postComment("theme_id", theme->integer("id"), form, session);
    };
    m_actions["user.theme.download"] = [this, notFound](PostedForm const& form, Session const& session) {
        auto theme = liveTheme(form.valueOr("theme"), session.userId);
        // Uses the same visibility rule as user.theme.
        if (!theme || (theme->integer("public") != 1 && theme->integer("creator_id") != session.userId))
            return notFound();
        m_database.execute("UPDATE themes SET downloads = downloads + 1 WHERE id = ?", { theme->integer("id") });
        // The answer is a subset of themeRecord's keys, plus the address of the theme's archive,
        // which is named by its id.
        Json record = themeRecord(*theme);
        Json summary = Json::object();
        for (char const* key : { "id", "name", "thumb", "description", "category", "creator", "created" })
            summary[key] = record[key];
        return Json { { "theme", summary }, { "download", absolute("/archives/" + theme->text("id") + ".zip") } };
    };
}

void ApiActions::addProfileActions()
{
    m_actions["my.profile"] = [this](PostedForm const&, Session const& session) {
        return userRecord(session.userId, session.userId);
    };
    m_actions["user.profile"] = [this](PostedForm const& form, Session const& session) {
        auto user = userId(form.valueOr("user"));
        if (!user)
            return error("That user does not exist.", "103");
        return userRecord(*user, session.userId);
    };
    m_actions["user.followers"] = [this](PostedForm const& form, Session const&) {
        auto user = userId(form.valueOr("user"));
        if (!user)
            return error("That user does not exist.", "103");
        // The list must be named exactly "followers" or "following".
        bool followers = form.valueOr("list") == "followers";
        if (!followers && form.valueOr("list") != "following")
            return error("Unknown list.", "104");
        Paging page = paging(form);
        // The two statements differ only in which side of the follow is listed.
        std::string mine = followers ? "followed_id" : "follower_id";
        std::string theirs = followers ? "follower_id" : "followed_id";
        auto counted = m_database.query("SELECT COUNT(*) AS count FROM follows WHERE " + mine + " = ?", { *user });
        auto rows = m_database.query("SELECT u.id, u.username, u.icon FROM follows f JOIN users u ON u.id = f." + theirs
                + " WHERE f." + mine + " = ? ORDER BY f.created DESC, u.id LIMIT ? OFFSET ?",
            { *user, page.size, (page.page - 1) * page.size });
        Json list = Json::array();
        for (auto const& row : rows.rows)
            list.push_back(Json { { "id", row.text("id") }, { "username", row.text("username") }, { "icon", absolute(row.text("icon")) } });
        return Json { { "result", pageOf(std::move(list), page, counted.empty() ? 0 : counted.first().integer("count"), "list") } };
    };
    m_actions["user.profile.comments"] = [this](PostedForm const& form, Session const&) {
        auto user = userId(form.valueOr("user"));
        if (!user)
            return error("That user does not exist.", "103");
        return commentPage("profile_id", *user, paging(form));
    };
    m_actions["user.profile.comments.post"] = [this](PostedForm const& form, Session const& session) {
        auto user = userId(form.valueOr("user"));
        if (!user)
            return error("That user does not exist.", "103");
        return postComment("profile_id", *user, form, session);
    };
    m_actions["user.profile.follow"] = [this](PostedForm const& form, Session const& session) {
        auto user = userId(form.valueOr("user"));
        if (!user)
            return error("That user does not exist.", "103");
        // Following oneself is refused. A repeated follow is ignored by the INSERT OR IGNORE.
        if (*user == session.userId)
            return error("You cannot follow yourself.", "104");
        m_database.execute("INSERT OR IGNORE INTO follows (follower_id, followed_id, created) VALUES (?, ?, ?)", { session.userId, *user, now() });
        return Json { { "success", "1" } };
    };
    m_actions["user.profile.unfollow"] = [this](PostedForm const& form, Session const& session) {
        auto user = userId(form.valueOr("user"));
        if (!user)
            return error("That user does not exist.", "103");
        // Unfollowing someone not followed still answers success.
        m_database.execute("DELETE FROM follows WHERE follower_id = ? AND followed_id = ?", { session.userId, *user });
        return Json { { "success", "1" } };
    };
    m_actions["my.profile.edit"] = [this](PostedForm const& form, Session const& session) {
        Json answer { { "success", "1" } };
        // All field checks run before any write. The icon upload is the first write, and if it
        // fails nothing else is changed.
        if (auto name = form.value("username")) {
            if (!validUsername(*name))
                return error("Usernames must be 3 to 20 letters, digits, dots, hyphens or underscores.", "104");
            auto owner = m_database.query("SELECT id FROM users WHERE username = ?", { *name });
            // A name the user already holds passes this check.
            if (!owner.empty() && owner.first().integer("id") != session.userId)
                return error("That username is already taken.", "104");
        }
        struct Limit {
            char const* field;
            char const* column;
            std::size_t maximum;
        };
        // Each entry gives the form field name, the users column and the maximum length; the
        // aboutme field is stored in bio.
        Limit const limits[] = { { "fullname", "fullname", 60 }, { "aboutme", "bio", 500 }, { "location", "location", 1500 }, { "website", "website", 200 } };
        // Counted as the handset counts its own limits, in UTF-16 units, so
        // that what the app lets through is never refused for its accents.
        for (auto const& limit : limits) {
            // A missing field reads as empty, which gives length 0 and always passes.
            if (platform::utf16Length(form.valueOr(limit.field)) > limit.maximum)
                return error(std::string("The ") + limit.field + " is too long.", "104");
        }
        std::string privacy = form.valueOr("privateAccount");
        // Only "1" or "2" are accepted, and only when the field is sent.
        if (form.has("privateAccount") && privacy != "1" && privacy != "2")
            return error("Unknown privacy setting.", "104");
        if (auto const* icon = form.file("icon")) {
            std::string problem;
            auto upload = storeUpload(session.userId, "avatar", *icon, &problem);
            if (!upload)
                return error(problem, "104");
            std::string path = "/uploads/" + text(*upload) + ".png";
            m_database.execute("UPDATE users SET icon = ? WHERE id = ?", { path, session.userId });
            answer["usericon"] = absolute(path);
        }
        if (auto name = form.value("username"))
            m_database.execute("UPDATE users SET username = ? WHERE id = ?", { *name, session.userId });
        for (auto const& limit : limits) {
            auto value = form.value(limit.field);
            // A web address on this service, such as a demo user's own page
            // sent back unchanged, is kept as its path: the next start may
            // serve it on another port.
            if (value && std::string_view(limit.column) == "website")
                value = localPath(*value).value_or(*value);
            // Only fields present in the form are written; a field sent empty clears its column.
            if (value)
                m_database.execute(std::string("UPDATE users SET ") + limit.column + " = ? WHERE id = ?", { *value, session.userId });
        }
        if (form.has("privateAccount"))
            m_database.execute("UPDATE users SET private = ? WHERE id = ?", { std::int64_t(privacy == "1" ? 1 : 0), session.userId });
        return answer;
    };
}

void ApiActions::addBuilderActions()
{
    m_actions["builder.schemes"] = [](PostedForm const&, Session const&) {
        Json schemes = Json::array();
        struct Scheme {
            char const* name;
            char const* undocked;
            char const* docked;
            char const* transparency;
        };
        // A fixed list; the ids are assigned 1 to 4 by position, and every value is answered as
        // text.
        Scheme const list[] = {
            { "Classic", "#FFFFFF", "#FFFFFF", "1.000000" },
            { "Midnight", "#9FB7FF", "#FFFFFF", "0.900000" },
            { "Paper", "#333333", "#111111", "1.000000" },
            { "Ghost", "#FFFFFF", "#DDDDDD", "0.600000" },
        };
        int id = 1;
        for (auto const& scheme : list) {
            schemes.push_back(Json { { "id", std::to_string(id++) }, { "name", scheme.name },
                { "homescreen", Json { { "icon-transparency", scheme.transparency }, { "label-style", Json { { "undocked", Json { { "color", scheme.undocked } } }, { "docked", Json { { "color", scheme.docked } } } } } } } });
        }
        return Json { { "result", schemes } };
    };
    m_actions["builder.presets"] = [this](PostedForm const& form, Session const&) {
        std::string type = form.valueOr("type");
        for (auto const& kind : DemoCatalogue::presetKinds()) {
            if (type != kind.type)
                continue;
            Paging page = paging(form);
            Json list = Json::array();
            // Covers indexes (page - 1) × size + 1 up to page × size, stopping at kind.count. For
            // example, page 2, size 20 and count 30 give 21 to 30 with "more" set to "2".
            for (std::int64_t index = (page.page - 1) * page.size + 1; index <= kind.count && index <= page.page * page.size; ++index) {
                std::string base = "/catalogue/builder/" + type + "/" + text(index);
                list.push_back(imageItem(base + ".png", base + "-thumb.png", index));
            }
            return Json { { "result", pageOf(std::move(list), page, kind.count, "list") } };
        }
        return error("Unknown image type.", "104");
    };
    // The same three kinds are stored as the uploads' kind column, so listing and removal filter
    // by them.
    auto knownKind = [](std::string const& type) { return type == "icons" || type == "wallpapers" || type == "docks"; };
    m_actions["builder.uploads"] = [this, knownKind](PostedForm const& form, Session const& session) {
        std::string type = form.valueOr("type");
        if (!knownKind(type))
            return error("Unknown image type.", "104");
        Paging page = paging(form);
        auto counted = m_database.query("SELECT COUNT(*) AS count FROM uploads WHERE user_id = ? AND kind = ?", { session.userId, type });
        auto rows = m_database.query("SELECT id FROM uploads WHERE user_id = ? AND kind = ? ORDER BY id DESC LIMIT ? OFFSET ?",
            { session.userId, type, page.size, (page.page - 1) * page.size });
        Json list = Json::array();
        for (auto const& row : rows.rows) {
            // The full picture serves as its own thumbnail.
            std::string path = "/uploads/" + row.text("id") + ".png";
            list.push_back(imageItem(path, path, row.integer("id")));
        }
        return Json { { "result", pageOf(std::move(list), page, counted.empty() ? 0 : counted.first().integer("count"), "list") } };
    };
    m_actions["builder.upload"] = [this, knownKind](PostedForm const& form, Session const& session) {
        std::string type = form.valueOr("type");
        if (!knownKind(type))
            return error("Unknown image type.", "104");
        auto const* file = form.file("icon");
        if (!file)
            return error("No image was uploaded.", "104");
        std::string problem;
        auto upload = storeUpload(session.userId, type, *file, &problem);
        if (!upload)
            return error(problem, "104");
        std::string address = absolute("/uploads/" + text(*upload) + ".png");
        return Json { { "success", "1" }, { "image", address }, { "thumb", address } };
    };
    m_actions["builder.uploads.remove"] = [this, knownKind](PostedForm const& form, Session const& session) {
        std::string type = form.valueOr("type");
        if (!knownKind(type))
            return error("Unknown image type.", "104");
        auto path = localPath(form.valueOr("image"));
        std::optional<std::int64_t> id;
        // The address must map to "/uploads/<digits>.png". The 9 skips "/uploads/" and the 13
        // removes that prefix plus ".png", so "/uploads/42.png" (15 characters) gives "42".
        if (path && path->starts_with("/uploads/") && path->ends_with(".png"))
            id = parseId(path->substr(9, path->size() - 13));
        if (!id)
            return error("That image does not exist.", "103");
        // Deletes only the user's own upload of that kind; otherwise nothing changes and the
        // answer is "103".
        m_database.execute("DELETE FROM uploads WHERE id = ? AND user_id = ? AND kind = ?", { *id, session.userId, type });
        if (m_database.changes() == 0)
            return error("That image does not exist.", "103");
        return Json { { "success", "1" } };
    };
    m_actions["builder.save"] = [this](PostedForm const& form, Session const& session) {
        auto document = platform::parseJsonObject(form.valueOr("theme_data"));
        if (!document || !isThemeDocument(*document))
            return error("The theme data could not be read.", "104");
        // isThemeDocument alone would allow a string or a list here; these four sections must be
        // objects.
        for (char const* section : { "homescreen", "lockscreen", "device", "meta" }) {
            if (document->contains(section) && !(*document)[section].is_object())
                return error("The theme data could not be read.", "104");
        }
        Json meta = document->contains("meta") && (*document)["meta"].is_object() ? (*document)["meta"] : Json::object();
        Json edits = *document;
        edits.erase("meta");
        // When meta names a theme, that theme's builder data is edited instead of creating a new
        // theme.
        if (auto editing = platform::jsonText(meta, "editing")) {
            auto theme = liveTheme(*editing);
            if (!theme)
                return error("That theme does not exist.", "103");
            if (theme->integer("creator_id") != session.userId)
                return error("You can only edit themes that you created.", "105");
            Json data = builderData(*theme);
            // builderData always gives device an object and builds bundles-info from the icons, so
            // that list is dropped before merging and saving.
            data["device"].erase("bundles-info");
            mergeInto(data, edits);
            m_database.execute("UPDATE themes SET builder_data = ? WHERE id = ?", { platform::writeJson(data), theme->integer("id") });
            return Json { { "success", theme->text("id") } };
        }
        std::string title = platform::jsonTextOr(meta, "title");
        std::string category = platform::jsonTextOr(meta, "category");
        if (title.empty())
            return error("Please give your theme a title.", "104");
        auto categoryRow = m_database.query("SELECT id FROM categories WHERE name = ?", { category });
        if (categoryRow.empty())
            return error("Please choose a category.", "104");
        // The thumbnail becomes the home screen background when it is an http or https address,
        // kept as a path if it belongs to this service.
        std::string thumb = "/catalogue/thumbs/placeholder.png";
        if (auto const* home = platform::jsonMember(edits, "homescreen")) {
            std::string background = platform::jsonTextOr(*home, "background");
            if (background.starts_with("http://") || background.starts_with("https://"))
                thumb = localPath(background).value_or(background);
        }
        // A new theme is public unless meta.public is "2". Its single screenshot is the thumbnail.
        m_database.execute("INSERT INTO themes (name, description, category_id, creator_id, created, public, thumb, screenshots, builder_data) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            { title, platform::jsonTextOr(meta, "description"), categoryRow.first().integer("id"), session.userId, now(),
                std::int64_t(platform::jsonTextOr(meta, "public", "1") == "2" ? 0 : 1), thumb, platform::writeJson(Json::array({ thumb })),
                platform::writeJson(edits) });
        return Json { { "success", text(m_database.lastInsertId()) } };
    };
    m_actions["builder.appsync"] = [this](PostedForm const& form, Session const& session) {
        std::string data = form.valueOr("data");
        // Any readable JSON value is accepted and stored raw as an 'appsync' list.
        if (!platform::parseJson(data))
            return error("The application data could not be read.", "104");
        m_database.execute("INSERT INTO app_lists (user_id, source, content, created) VALUES (?, 'appsync', ?, ?)", { session.userId, data, now() });
        return Json { { "success", "1" } };
    };
}

}
