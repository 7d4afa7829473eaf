// JSON values and property-list values, each as the other: what the theme
// metadata file keeps of a service record, and what My Themes reads back.
#include "platform/foundation/JsonPlist.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using platform::Json;
using platform::PlistDictionary;
using platform::PlistValue;

namespace {

// nested(2) gives [["deepest"]]; nested(0) gives the bare string.
Json nested(int depth)
{
    Json value = "deepest";
    for (int level = 0; level < depth; ++level)
        value = Json::array({ value });
    return value;
}

}

TEST(JsonPlist, EveryJsonTypeBecomesTheSamePlistTypeAndNullsAreLeftOut)
{
    // An empty plist means the conversion gives nothing at all, as for a top-level null.
    struct Case {
        char const* name;
        Json json;
        std::optional<PlistValue> plist;
    };
    PlistDictionary object;
    object.set("id", PlistValue(7));
    object.set("list", PlistValue(PlistValue::Array { PlistValue("two"), PlistValue(false) }));
    // The unsigned 64-bit maximum does not fit a signed integer, so it becomes a real instead of
    // wrapping; 18u fits and stays an integer. In the object, "note" is dropped and the list loses
    // its null, which leaves the two-element list built above.
    Case const cases[] = {
        { "text", "kim", PlistValue("kim") },
        { "negative integer", -3, PlistValue(std::int64_t(-3)) },
        { "unsigned within range", 18u, PlistValue(std::int64_t(18)) },
        { "unsigned past the signed range", std::numeric_limits<std::uint64_t>::max(), PlistValue(18446744073709551615.0) },
        { "real", 4.5, PlistValue(4.5) },
        { "boolean", true, PlistValue(true) },
        { "null", nullptr, std::nullopt },
        { "object with a null inside", Json::parse(R"({"id":7,"note":null,"list":["two",false,null]})"), PlistValue(object) },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::plistFromJson(c.json), c.plist);
    }
}

// The metadata reader refuses what nests deeper than 64 levels, so nothing
// deeper is written: the levels below are left out, the rest kept.
TEST(JsonPlist, NestingIsKeptDownToTheDepthTheReaderTakes)
{
    // With 65 or more levels, 65 arrays are kept and the innermost one is empty.
    struct Case {
        int nesting;
        int keptArrays;
        bool keepsTheText;
    } const cases[] = { { 64, 64, true }, { 65, 65, false }, { 80, 65, false } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.nesting);
        auto const converted = platform::plistFromJson(nested(c.nesting));
        ASSERT_TRUE(converted);
        PlistValue const* level = &*converted;
        int arrays = 0;
        // The walk stops at the first empty array without counting it, and the check below adds it
        // back. For 65 levels it walks 64 arrays, stops at the empty 65th, and gets 64 + 1 = 65.
        // For 64 levels it ends on the text, so nothing is added.
        for (; level->array(); ++arrays) {
            if (level->array()->empty())
                break;
            level = &level->array()->front();
        }
        EXPECT_EQ(arrays + (level->array() ? 1 : 0), c.keptArrays);
        EXPECT_EQ(level->string() != nullptr, c.keepsTheText);
    }
}

TEST(JsonPlist, PlistValuesReadBackAsJsonWithDatesInSecondsAndDataInBase64)
{
    PlistDictionary creator;
    creator.set("id", PlistValue(7));
    creator.set("rating", PlistValue(4.5));
    creator.set("verified", PlistValue(true));
    // The date comes back as seconds in a real (1330837567.0), and the bytes 'h','i' come back as
    // "aGk=".
    creator.set("joined", PlistValue(PlistValue::Date { 1330837567 }));
    creator.set("avatar", PlistValue(PlistValue::Data { 'h', 'i' }));
    creator.set("links", PlistValue(PlistValue::Array { PlistValue("a") }));
    EXPECT_EQ(platform::jsonFromPlist(PlistValue(creator)),
        Json::parse(R"({"id":7,"rating":4.5,"verified":true,"joined":1330837567.0,"avatar":"aGk=","links":["a"]})"));

    // A record with only JSON types, including an empty list and a mixed list, converts both ways
    // back to an equal value.
    auto const record = Json::parse(R"({"id":7,"username":"kim","stats":{"themes":12,"followers":[1,"two",false]},"links":[]})");
    EXPECT_EQ(platform::jsonFromPlist(*platform::plistFromJson(record)), record) << "what JSON holds comes back as it was";
}
