#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Service answers and records keep their members in the order they came.
using Json = nlohmann::ordered_json;

// Bounds on a text to be parsed, which may come from anyone. A parsed value
// takes tens of bytes for each byte of its text (`{},` is three bytes and
// an object), so a list answer of millions of empty records would take
// gigabytes and a minute to parse before anyone could look at it. A text
// past a bound is refused before any of it is parsed.
//
// Deeper than any answer the service or the push host sends: copying or
// walking a value recurses per level, so a deeper one would exhaust the
// stack of whoever touches it next.
constexpr int kDeepestJson = 128;
// Arrays, objects and the items and members that follow a first one: a
// bound on the values of the text, counted without parsing it. Far above
// a list answer of a thousand records of thirty fields each.
constexpr std::size_t kMostJsonValues = 250'000;
// Members of one object: a member is found by walking the members before
// it in order, so parsing an object costs the square of their number.
constexpr std::size_t kMostJsonObjectMembers = 4'096;

// Any JSON value; absent when the text is not JSON or is past one of the
// bounds above. Never throws.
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
