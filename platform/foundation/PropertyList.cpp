#include "PropertyList.h"

#include "Files.h"
#include "PropertyListScreening.h"
#include "UTF8.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <unordered_map>
#include <plist/plist.h>

namespace platform {

namespace {

// From this many keys on, a dictionary being read is searched through an
// index rather than in place.
constexpr std::size_t kIndexedDictionarySize = 16;

// Property-list dates count from 2001-01-01 UTC.
constexpr double kSecondsFrom1970To2001 = 978307200.0;

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistNode = std::unique_ptr<void, PlistFree>;

// The library writes a date as the double seconds + microseconds / 10^6 and
// reads one back as its whole seconds cut towards zero and the microseconds
// left over, cut as well and without their sign. So some microseconds come
// back one off, others, which a file from elsewhere may hold, never come
// back at all, and a date less than a second before 2001 comes back after
// it. A date is read as one that comes back, and written as the microsecond
// that comes back as it, so a file we rewrite reads as what we read from it.

// The microseconds past `seconds` that the library reads, as `readDate`
// takes them, once it has written `microseconds` past `seconds`.
long long microsecondsReadBack(std::int32_t seconds, long long microseconds)
{
    double const written = seconds + static_cast<double>(microseconds) / 1000000;
    auto const whole = static_cast<long long>(written);
    auto part = static_cast<long long>(std::fabs(written - static_cast<double>(whole)) * 1000000);
    if (whole < 0)
        part = -part;
    return (whole - seconds) * 1000000 + part;
}

std::optional<std::int32_t> microsecondsToWrite(std::int32_t seconds, std::int32_t microseconds)
{
    for (auto const candidate : { microseconds, microseconds + 1, microseconds - 1 }) {
        if (microsecondsReadBack(seconds, candidate) == microseconds)
            return candidate;
    }
    return std::nullopt;
}

// A date the library read, as seconds since 2001.
double readDate(std::int32_t seconds, std::int32_t microseconds)
{
    // Before 2001 the library drops the sign of the microseconds.
    long long part = seconds < 0 ? -std::abs(static_cast<long long>(microseconds)) : microseconds;
    long long whole = seconds;
    if (part < 0) {
        whole -= 1;
        part += 1000000;
    }
    auto const floorSeconds = static_cast<std::int32_t>(std::max<long long>(whole, std::numeric_limits<std::int32_t>::min()));
    if (!microsecondsToWrite(floorSeconds, static_cast<std::int32_t>(part)))
        part = microsecondsReadBack(floorSeconds, part);
    return static_cast<double>(whole) + static_cast<double>(part) / 1e6;
}

std::optional<PlistValue> fromNode(plist_t node, int depth)
{
    // A hostile file could nest deeply enough to exhaust the stack.
    if (!node || depth > kMaximumPropertyListDepth)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        return PlistValue(flag != 0);
    }
    case PLIST_UINT: {
        std::uint64_t number = 0;
        plist_get_uint_val(node, &number);
        // The library keeps every integer unsigned; negative numbers come back
        // as their two's complement.
        return PlistValue(static_cast<std::int64_t>(number));
    }
    case PLIST_REAL: {
        double number = 0;
        plist_get_real_val(node, &number);
        return PlistValue(number);
    }
    case PLIST_STRING: {
        // Read in place: a list's texts are copied once, into the value.
        char const* text = plist_get_string_ptr(node, nullptr);
        std::string result = text ? text : "";
        // A text we could not write back is no text we can read.
        if (!isValidUTF8(result))
            return std::nullopt;
        return PlistValue(std::move(result));
    }
    case PLIST_KEY: {
        char* text = nullptr;
        plist_get_key_val(node, &text);
        std::string result = text ? text : "";
        std::free(text);
        if (!isValidUTF8(result))
            return std::nullopt;
        return PlistValue(std::move(result));
    }
    case PLIST_UID: {
        std::uint64_t number = 0;
        plist_get_uid_val(node, &number);
        return PlistValue(static_cast<std::int64_t>(number));
    }
    case PLIST_DATE: {
        std::int32_t seconds = 0, microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        return PlistValue(PlistValue::Date { kSecondsFrom1970To2001 + readDate(seconds, microseconds) });
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        auto const* bytes = reinterpret_cast<std::uint8_t const*>(plist_get_data_ptr(node, &length));
        PlistValue::Data data(bytes, bytes ? bytes + length : bytes);
        return PlistValue(std::move(data));
    }
    case PLIST_ARRAY: {
        // Walked with the library's iterator, one step an item: asked for
        // by number, an item of a binary list's array is found by walking
        // from the first, so reading an array of 60,000 items took a minute.
        PlistValue::Array array;
        array.reserve(plist_array_get_size(node));
        plist_array_iter iterator = nullptr;
        plist_array_new_iter(node, &iterator);
        std::unique_ptr<void, decltype(&std::free)> const ownedIterator(iterator, &std::free);
        for (;;) {
            plist_t element = nullptr;
            plist_array_next_item(node, iterator, &element);
            if (!element)
                break;
            auto item = fromNode(element, depth + 1);
            if (!item)
                return std::nullopt;
            array.push_back(std::move(*item));
        }
        return PlistValue(std::move(array));
    }
    case PLIST_DICT: {
        PlistValue::Dictionary dictionary;
        std::unordered_map<std::string, std::size_t> positions;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iterator, &key, &item);
            if (!key)
                break;
            std::string name = key;
            std::free(key);
            auto value = fromNode(item, depth + 1);
            if (!value || !isValidUTF8(name)) {
                std::free(iterator);
                return std::nullopt;
            }
            // A key written twice reads as its last value, as other
            // writers take it; the binary reader hands us both. Most
            // dictionaries are a handful of keys, searched faster in place
            // than through an index; a large one gets the index.
            auto& entries = dictionary.entries();
            if (entries.size() >= kIndexedDictionarySize && positions.empty()) {
                for (std::size_t i = 0; i < entries.size(); ++i)
                    positions.emplace(entries[i].first, i);
            }
            if (entries.size() < kIndexedDictionarySize) {
                if (auto* existing = dictionary.find(name)) {
                    *existing = std::move(*value);
                    continue;
                }
            } else if (auto [position, added] = positions.try_emplace(name, entries.size()); !added) {
                entries[position->second].second = std::move(*value);
                continue;
            }
            entries.emplace_back(std::move(name), std::move(*value));
        }
        std::free(iterator);
        return PlistValue(std::move(dictionary));
    }
    default:
        return std::nullopt;
    }
}

