#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

class PlistValue;

// A dictionary that keeps its keys in the order the file had them, so a
// preferences file we rewrite reads the same as before apart from our change.
class PlistDictionary {
public:
    using Entry = std::pair<std::string, PlistValue>;

    PlistValue const* find(std::string_view key) const;
    PlistValue* find(std::string_view key);
    void set(std::string key, PlistValue value);
    bool erase(std::string_view key);

    // Defined below PlistValue: clang sizes the entries where these bodies
    // stand, and the value type is still incomplete here.
    std::size_t size() const;
    bool empty() const;
    std::vector<Entry> const& entries() const { return m_entries; }
    std::vector<Entry>& entries() { return m_entries; }

    bool operator==(PlistDictionary const&) const;

private:
    std::vector<Entry> m_entries;
};

// One value of a property list, keeping every type the formats know.
class PlistValue {
public:
    struct Date {
        double unixSeconds { 0 };
        bool operator==(Date const&) const = default;
    };
    using Data = std::vector<std::uint8_t>;
    using Array = std::vector<PlistValue>;
    using Dictionary = PlistDictionary;
    enum class Type { String,
        Integer,
        Real,
        Boolean,
        Date,
        Data,
        Array,
        Dictionary };

    PlistValue()
        : m_value(std::string())
    {
    }
    PlistValue(char const* text)
        : m_value(std::string(text))
    {
    }
    PlistValue(std::string text)
        : m_value(std::move(text))
    {
    }
    PlistValue(std::string_view text)
        : m_value(std::string(text))
    {
    }
    PlistValue(int number)
        : m_value(static_cast<std::int64_t>(number))
    {
    }
    PlistValue(std::int64_t number)
        : m_value(number)
    {
    }
    PlistValue(double number)
        : m_value(number)
    {
    }
    PlistValue(bool flag)
        : m_value(flag)
    {
    }
    PlistValue(Date date)
        : m_value(date)
    {
    }
    PlistValue(Data data)
        : m_value(std::move(data))
    {
    }
    PlistValue(Array array)
        : m_value(std::move(array))
    {
    }
    PlistValue(Dictionary dictionary)
        : m_value(std::move(dictionary))
    {
    }

    Type type() const { return static_cast<Type>(m_value.index()); }

    std::string const* string() const { return std::get_if<std::string>(&m_value); }
    std::int64_t const* integer() const { return std::get_if<std::int64_t>(&m_value); }
    double const* real() const { return std::get_if<double>(&m_value); }
    bool const* boolean() const { return std::get_if<bool>(&m_value); }
    Date const* date() const { return std::get_if<Date>(&m_value); }
    Data const* data() const { return std::get_if<Data>(&m_value); }
    Array const* array() const { return std::get_if<Array>(&m_value); }
    Array* array() { return std::get_if<Array>(&m_value); }
    Dictionary const* dictionary() const { return std::get_if<Dictionary>(&m_value); }
    Dictionary* dictionary() { return std::get_if<Dictionary>(&m_value); }

    // The member `key` of a dictionary; null for other types or a missing key.
    PlistValue const* member(std::string_view key) const;

    bool operator==(PlistValue const&) const = default;

private:
    std::variant<std::string, std::int64_t, double, bool, Date, Data, Array, Dictionary> m_value;
};

inline std::size_t PlistDictionary::size() const { return m_entries.size(); }
inline bool PlistDictionary::empty() const { return m_entries.empty(); }

enum class PlistFormat { Xml,
    Binary };

enum class PlistReadError {
    None,
    Missing, // no such file
    Unreadable, // the file is there but is no property list we can read
};

struct PlistReadResult {
    std::optional<PlistValue> value;
    PlistReadError error { PlistReadError::None };
    std::string message;

    explicit operator bool() const { return value.has_value(); }
};

// Reads XML or binary from memory.
PlistReadResult parsePropertyList(std::string_view bytes);
// Reads a file; a file that does not parse is Unreadable, never empty.
PlistReadResult readPropertyList(std::filesystem::path const& path);

std::optional<std::string> serializePropertyList(PlistValue const& value, PlistFormat format);
// Replaces the file in one step with the given permission bits.
bool writePropertyList(std::filesystem::path const& path, PlistValue const& value, PlistFormat format, mode_t mode = 0644);

}
