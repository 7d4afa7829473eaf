#pragma once

#include "Database.h"

#include <string>

namespace theme_service {

// The service's tables and the demo seed that fills a new database.
class ServiceStore {
public:
    // Creates the tables when they are missing and seeds a database that has
    // no users yet; a kept database (--db) is left as it was.
    static bool prepare(Database& database, std::string* error);
    // Adds `count` generated featured themes after the demo ones, for
    // measuring long lists; each borrows the pictures and archive of a demo
    // theme but has a thumbnail address of its own. Themes already there
    // are kept.
    static bool addGeneratedThemes(Database& database, int count, std::string* error);

    // The stored form of a password: a salted HMAC, never the password.
    static std::string passwordHash(std::string const& salt, std::string const& password);
    static std::string newToken();
    static std::string newSalt();

    static constexpr char const* kDemoPassword = "themes";

private:
    static bool seed(Database& database);
};

}