// Whether the library writes the text as it is: it takes UTF-8 only, and
// stops at a null character, silently dropping the rest.
bool isWritableText(std::string const& text)
{
    return isValidUTF8(text) && text.find('\0') == std::string::npos;
}

// Null when the value cannot be written truthfully: a text that is not
// UTF-8 (the library would write bytes no reader takes back) or that holds
// a null character, or a date beyond what the formats' seconds hold.
plist_t toNode(PlistValue const& value)
{
    switch (value.type()) {
    case PlistValue::Type::String:
        if (!isWritableText(*value.string()))
            return nullptr;
        return plist_new_string(value.string()->c_str());
    case PlistValue::Type::Integer:
        return plist_new_uint(static_cast<std::uint64_t>(*value.integer()));
    case PlistValue::Type::Real:
        return plist_new_real(*value.real());
    case PlistValue::Type::Boolean:
        return plist_new_bool(*value.boolean() ? 1 : 0);
    case PlistValue::Type::Date: {
        double const since2001 = value.date()->unixSeconds - kSecondsFrom1970To2001;
        double const whole = std::floor(since2001);
        if (!std::isfinite(whole) || whole < std::numeric_limits<std::int32_t>::min() || whole > std::numeric_limits<std::int32_t>::max())
            return nullptr;
        auto const seconds = static_cast<std::int32_t>(whole);
        auto const microseconds = static_cast<std::int32_t>(std::lround((since2001 - whole) * 1e6));
        auto const written = microsecondsToWrite(seconds, microseconds);
        if (!written)
            return nullptr;
        return plist_new_date(seconds, *written);
    }
    case PlistValue::Type::Data: {
        auto const& data = *value.data();
        return plist_new_data(reinterpret_cast<char const*>(data.data()), data.size());
    }
    case PlistValue::Type::Array: {
        PlistNode array(plist_new_array());
        for (auto const& item : *value.array()) {
            plist_t node = toNode(item);
            if (!node)
                return nullptr;
            plist_array_append_item(array.get(), node);
        }
        return array.release();
    }
    case PlistValue::Type::Dictionary: {
        PlistNode dictionary(plist_new_dict());
        for (auto const& [key, item] : value.dictionary()->entries()) {
            plist_t node = isWritableText(key) ? toNode(item) : nullptr;
            if (!node)
                return nullptr;
            plist_dict_set_item(dictionary.get(), key.c_str(), node);
        }
        return dictionary.release();
    }
    }
    return nullptr;
}

