/*
 * Parsing turns outside text into an optional value and never throws, so a bad answer becomes an
 * empty result. Before any parsing, the text is checked against bounds: 128 levels of nesting,
 * kMostJsonValues values and kMostJsonObjectMembers members in any one object. The text accessors
 * read a member as text only when it holds a string or a number. Writing is compact, keeps members
 * in the order they were set, and does not fail on bytes that are not UTF-8.
 */
#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A top-level array, string or number parses as JSON but not as an object.
TEST(Json, ParsingNeverThrowsAndReportsNonObjects)
{
    struct Case {
        std::string_view text;
        bool isJson;
        bool isObject;
    } const cases[] = {
        { R"({"success":"abc"})", true, true },
        { R"([{"id":"1"}])", true, false },
        { R"("text")", true, false },
        { "42", true, false },
        { "", false, false },
        { "{", false, false },
        { R"({"a":})", false, false },
        { "<html>502 Bad Gateway</html>", false, false },
        { "{\"a\":\"\xff\"}", false, false }, // not UTF-8
        // the library would stop at a NUL and take what came before it
        { std::string_view("{\"a\":1}\0{\"b\":2}", 15), false, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseJson(c.text).has_value(), c.isJson);
        EXPECT_EQ(parseJsonObject(c.text).has_value(), c.isObject);
    }
}

TEST(Json, RefusesTextNestedDeeperThanTheBoundWithoutExhaustingTheStack)
{
    // arrays(2) gives "[[]]", two levels deep; objects(2) gives {"a":{"a":1}}, also two levels.
    auto arrays = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    auto objects = [](std::size_t depth) {
        std::string text;
        for (std::size_t level = 0; level < depth; ++level)
            text += R"({"a":)";
        text += "1";
        return text + std::string(depth, '}');
    };
    // 128 levels pass and 129 fail. Closing brackets that come first do not lower the count, so
    // the 130 levels after them are still refused. In the escaped-quote case, \" leaves the string
    // open, so its brackets are text; arrays(126) inside the object gives 127 levels, which
    // passes. In the escaped-backslash case, the string holds two escaped backslashes and ends at
    // the quote after them, so the 128 arrays inside the outer list reach 129 levels.
    struct Case {
        std::string name;
        std::string text;
        bool isJson;
    } const cases[] = {
        { "arrays at the bound", arrays(128), true },
        { "arrays one past the bound", arrays(129), false },
        { "objects at the bound", objects(128), true },
        { "objects one past the bound", objects(129), false },
        { "an answer nested 200,000 deep", R"({"success":)" + arrays(200000) + "}", false },
        { "unclosed brackets", std::string(300000, '['), false },
        { "closing brackets first", std::string(10, ']') + arrays(130), false },
        // brackets inside strings are text, not nesting
        { "brackets in a string", R"({"a":")" + std::string(1000, '[') + R"("})", true },
        { "an escaped quote keeps the string open", R"({"a":"\"[[[[","b":)" + arrays(126) + "}", true },
        { "an escaped backslash closes the string", R"(["\\\\",)" + arrays(128) + "]", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseJson(c.text).has_value(), c.isJson);
    }
}

