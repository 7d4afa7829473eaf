#pragma once

#include "Database.h"
#include "PostedForm.h"

#include "platform/foundation/Json.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace theme_service {

// The service's actions: each takes a signed form and answers a JSON object
// whose values are texts, as the app expects ("1"/"2" for yes and no, counts
// and pages as decimal text).
class ApiActions {
public:
    ApiActions(Database& database, std::string baseAddress);

    platform::Json perform(PostedForm const& form);
    platform::Json performSync(PostedForm const& form);

    // An answer that refuses a request.
    static platform::Json error(std::string message, std::string code);
    // The answer "102": the session is unknown, signed out or expired.
    static platform::Json sessionExpired();

    // A path of ours as an absolute address; other texts stay as they are.
    std::string absolute(std::string const& path) const;
    // Our own path for an absolute address of ours; absent for others.
    std::optional<std::string> localPath(std::string const& address) const;

    // The newest live session of a user (by name or id), or the token itself
    // when it is live.
    std::optional<std::string> currentToken(std::string const& userOrToken);
    // Ends the sessions of a user (by name or id) or one session by token;
    // answers how many ended.
    int expireSessions(std::string const& userOrToken);
    // Gives a theme the content-from line and the sources (a JSON array) a
    // test wants; answers whether the theme exists.
    bool setContentSources(std::int64_t theme, std::string const& contentFrom, platform::Json const& sources);
    // Texts past the limits the actions hold to, as a hostile service sends
    // them: a user's (by name or id) bio, and a comment by a user on a theme,
    // the newest. Answer whether the user and the theme exist.
    bool setBio(std::string const& user, std::string const& bio);
    bool addComment(std::string const& user, std::int64_t theme, std::string const& comment);
    // The application lists a user (by name or id) sent, oldest first, each
    // as {"source": "sync" or "appsync", "content": the text as received}.
    platform::Json applicationLists(std::string const& user);

private:
    struct Session {
        std::string token;
        std::int64_t userId { 0 };
    };
    struct Paging {
        std::int64_t page { 1 };
        std::int64_t size { 20 };
    };
    using Handler = std::function<platform::Json(PostedForm const&, Session const&)>;

    std::optional<Session> session(PostedForm const& form);
    static Paging paging(PostedForm const& form);
    static platform::Json pageOf(platform::Json items, Paging paging, std::int64_t total, char const* itemsKey);

    platform::Json login(PostedForm const& form);
    platform::Json loginAnswer(std::int64_t userId, std::string const& token);
    platform::Json signUp(PostedForm const& form);

    platform::Json themeRecord(SqlRow const& row) const;
    platform::Json themePage(std::string const& where, std::vector<SqlValue> parameters, std::string const& order,
        Paging paging, std::int64_t viewer);
    platform::Json userSummary(std::int64_t userId);
    platform::Json userRecord(std::int64_t userId, std::int64_t viewer);
    std::optional<std::int64_t> userId(std::string const& idOrName);
    std::optional<SqlRow> liveTheme(std::string const& id, std::int64_t viewer = 0);
    platform::Json commentPage(std::string const& column, std::int64_t owner, Paging paging);
    platform::Json postComment(std::string const& column, std::int64_t owner, PostedForm const& form, Session const& session);
    platform::Json userThemes(std::int64_t userId, std::string const& list, Paging paging, std::int64_t viewer);
    platform::Json builderData(SqlRow const& theme);
    platform::Json imageItem(std::string const& image, std::string const& thumb, std::optional<std::int64_t> id = std::nullopt) const;
    std::optional<std::int64_t> storeUpload(std::int64_t userId, std::string const& kind, FormField const& file, std::string* problem);

    void addActions();
    void addAccountActions();
    void addStoreActions();
    void addProfileActions();
    void addBuilderActions();

    Database& m_database;
    std::string m_baseAddress;
    std::map<std::string, Handler> m_actions;
};

}
