/*
 * Creates the service's tables and fills a new database with the demo catalogue's users,
 * categories, themes, likes, follows and comments. Everything is dated from a fixed seed time and
 * spread by fixed formulas, so counts and orders come out the same on every run. prepare runs the
 * schema and seeds only when the users table is empty. addGeneratedThemes may then add numbered
 * themes ranked after the demo ones. Passwords are stored as salted HMACs, and tokens and salts
 * come from the shared random source.
 */
#include "ServiceStore.h"

#include "DemoCatalogue.h"

#include "platform/foundation/Crypto.h"

#include <cstdio>

namespace theme_service {

namespace {

// Every table is created with IF NOT EXISTS, so running the script on a kept database changes
// nothing. Usernames compare without case, so "Alice" and "alice" cannot both exist. A comment
// belongs to a theme through theme_id or to a profile through profile_id. featured holds a rank,
// with 0 meaning not featured, and catalogue marks themes whose files come from the drawn
// catalogue.
char const* const kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS users (
    id INTEGER PRIMARY KEY,
    username TEXT NOT NULL UNIQUE COLLATE NOCASE,
    salt TEXT NOT NULL,
    password TEXT NOT NULL,
    email TEXT NOT NULL DEFAULT '',
    fullname TEXT NOT NULL DEFAULT '',
    bio TEXT NOT NULL DEFAULT '',
    location TEXT NOT NULL DEFAULT '',
    website TEXT NOT NULL DEFAULT '',
    private INTEGER NOT NULL DEFAULT 0,
    icon TEXT NOT NULL DEFAULT '',
    created INTEGER NOT NULL,
    syncapps INTEGER NOT NULL DEFAULT 0,
    syncapps_asked INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS sessions (
    token TEXT PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id),
    created INTEGER NOT NULL,
    expired INTEGER NOT NULL DEFAULT 0,
    connected INTEGER NOT NULL DEFAULT 0,
    device_identifier TEXT NOT NULL DEFAULT '',
    device_model TEXT NOT NULL DEFAULT '',
    device_name TEXT NOT NULL DEFAULT '',
    device_version TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS categories (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE
);
CREATE TABLE IF NOT EXISTS themes (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    description TEXT NOT NULL DEFAULT '',
    category_id INTEGER REFERENCES categories(id),
    creator_id INTEGER NOT NULL REFERENCES users(id),
    created INTEGER NOT NULL,
    downloads INTEGER NOT NULL DEFAULT 0,
    views INTEGER NOT NULL DEFAULT 0,
    featured INTEGER NOT NULL DEFAULT 0,
    public INTEGER NOT NULL DEFAULT 1,
    deleted INTEGER NOT NULL DEFAULT 0,
    device TEXT NOT NULL DEFAULT 'iPhone',
    thumb TEXT NOT NULL DEFAULT '',
    screenshots TEXT NOT NULL DEFAULT '[]',
    contentfrom TEXT,
    contentsources TEXT,
    builder_data TEXT,
    catalogue INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS likes (
    user_id INTEGER NOT NULL REFERENCES users(id),
    theme_id INTEGER NOT NULL REFERENCES themes(id),
    created INTEGER NOT NULL,
    PRIMARY KEY (user_id, theme_id)
);
CREATE TABLE IF NOT EXISTS follows (
    follower_id INTEGER NOT NULL REFERENCES users(id),
    followed_id INTEGER NOT NULL REFERENCES users(id),
    created INTEGER NOT NULL,
    PRIMARY KEY (follower_id, followed_id)
);
CREATE TABLE IF NOT EXISTS comments (
    id INTEGER PRIMARY KEY,
    theme_id INTEGER REFERENCES themes(id),
    profile_id INTEGER REFERENCES users(id),
    user_id INTEGER NOT NULL REFERENCES users(id),
    post TEXT NOT NULL,
    posted INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS uploads (
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id),
    kind TEXT NOT NULL,
    content_type TEXT NOT NULL,
    bytes BLOB NOT NULL,
    created INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS app_lists (
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id),
    source TEXT NOT NULL,
    content TEXT NOT NULL,
    created INTEGER NOT NULL
);
)SQL";

// The demo world starts on 1 March 2013.
constexpr std::int64_t kSeedTime = 1362096000;

}

std::string ServiceStore::passwordHash(std::string const& salt, std::string const& password)
{
    // The salt is the HMAC key and the password the message, so the same password under two salts
    // gives two different hashes.
    return platform::hmacSha256Hex(salt, password);
}

std::string ServiceStore::newToken()
{
    std::string token;
    auto& random = platform::RandomSource::shared();
    // Five 32-bit draws, each written as 8 zero-padded hex digits, give a 40-character token.
    for (int part = 0; part < 5; ++part) {
        char buffer[9];
        std::snprintf(buffer, sizeof buffer, "%08x", random.next32());
        token += buffer;
    }
    return token;
}

std::string ServiceStore::newSalt()
{
    // The first 16 hex digits of a fresh token.
    return newToken().substr(0, 16);
}

bool ServiceStore::prepare(Database& database, std::string* error)
{
    if (!database.executeScript(kSchema)) {
        if (error)
            *error = database.lastError();
        return false;
    }
    // A database that already has users counts as prepared and is left untouched, which keeps a
    // --db file's own data.
    auto users = database.query("SELECT COUNT(*) AS count FROM users");
    if (!users.empty() && users.first().integer("count") > 0)
        return true;
    if (!seed(database)) {
        if (error)
            *error = database.lastError();
        return false;
    }
    return true;
}

bool ServiceStore::addGeneratedThemes(Database& database, int count, std::string* error)
{
    // The first generated rank follows the highest featured rank among ids below the generated
    // range. If the demo ranks end at 4, generated themes are ranked 5, 6 and so on.
    auto ranked = database.query("SELECT COALESCE(MAX(featured), 0) AS rank FROM themes WHERE id < ?", { std::int64_t(DemoCatalogue::kFirstGeneratedThemeId) });
    std::int64_t const firstRank = (ranked.empty() ? 0 : ranked.first().integer("rank")) + 1;
    auto const& categories = DemoCatalogue::categories();
    auto const& users = DemoCatalogue::users();
    // All inserts share one transaction. The loop stops at the first failed insert, and the whole
    // batch is rolled back.
    bool ok = database.execute("BEGIN");
    for (int index = 0; index < count && ok; ++index) {
        std::int64_t const id = DemoCatalogue::kFirstGeneratedThemeId + index;
        std::string const model = "/catalogue/themes/" + std::to_string(DemoCatalogue::modelTheme(id)) + "/";
        // INSERT OR IGNORE keeps any row whose id is already there, so a second run on a kept
        // database adds nothing. Categories and creators cycle through the demo lists by index.
        // Index 0 gives id 1001, "Generated Theme 1", 10 downloads and 100 views, and each later
        // index is an hour newer. The thumbnail address names the generated id, which handleGet
        // maps back to the model, while the screenshots point straight into the model's folder.
        ok = database.execute(
            "INSERT OR IGNORE INTO themes (id, name, description, category_id, creator_id, created, downloads, views, featured, device, thumb, screenshots, catalogue)"
            " VALUES (?, ?, ?, (SELECT id FROM categories WHERE name = ?), ?, ?, ?, ?, ?, 'iPhone', ?, ?, 1)",
            { id, "Generated Theme " + std::to_string(index + 1), std::string("A generated theme for long lists."),
                categories[std::size_t(index) % categories.size()], std::int64_t(users[std::size_t(index) % users.size()].id),
                std::int64_t(kSeedTime + index * 3600), std::int64_t(index % 500 + 10), std::int64_t(index % 2000 + 100), firstRank + index,
                "/catalogue/generated/" + std::to_string(id) + "/thumb.png",
                "[\"" + model + "screenshot-1.png\",\"" + model + "screenshot-2.png\"]" });
    }
    // COMMIT is sent only when every insert succeeded, and its own result is folded into ok.
    ok = database.execute(ok ? "COMMIT" : "ROLLBACK") && ok;
    if (!ok && error)
        *error = database.lastError();
    return ok;
}

bool ServiceStore::seed(Database& database)
{
    // Unlike addGeneratedThemes, every insert is still attempted after one fails, because ok is
    // only and-ed. A single failure anywhere rolls back the whole seed.
    bool ok = database.execute("BEGIN");
    for (auto const& user : DemoCatalogue::users()) {
        std::string salt = "seed-salt-" + std::to_string(user.id);
        // Each demo user gets a fixed salt and the shared demo password, so tests can sign in as
        // any of them. Accounts date from thirty days before the seed time, a second apart by id,
        // and both sync settings start at 2.
        ok &= database.execute(
            "INSERT INTO users (id, username, salt, password, email, fullname, bio, location, website, private, icon, created, syncapps, syncapps_asked)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 2, 2)",
            { std::int64_t(user.id), std::string(user.username), salt, passwordHash(salt, kDemoPassword),
                std::string(user.username) + "@example.com", std::string(user.fullname), std::string(user.bio),
                std::string(user.location), std::string(user.website), std::int64_t(user.privateAccount ? 1 : 0),
                "/catalogue/avatars/" + std::to_string(user.id) + ".png", std::int64_t(kSeedTime - 86400 * 30 + user.id) });
    }
    // Category ids follow the catalogue's list order from 1, and themes find theirs by name in a
    // subquery.
    std::int64_t categoryId = 1;
    for (auto const& name : DemoCatalogue::categories())
        ok &= database.execute("INSERT INTO categories (id, name) VALUES (?, ?)", { categoryId++, name });

    int index = 0;
    int featuredRank = 1;
    for (auto const& theme : DemoCatalogue::themes()) {
        std::string folder = "/catalogue/themes/" + std::to_string(theme.id) + "/";
        std::string screenshots = "[\"" + folder + "screenshot-1.png\",\"" + folder + "screenshot-2.png\"]";
        // Every fourth theme from the second on (indices 1, 5, 9 and so on) credits an outside
        // icon set. Its source address is the page ThemeService serves at /sources/open-icon-set.
        bool credited = index % 4 == 1;
        // Figures are spread by id. Theme 101 gets (101 * 7919) % 5000 + 40 = 4859 downloads and
        // (101 * 104729) % 20000 + 300 = 17929 views. Featured themes are ranked 1, 2, 3 and so on
        // in catalogue order, the others 0. Every ninth theme from index 4 is an iPad theme, and
        // the themes are five days apart.
        ok &= database.execute(
            "INSERT INTO themes (id, name, description, category_id, creator_id, created, downloads, views, featured, device, thumb, screenshots, contentfrom, contentsources, catalogue)"
            " VALUES (?, ?, ?, (SELECT id FROM categories WHERE name = ?), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)",
            { std::int64_t(theme.id), theme.name, theme.description, theme.category, std::int64_t(theme.creatorId),
                std::int64_t(kSeedTime + index * 86400 * 5), std::int64_t((theme.id * 7919) % 5000 + 40),
                std::int64_t((theme.id * 104729) % 20000 + 300), std::int64_t(theme.featured ? featuredRank : 0),
                std::string(index % 9 == 4 ? "iPad" : "iPhone"), folder + "thumb.png", screenshots,
                credited ? SqlValue(std::string("Icons adapted from open sets")) : SqlValue(nullptr),
                credited ? SqlValue(std::string(R"([{"name":"Open Icon Set","creator":"pixelsmith","url":"/sources/open-icon-set"}])")) : SqlValue(nullptr) });
        if (theme.featured)
            ++featuredRank;
        ++index;
    }

    // Likes, follows and comments so that every list has something in it.
    for (auto const& theme : DemoCatalogue::themes()) {
        for (auto const& user : DemoCatalogue::users()) {
            // A user likes a theme when theme id + 3 * user id is a multiple of 4, and never likes
            // their own. Theme 101 and user 1 give 104, a like unless user 1 made it.
            if ((theme.id + user.id * 3) % 4 == 0 && user.id != theme.creatorId)
                ok &= database.execute("INSERT INTO likes (user_id, theme_id, created) VALUES (?, ?, ?)",
                    { std::int64_t(user.id), std::int64_t(theme.id), std::int64_t(kSeedTime + theme.id * 600) });
        }
    }
    // Fixed follower and followed pairs. Each pair gets its own time, e.g. 1 following 3 at the
    // seed time + 103.
    int const follows[][2] = { { 1, 3 }, { 1, 4 }, { 1, 5 }, { 3, 1 }, { 4, 1 }, { 5, 1 }, { 6, 1 }, { 3, 4 }, { 4, 5 }, { 5, 3 }, { 2, 1 }, { 2, 3 } };
    for (auto const& pair : follows)
        ok &= database.execute("INSERT INTO follows (follower_id, followed_id, created) VALUES (?, ?, ?)",
            { std::int64_t(pair[0]), std::int64_t(pair[1]), std::int64_t(kSeedTime + pair[0] * 100 + pair[1]) });

    char const* const remarks[] = {
        "Love the icons on this one!",
        "Installed it straight away. The dock is perfect.",
        "Could you make a version with darker labels?",
        "Best theme this week.",
        "The wallpaper is gorgeous & the icons match it well.",
    };
    for (auto const& theme : DemoCatalogue::themes()) {
        // Each theme gets theme id % 5 comments, and theme 101 gets 60 more (61 in all), so that
        // one comment list is long enough to page through.
        int count = (theme.id % 5) + (theme.id == 101 ? 60 : 0);
        for (int number = 0; number < count; ++number) {
            // Authors and remarks rotate with the theme id and the comment number, and the
            // comments are a minute apart.
            std::int64_t author = 1 + (theme.id + number) % 6;
            ok &= database.execute("INSERT INTO comments (theme_id, user_id, post, posted) VALUES (?, ?, ?, ?)",
                { std::int64_t(theme.id), author, std::string(remarks[(theme.id + number) % 5]),
                    std::int64_t(kSeedTime + theme.id * 3600 + number * 60) });
        }
    }
    for (auto const& user : DemoCatalogue::users()) {
        for (int number = 0; number < 3; ++number) {
            std::int64_t author = 1 + (user.id + number) % 6;
            // A comment by a profile's owner on their own profile is skipped.
            if (author == user.id)
                continue;
            ok &= database.execute("INSERT INTO comments (profile_id, user_id, post, posted) VALUES (?, ?, ?, ?)",
                { std::int64_t(user.id), author, std::string("Great themes, keep them coming!"), std::int64_t(kSeedTime + user.id * 7200 + number) });
        }
    }
    // After a rollback the users table is still empty, so the next prepare tries the seed again.
    ok &= database.execute(ok ? "COMMIT" : "ROLLBACK");
    return ok;
}

}
