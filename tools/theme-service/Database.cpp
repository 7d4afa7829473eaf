#include "Database.h"

#include <sqlite3.h>

#include <cstdlib>

namespace theme_service {

std::optional<std::string> const* SqlRow::find(std::string_view column) const
{
    for (std::size_t index = 0; index < m_names->size(); ++index) {
        if ((*m_names)[index] == column)
            return &m_values[index];
    }
    return nullptr;
}

std::string SqlRow::text(std::string_view column) const
{
    auto const* value = find(column);
    return value && *value ? **value : std::string();
}

std::int64_t SqlRow::integer(std::string_view column) const
{
    auto const* value = find(column);
    if (!value || !*value)
        return 0;
    return std::strtoll((*value)->c_str(), nullptr, 10);
}

bool SqlRow::isNull(std::string_view column) const
{
    auto const* value = find(column);
    return !value || !*value;
}

Database::~Database()
{
    if (m_handle)
        sqlite3_close(m_handle);
}

bool Database::open(std::string const& path, std::string* error)
{
    if (sqlite3_open(path.c_str(), &m_handle) != SQLITE_OK) {
        if (error)
            *error = m_handle ? sqlite3_errmsg(m_handle) : "cannot open the database";
        return false;
    }
    sqlite3_busy_timeout(m_handle, 2000);
    execute("PRAGMA foreign_keys = ON");
    return true;
}

namespace {

class Statement {
public:
    Statement(sqlite3* handle, std::string_view sql)
    {
        sqlite3_prepare_v2(handle, sql.data(), static_cast<int>(sql.size()), &m_statement, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_statement); }

    sqlite3_stmt* get() const { return m_statement; }

    bool bind(std::vector<SqlValue> const& parameters)
    {
        int index = 1;
        for (auto const& parameter : parameters) {
            int status = SQLITE_OK;
            if (std::holds_alternative<std::nullptr_t>(parameter))
                status = sqlite3_bind_null(m_statement, index);
            else if (auto const* number = std::get_if<std::int64_t>(&parameter))
                status = sqlite3_bind_int64(m_statement, index, *number);
            else if (auto const* text = std::get_if<std::string>(&parameter))
                status = sqlite3_bind_text(m_statement, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
            else if (auto const* blob = std::get_if<SqlBlob>(&parameter))
                status = sqlite3_bind_blob(m_statement, index, blob->bytes.data(), static_cast<int>(blob->bytes.size()), SQLITE_TRANSIENT);
            if (status != SQLITE_OK)
                return false;
            ++index;
        }
        return true;
    }

private:
    sqlite3_stmt* m_statement { nullptr };
};

}

bool Database::execute(std::string_view sql, std::vector<SqlValue> const& parameters)
{
    Statement statement(m_handle, sql);
    if (!statement.get() || !statement.bind(parameters)) {
        m_lastError = sqlite3_errmsg(m_handle);
        return false;
    }
    int status;
    while ((status = sqlite3_step(statement.get())) == SQLITE_ROW) { }
    if (status != SQLITE_DONE) {
        m_lastError = sqlite3_errmsg(m_handle);
        return false;
    }
    return true;
}

SqlResult Database::query(std::string_view sql, std::vector<SqlValue> const& parameters)
{
    SqlResult result;
    Statement statement(m_handle, sql);
    if (!statement.get() || !statement.bind(parameters)) {
        m_lastError = sqlite3_errmsg(m_handle);
        return result;
    }
    int columns = sqlite3_column_count(statement.get());
    auto names = std::make_shared<std::vector<std::string>>();
    for (int column = 0; column < columns; ++column)
        names->emplace_back(sqlite3_column_name(statement.get(), column));
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        std::vector<std::optional<std::string>> values;
        for (int column = 0; column < columns; ++column) {
            if (sqlite3_column_type(statement.get(), column) == SQLITE_NULL) {
                values.emplace_back();
                continue;
            }
            auto const* text = reinterpret_cast<char const*>(sqlite3_column_text(statement.get(), column));
            int size = sqlite3_column_bytes(statement.get(), column);
            values.emplace_back(std::string(text ? text : "", static_cast<std::size_t>(size)));
        }
        result.rows.emplace_back(names, std::move(values));
    }
    return result;
}

std::optional<std::string> Database::blob(std::string_view sql, std::vector<SqlValue> const& parameters)
{
    Statement statement(m_handle, sql);
    if (!statement.get() || !statement.bind(parameters))
        return std::nullopt;
    if (sqlite3_step(statement.get()) != SQLITE_ROW)
        return std::nullopt;
    auto const* bytes = static_cast<char const*>(sqlite3_column_blob(statement.get(), 0));
    int size = sqlite3_column_bytes(statement.get(), 0);
    return std::string(bytes ? bytes : "", static_cast<std::size_t>(size));
}

bool Database::executeScript(std::string const& script)
{
    char* message = nullptr;
    if (sqlite3_exec(m_handle, script.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        m_lastError = message ? message : "script failed";
        sqlite3_free(message);
        return false;
    }
    return true;
}

std::int64_t Database::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_handle);
}

std::int64_t Database::changes() const
{
    return sqlite3_changes(m_handle);
}

}