// A text from outside with more values than any answer holds is refused
// before it is parsed, so millions of empty records cost a read of their
// bytes and no memory; an object of more members than the bound is too.
TEST(Json, RefusesTextsWithMoreValuesOrMembersThanTheBoundsBeforeParsingThem)
{
    // `[{},{},...]`: the list, each record and each comma count.
    auto emptyRecords = [](std::size_t count) {
        // Going by the cases, each opening bracket or brace and each comma counts. So n empty
        // records count 1 + n + (n - 1) = 2n, and n records reach the bound at kMostJsonValues /
        // 2. One more record goes 2 past it.
        std::string text = "[";
        for (std::size_t item = 0; item < count; ++item)
            text += item == 0 ? "{}" : ",{}";
        return text + "]";
    };
    // n numbers count only the list and the n - 1 commas, which is n, so numbers(kMostJsonValues)
    // sits exactly at the bound.
    auto numbers = [](std::size_t count) {
        std::string text = "[";
        for (std::size_t item = 0; item < count; ++item)
            text += item == 0 ? "1" : ",1";
        return text + "]";
    };
    auto members = [](std::size_t count) {
        std::string text = "{";
        for (std::size_t member = 0; member < count; ++member)
            text += (member == 0 ? "\"" : ",\"") + std::to_string(member) + "\":1";
        return text + "}";
    };
    // The member bound is per object: two full objects in one list pass. The long list's commas
    // count as values, not as members of the object around it.
    struct Case {
        std::string name;
        std::string text;
        bool isJson;
    } const cases[] = {
        { "empty records at the bound", emptyRecords(kMostJsonValues / 2), true },
        { "one empty record past the bound", emptyRecords(kMostJsonValues / 2 + 1), false },
        { "two million empty records", emptyRecords(2'000'000), false },
        { "numbers at the bound", numbers(kMostJsonValues), true },
        { "one number past the bound", numbers(kMostJsonValues + 1), false },
        { "an object with as many members as the bound", members(kMostJsonObjectMembers), true },
        { "an object with one member more", members(kMostJsonObjectMembers + 1), false },
        { "as many members spread over two objects", "[" + members(kMostJsonObjectMembers) + "," + members(kMostJsonObjectMembers) + "]", true },
        // commas inside strings are text, not values
        { "a string of commas", R"({"a":")" + std::string(kMostJsonValues * 2, ',') + R"("})", true },
        { "a member holding a long list", R"({"a":)" + numbers(kMostJsonObjectMembers * 2) + R"(,"b":2})", true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseJson(c.text).has_value(), c.isJson);
    }
    // What is kept is the whole text, as it came.
    auto const list = parseJson(emptyRecords(kMostJsonValues / 2));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), kMostJsonValues / 2);
    auto const object = parseJson(members(kMostJsonObjectMembers));
    ASSERT_TRUE(object);
    EXPECT_EQ(object->size(), kMostJsonObjectMembers);
    EXPECT_EQ(object->begin().key(), "0");
}

TEST(Json, TextAccessorsTurnTextsAndNumbersIntoTextAndNothingElse)
{
    // Numbers come back as their shortest text: 3.0 gives "3", and the unsigned 64-bit maximum
    // comes back digit for digit. Booleans, null, lists, objects and missing keys all give
    // nothing.
    auto const object = *parseJsonObject(R"({
        "name": "Aurora", "likes": 12, "negative": -3, "ratio": 0.5, "whole": 3.0,
        "big": 18446744073709551615, "flag": true, "none": null, "list": [1], "creator": {"id": "7"}
    })");
    struct Case {
        char const* key;
        std::optional<std::string> text;
    } const cases[] = {
        { "name", "Aurora" },
        { "likes", "12" },
        { "negative", "-3" },
        { "ratio", "0.5" },
        { "whole", "3" },
        { "big", "18446744073709551615" },
        { "flag", std::nullopt },
        { "none", std::nullopt },
        { "list", std::nullopt },
        { "creator", std::nullopt },
        { "missing", std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(jsonText(object, c.key), c.text) << c.key;

    // jsonTextOr falls back whenever jsonText gives nothing, including for a boolean. On a
    // non-object, jsonMember gives nullptr and jsonText gives nothing.
    EXPECT_EQ(jsonTextOr(object, "flag", "fallback"), "fallback");
    EXPECT_EQ(jsonText(*jsonMember(object, "creator"), "id"), "7");
    EXPECT_EQ(jsonMember(Json::array({ 1, 2 }), "id"), nullptr);
    EXPECT_EQ(jsonText(Json::array({ 1 }), "id"), std::nullopt);
}

TEST(Json, WritingIsCompactKeepsOrderAndSurvivesBadBytes)
{
    Json value = Json::object();
    // "z" is set before "a" and is written first, so writing keeps the order members were set in,
    // not key order.
    value["z"] = "last in the alphabet, first in the text";
    value["a"] = Json::array({ 1, "two" });
    EXPECT_EQ(writeJson(value), R"({"z":"last in the alphabet, first in the text","a":[1,"two"]})");

    Json bad = Json::object();
    // The lone \xe9 byte is not valid UTF-8. It is written as the replacement bytes the test
    // expects, and writing does not fail.
    bad["name"] = std::string("caf\xe9");
    EXPECT_EQ(writeJson(bad), "{\"name\":\"caf\xEF\xBF\xBD\"}");
}

}
