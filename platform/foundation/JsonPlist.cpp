/*
 * Converts values both ways between the JSON type and property-list values, recursing through
 * arrays and objects. The JSON-to-property-list direction goes through a private overload that
 * carries the nesting depth, so a value that is too deep, or of a type the format lacks, comes
 * back absent and its container leaves it out. The reverse direction never fails: every
 * property-list type maps to some JSON value.
 */
#include "JsonPlist.h"

#include "Crypto.h"

#include <cstdint>
#include <limits>
#include <string_view>

namespace platform {

namespace {

// The deepest nesting the property-list reader takes back.
constexpr int kDeepestNesting = 64;

std::optional<PlistValue> plistFromJson(Json const& value, int depth)
{
    // A top-level value has depth 0, so a value nested 64 levels in still converts. One at level
    // 65 is absent, which drops that whole subtree from its parent.
    if (depth > kDeepestNesting)
        return std::nullopt;
    switch (value.type()) {
    case Json::value_t::string:
        return PlistValue(value.get<std::string>());
    case Json::value_t::boolean:
        return PlistValue(value.get<bool>());
    case Json::value_t::number_integer:
        return PlistValue(value.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
        // Past the largest signed integer the format has only reals.
        auto const number = value.get<std::uint64_t>();
        // For example, 2^63 is one past the signed maximum, so it becomes a real; larger values
        // may lose their low digits as doubles.
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return PlistValue(static_cast<double>(number));
        return PlistValue(static_cast<std::int64_t>(number));
    }
    case Json::value_t::number_float:
        return PlistValue(value.get<double>());
    case Json::value_t::array: {
        PlistValue::Array array;
        for (auto const& item : value) {
            // A failed item is skipped rather than failing the array, so [1, null, 2] becomes an
            // array of two integers.
            if (auto converted = plistFromJson(item, depth + 1))
                array.push_back(std::move(*converted));
        }
        return PlistValue(std::move(array));
    }
    case Json::value_t::object: {
        PlistDictionary dictionary;
        // Members are walked in the order they came, since the JSON type keeps that order.
        for (auto const& [key, item] : value.items()) {
            if (auto converted = plistFromJson(item, depth + 1))
                dictionary.set(key, std::move(*converted));
        }
        return PlistValue(std::move(dictionary));
    }
    // Null lands here, as does any JSON type without a case above.
    default:
        return std::nullopt;
    }
}

}

std::optional<PlistValue> plistFromJson(Json const& value)
{
    // The public entry starts the depth count at zero.
    return plistFromJson(value, 0);
}

Json jsonFromPlist(PlistValue const& value)
{
    switch (value.type()) {
    case PlistValue::Type::String:
        return *value.string();
    case PlistValue::Type::Integer:
        return *value.integer();
    case PlistValue::Type::Real:
        return *value.real();
    case PlistValue::Type::Boolean:
        return *value.boolean();
    case PlistValue::Type::Date:
        return value.date()->unixSeconds;
    case PlistValue::Type::Data: {
        auto const& data = *value.data();
        // The bytes are read as characters only to be Base64-encoded; nothing else reads them.
        return base64Encode(std::string_view(reinterpret_cast<char const*>(data.data()), data.size()));
    }
    case PlistValue::Type::Array: {
        Json array = Json::array();
        for (auto const& item : *value.array())
            array.push_back(jsonFromPlist(item));
        return array;
    }
    case PlistValue::Type::Dictionary: {
        Json object = Json::object();
        for (auto const& [key, item] : value.dictionary()->entries())
            object[key] = jsonFromPlist(item);
        return object;
    }
    }
    // Reached only for a property-list type the switch does not name; it gives JSON null.
    return nullptr;
}

}
