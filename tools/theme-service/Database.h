#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace theme_service {

// One value bound to a statement's parameter. Every piece of outside input
// reaches SQL only this way, never inside the statement's text.
struct SqlBlob {
    std::string bytes;
};
using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string, SqlBlob>;

// One result row; columns are read by name.
class SqlRow {
public:
    SqlRow(std::shared_ptr<std::vector<std::string> const> names, std::vector<std::optional<std::string>> values)
        : m_names(std::move(names))
        , m_values(std::move(values))
    {
    }

    std::string text(std::string_view column) const;
    std::int64_t integer(std::string_view column) const;
    bool isNull(std::string_view column) const;

private:
    std::optional<std::string> const* find(std::string_view column) const;

    std::shared_ptr<std::vector<std::string> const> m_names;
    std::vector<std::optional<std::string>> m_values;
};

class SqlResult {
public:
    std::vector<SqlRow> rows;

    bool empty() const { return rows.empty(); }
    SqlRow const& first() const { return rows.front(); }
};

// A SQLite connection. Not shared between threads: the service serialises
// every request on one lock.
class Database {
public:
    Database() = default;
    ~Database();
    Database(Database const&) = delete;
    Database& operator=(Database const&) = delete;

    // ":memory:" for a fresh database that lives as long as the process.
    bool open(std::string const& path, std::string* error = nullptr);

    bool execute(std::string_view sql, std::vector<SqlValue> const& parameters = {});
    SqlResult query(std::string_view sql, std::vector<SqlValue> const& parameters = {});
    std::optional<std::string> blob(std::string_view sql, std::vector<SqlValue> const& parameters);
    // Runs several statements without parameters (the schema).
    bool executeScript(std::string const& script);

    std::int64_t lastInsertId() const;
    std::int64_t changes() const;
    std::string lastError() const { return m_lastError; }

private:
    sqlite3* m_handle { nullptr };
    std::string m_lastError;
};

}
