#include "Json.h"

#include <cmath>
#include <limits>

namespace platform {

namespace {

// Deeper than any answer the service or the push host sends; copying or
// walking a value recurses per level, so a deeper one would only exhaust
// the stack of whoever touches it next.
constexpr int maximumJsonDepth = 128;

// Counts brackets outside strings without recursing, so a hostile text
// nested a million deep costs one pass and no stack. A backslash inside a
// string hides the next byte, so an escaped quote does not end the string.
bool isNestedWithinBound(std::string_view text)
{
    int depth = 0;
    bool inString = false;
    for (size_t index = 0; index < text.size(); ++index) {
        char const byte = text[index];
        if (inString) {
            if (byte == '\\')
                ++index;
            else if (byte == '"')
                inString = false;
            continue;
        }
        switch (byte) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > maximumJsonDepth)
                return false;
            break;
        case ']':
        case '}':
            // A closing bracket with nothing open is no JSON at all.
            if (--depth < 0)
                return false;
            break;
        default:
            break;
        }
    }
    return true;
}

}

std::optional<Json> parseJson(std::string_view text)
{
    if (!isNestedWithinBound(text))
        return std::nullopt;
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

std::optional<Json> parseJsonObject(std::string_view text)
{
    auto value = parseJson(text);
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

std::string writeJson(Json const& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<std::string> jsonText(Json const& value)
{
    if (value.is_string())
        return value.get_ref<Json::string_t const&>();
    if (value.is_number_integer()) // signed and unsigned
        return value.dump();
    if (value.is_number_float()) {
        double const number = value.get<double>();
        // A whole number reads as one ("3", not "3.0"), as the service's
        // numbers print on the handset.
        if (std::isfinite(number) && std::floor(number) == number && std::fabs(number) < 9.0e15)
            return std::to_string(static_cast<long long>(number));
        return value.dump();
    }
    return std::nullopt;
}

std::optional<std::string> jsonText(Json const& object, std::string_view key)
{
    auto const* member = jsonMember(object, key);
    if (!member)
        return std::nullopt;
    return jsonText(*member);
}

std::string jsonTextOr(Json const& object, std::string_view key, std::string_view fallback)
{
    auto text = jsonText(object, key);
    return text ? *text : std::string(fallback);
}

Json const* jsonMember(Json const& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    auto found = object.find(key);
    if (found == object.end())
        return nullptr;
    return &*found;
}

}