bool looksLikePropertyList(std::string_view bytes)
{
    if (bytes.substr(0, 6) == "bplist")
        return true;
    // The XML reader takes anything starting with '<'; skip leading space.
    auto const start = bytes.find_first_not_of(" \t\r\n");
    if (start != std::string_view::npos && bytes.substr(start, 3) == "\xEF\xBB\xBF")
        return true;
    return start != std::string_view::npos && bytes[start] == '<';
}

}

PlistValue const* PlistDictionary::find(std::string_view key) const
{
    for (auto const& [name, value] : m_entries) {
        if (name == key)
            return &value;
    }
    return nullptr;
}

PlistValue* PlistDictionary::find(std::string_view key)
{
    for (auto& [name, value] : m_entries) {
        if (name == key)
            return &value;
    }
    return nullptr;
}

void PlistDictionary::set(std::string key, PlistValue value)
{
    if (auto* existing = find(key)) {
        *existing = std::move(value);
        return;
    }
    m_entries.emplace_back(std::move(key), std::move(value));
}

bool PlistDictionary::erase(std::string_view key)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->first == key) {
            m_entries.erase(it);
            return true;
        }
    }
    return false;
}

bool PlistDictionary::operator==(PlistDictionary const& other) const
{
    if (m_entries.size() != other.m_entries.size())
        return false;
    // Key order is not part of a dictionary's meaning.
    for (auto const& [key, value] : m_entries) {
        auto const* theirs = other.find(key);
        if (!theirs || !(*theirs == value))
            return false;
    }
    return true;
}

PlistValue const* PlistValue::member(std::string_view key) const
{
    auto const* dict = dictionary();
    return dict ? dict->find(key) : nullptr;
}

PlistReadResult parsePropertyList(std::string_view bytes)
{
    PlistReadResult result;
    if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max() || !looksLikePropertyList(bytes)) {
        result.error = PlistReadError::Unreadable;
        result.message = "not a property list";
        return result;
    }
    bool const binary = bytes.substr(0, 6) == "bplist";
    if (binary ? !isBinaryPropertyListReadable(bytes) : !isXmlPropertyListReadable(bytes)) {
        result.error = PlistReadError::Unreadable;
        result.message = "the property list holds what cannot be read safely";
        return result;
    }
    plist_t raw = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &raw);
    PlistNode node(raw);
    if (!node) {
        result.error = PlistReadError::Unreadable;
        result.message = "the property list does not parse";
        return result;
    }
    result.value = fromNode(node.get(), 0);
    if (!result.value) {
        result.error = PlistReadError::Unreadable;
        result.message = "the property list holds a value that cannot be read";
    }
    return result;
}

PlistReadResult readPropertyList(std::filesystem::path const& path)
{
    auto bytes = files::readFile(path);
    if (!bytes) {
        PlistReadResult result;
        std::error_code error;
        bool const present = std::filesystem::exists(path, error);
        result.error = present ? PlistReadError::Unreadable : PlistReadError::Missing;
        result.message = present ? "the file cannot be read" : "no such file";
        return result;
    }
    return parsePropertyList(*bytes);
}

std::optional<std::string> serializePropertyList(PlistValue const& value, PlistFormat format)
{
    PlistNode node(toNode(value));
    if (!node)
        return std::nullopt;
    char* bytes = nullptr;
    std::uint32_t length = 0;
    if (format == PlistFormat::Xml) {
        plist_to_xml(node.get(), &bytes, &length);
        if (!bytes)
            return std::nullopt;
        std::string result(bytes, length);
        plist_to_xml_free(bytes);
        return result;
    }
    plist_to_bin(node.get(), &bytes, &length);
    if (!bytes)
        return std::nullopt;
    std::string result(bytes, length);
    plist_to_bin_free(bytes);
    return result;
}

bool writePropertyList(std::filesystem::path const& path, PlistValue const& value, PlistFormat format, mode_t mode)
{
    auto bytes = serializePropertyList(value, format);
    if (!bytes)
        return false;
    return files::writeAtomically(path, *bytes, mode);
}

}
