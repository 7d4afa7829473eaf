#include "Json.h"

#include <array>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// Checks a text against the bounds in one pass over its bytes, counting
// brackets and commas outside strings: no recursion and no allocation, so a
// hostile text nested a million deep or holding millions of values costs a
// read of it and nothing more. A backslash inside a string hides the next
// byte, so an escaped quote does not end the string.
bool isWithinBounds(std::string_view text)
{
    // For each open array or object, whether it is an object and how many
    // commas have come directly inside it.
    struct Open {
        bool isObject;
        std::size_t commas;
    };
    std::array<Open, kDeepestJson> open {};
    int depth = 0;
    std::size_t values = 0;
    bool inString = false;
    for (std::size_t index = 0; index < text.size(); ++index) {
        char const byte = text[index];
        // The library's reader ends a text at a NUL byte and takes whatever
        // came before it, but a JSON text holds none, in a string or out.
        if (byte == '\0')
            return false;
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
            if (depth == kDeepestJson || ++values > kMostJsonValues)
                return false;
            open[depth++] = { byte == '{', 0 };
            break;
        case ']':
        case '}':
            // A closing bracket with nothing open is no JSON at all.
            if (depth == 0)
                return false;
            --depth;
            break;
        case ',':
            if (++values > kMostJsonValues)
                return false;
            // Members are the commas between them and one more.
            if (depth > 0 && open[depth - 1].isObject && ++open[depth - 1].commas >= kMostJsonObjectMembers)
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
    if (!isWithinBounds(text))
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
