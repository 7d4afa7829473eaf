#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Service answers and records keep their members in the order they came.
using Json = nlohmann::ordered_json;

// Any JSON value; absent when the text is not JSON or is nested deeper than
// 128 arrays and objects. Never throws.
std::optional<Json> parseJson(std::string_view text);
// Only a JSON object; absent for other JSON values and for non-JSON.
std::optional<Json> parseJsonObject(std::string_view text);

// Compact text; bytes that are not UTF-8 are replaced rather than thrown on.
std::string writeJson(Json const& value);

// A value as text: a string as it is, a number as decimal text. Any other
// type counts as absent, so a value of the wrong type never throws.
std::optional<std::string> jsonText(Json const& value);
// The member `key` of an object as text, by the rule above.
std::optional<std::string> jsonText(Json const& object, std::string_view key);
std::string jsonTextOr(Json const& object, std::string_view key, std::string_view fallback = {});

// The member `key` of an object; null when `object` is no object or lacks it.
Json const* jsonMember(Json const& object, std::string_view key);

}
