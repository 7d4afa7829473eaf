/*
 * Checks the property-list reader and writer in both formats: values built in memory are
 * serialized, parsed back and compared, and hand-built binary lists push the parser against its
 * bounds. The helpers fromHex, bigEndian, hex and binaryList assemble a binary list byte by byte:
 * objects given in hex follow the header, an offset table follows them, and a trailer gives the
 * widths, the object count, the top object and where the table starts. Malformed, oversized or too
 * deeply nested input must come back with no value and the Unreadable error rather than abort.
 * readPropertyList and writePropertyList add the file side: a missing file, the file mode, and a
 * file left alone when a write is refused.
 */
#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

using namespace platform;

namespace {

// Builds a fresh root dictionary holding one value of each kind: text with non-ASCII characters, a
// small and a negative integer, a real, both booleans, a date, raw bytes, a mixed array holding a
// dictionary, a nested dictionary and an empty array. Each call gives equal content, so tests
// compare a parsed result against a second call. Created holds the same Unix seconds that the
// hand-written XML's When must read to below.
PlistValue everyType()
{
    PlistDictionary inner;
    inner.set("Inner", "é ü 🎨");
    PlistDictionary root;
    root.set("Name", "Aurora");
    root.set("Count", 42);
    root.set("Negative", std::int64_t { -7 });
    root.set("Ratio", 0.25);
    root.set("Active", true);
    root.set("Off", false);
    root.set("Created", PlistValue::Date { 1330837567.0 });
    root.set("Blob", PlistValue::Data { 0x00, 0x01, 0xff });
    PlistDictionary item;
    item.set("k", "v");
    root.set("List", PlistValue::Array { "a", 1, PlistValue(item) });
    root.set("Nested", PlistValue(inner));
    root.set("Empty", PlistValue::Array {});
    return PlistValue(root);
}

// Turns pairs of hex digits into bytes: fromHex("0aff") gives the two bytes 10 and 255. Because
// the loop needs i + 1 to be inside the text, a trailing odd digit is dropped, and a pair that is
// not hex makes std::stoi throw.
std::string fromHex(std::string_view hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

// The same values as everyType() (without "Empty"), written by another
// property-list writer in the binary format.
constexpr std::string_view kForeignBinary = "62706c6973743030da0102030405060708090a0b0c0d0e0f1516171a1b5641637469766554426c6f6255436f756e745743726561746564544c697374544e616d65584e65676174697665564e6573746564534f666655526174696f09430001ff102a3341b5032fbf000000a310111251611001d11314516b5176564175726f726113fffffffffffffff9d1181955496e6e65726600e9002000fc0020d83cdfa808233fd0000000000000081d24292f373c414a51555b5c60626b6f717376787a818a8d93a0a10000000000000101000000000000001c000000000000000000000000000000aa";

TEST(PropertyList, EveryTypeSurvivesARoundTripInBothFormats)
{
    for (auto format : { PlistFormat::Xml, PlistFormat::Binary }) {
        SCOPED_TRACE(format == PlistFormat::Xml ? "xml" : "binary");
        auto bytes = serializePropertyList(everyType(), format);
        ASSERT_TRUE(bytes);
        // The check holds both ways: binary output must start with the magic and XML output must
        // not.
        EXPECT_EQ(bytes->substr(0, 6) == "bplist", format == PlistFormat::Binary);
        auto back = parsePropertyList(*bytes);
        ASSERT_TRUE(back) << back.message;
        EXPECT_EQ(*back.value, everyType());
        // Keys keep the order they were written in.
        EXPECT_EQ(back.value->dictionary()->entries().front().first, "Name");
        EXPECT_EQ(back.value->dictionary()->entries().back().first, "Empty");
    }
}

TEST(PropertyList, ReadsABinaryListFromAnotherWriter)
{
    // The foreign bytes hold no "Empty", so the expected value drops that key before the
    // comparison.
    auto result = parsePropertyList(fromHex(kForeignBinary));
    ASSERT_TRUE(result) << result.message;
    auto expected = everyType();
    expected.dictionary()->erase("Empty");
    EXPECT_EQ(*result.value, expected);
}

TEST(PropertyList, ReadsAHandWrittenXmlList)
{
    // The text exercises an entity inside a string, a date in text form and base64 data, besides
    // nesting a dictionary in an array.
    auto result = parsePropertyList(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>Themes</key>
	<array>
		<dict><key>Active</key><true/><key>Name</key><string>Aurora &amp; Co</string></dict>
	</array>
	<key>Count</key><integer>3</integer>
	<key>When</key><date>2012-03-04T05:06:07Z</date>
	<key>Blob</key><data>AAH/</data>
</dict>
</plist>)");
    ASSERT_TRUE(result) << result.message;
    auto const& root = *result.value;
    auto const* theme = &root.member("Themes")->array()->at(0);
    EXPECT_EQ(*theme->member("Name")->string(), "Aurora & Co");
    EXPECT_TRUE(*theme->member("Active")->boolean());
    EXPECT_EQ(*root.member("Count")->integer(), 3);
    EXPECT_DOUBLE_EQ(root.member("When")->date()->unixSeconds, 1330837567.0);
    EXPECT_EQ(*root.member("Blob")->data(), (PlistValue::Data { 0x00, 0x01, 0xff }));
}

// Every damaged or foreign input must give no value and the Unreadable error, never an empty list
// that looks valid. Cutting the binary in half or dropping its last ten bytes damages the trailer
// the binary reader starts from.
TEST(PropertyList, BrokenInputIsUnreadableNeverEmpty)
{
    auto const binary = *serializePropertyList(everyType(), PlistFormat::Binary);
    auto const xml = *serializePropertyList(everyType(), PlistFormat::Xml);
    struct Case {
        char const* name;
        std::string bytes;
    } const cases[] = {
        { "empty", "" },
        { "plain text", "Name = Aurora" },
        { "JSON", R"({"Name": "Aurora"})" },
        { "truncated binary", binary.substr(0, binary.size() / 2) },
        { "binary without its trailer", binary.substr(0, binary.size() - 10) },
        { "binary header only", "bplist00" },
        { "truncated XML", xml.substr(0, xml.size() / 2) },
        { "unclosed tag", "<plist><dict><key>A</key><string>b</dict></plist>" },
        { "XML garbage", "<<<>>>" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = parsePropertyList(c.bytes);
        EXPECT_FALSE(result.value.has_value());
        EXPECT_EQ(result.error, PlistReadError::Unreadable);
    }
}

// Writes the low `width` bytes of value, most significant first: bigEndian(0x0102, 2) gives byte 1
// then byte 2. The index counts down from width - 1 to 0, and bytes above `width` are dropped when
// the value does not fit.
std::string bigEndian(std::uint64_t value, std::size_t width)
{
    std::string bytes;
    for (std::size_t index = width; index-- > 0;)
        bytes.push_back(static_cast<char>(value >> (8 * index) & 0xff));
    return bytes;
}

// A binary list of the given objects (each in hex, the first the top one),
// with offsets and references `width` bytes wide.
std::string binaryList(std::vector<std::string> const& objects, std::size_t width = 1)
{
    std::string bytes = "bplist00";
    std::string table;
    for (auto const& object : objects) {
        // Each offset is taken before its object is appended, so the first object sits at offset
        // 8, just after the header, and each offset must fit in `width` bytes.
        table += bigEndian(bytes.size(), width);
        bytes += fromHex(object);
    }
    auto const tableOffset = bytes.size();
    bytes += table;
    // The 32-byte trailer: six zero bytes, the offset width, the reference width, an 8-byte object
    // count, an 8-byte top index that is always 0 (the first object is the top one) and the 8-byte
    // offset of the table.
    bytes += std::string(6, '\0') + bigEndian(width, 1) + bigEndian(width, 1);
    bytes += bigEndian(objects.size(), 8) + bigEndian(0, 8) + bigEndian(tableOffset, 8);
    return bytes;
}

// Spells bigEndian's bytes in lower-case hex: hex(258, 2) gives "0102". The unsigned cast keeps a
// byte above 0x7f from shifting to a negative index.
std::string hex(std::uint64_t value, std::size_t width)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (char byte : bigEndian(value, width)) {
        text += digits[static_cast<unsigned char>(byte) >> 4];
        text += digits[byte & 0x0f];
    }
    return text;
}

// Arrays each holding the next, `depth` of them.
std::string nestedBinaryList(std::size_t depth)
{
    // Object `level` refers to index level + 1 through a 4-byte reference, and the last object
    // ends the chain, so depth 512 gives 511 referring arrays and one final one. binaryList gets
    // width 4 so the trailer's reference width matches those references.
    std::vector<std::string> objects;
    for (std::size_t level = 0; level + 1 < depth; ++level)
        objects.push_back("a1" + hex(level + 1, 4));
    objects.push_back("a0");
    return binaryList(objects, 4);
}

TEST(PropertyList, ABinaryObjectTheLibraryCannotTakeIsUnreadableNotAnAbort)
{
    // A dictionary of one key and the ASCII value "v".
    auto withKey = [](std::string const& key) { return binaryList({ "d10102", key, "5176" }); };
    // Most cases pair a readable object with one change that must make it unreadable (a NUL unit,
    // a length larger than the file, a length that is no integer, a date out of range, not a
    // number or cut short), so each failure isolates one check. With an empty object list the
    // trailer declares zero objects while still naming index 0 as the top.
    struct Case {
        char const* name;
        std::string bytes;
        bool readable;
    } const cases[] = {
        { "a UTF-16 string", binaryList({ "6200610062" }), true },
        { "a UTF-16 string holding U+0000", binaryList({ "6200610000" }), false },
        { "a long UTF-16 string holding U+0000", binaryList({ "6f1002"
                                                              "00610000" }),
            false },
        { "a UTF-16 key", withKey("6200610062"), true },
        { "a UTF-16 key holding U+0000", withKey("6200000062"), false },
        { "a UTF-16 string longer than the file", binaryList({ "6f137fffffffffffffff00610062" }), false },
        { "a UTF-16 length of no integer", binaryList({ "6f2002"
                                                        "00610062" }),
            false },
        { "a date", binaryList({ "3341b5032fbf000000" }), true },
        { "a date past 32-bit seconds", binaryList({ "337e37e43c8800759c" }), false },
        { "a date that is no number", binaryList({ "337ff8000000000000" }), false },
        { "a date cut short", binaryList({ "3341b503" }), false },
        { "arrays nested to the bound", nestedBinaryList(512), true },
        { "arrays nested past the bound", nestedBinaryList(513), false },
        { "arrays nested 100,000 deep", nestedBinaryList(100000), false },
        { "an array holding itself", binaryList({ "a100" }), false },
        { "a reference past the table", binaryList({ "a105" }), false },
        { "a top object past the table", binaryList({}), false },
    };
    // Value and error must agree: a readable case has a value and None, an unreadable one neither
    // value nor anything but Unreadable.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = parsePropertyList(c.bytes);
        EXPECT_EQ(result.value.has_value(), c.readable) << result.message;
        EXPECT_EQ(result.error, c.readable ? PlistReadError::None : PlistReadError::Unreadable);
    }
    // The readable forms must also decode to the expected values, including a key given in UTF-16.
    EXPECT_EQ(*parsePropertyList(binaryList({ "6200610062" })).value, PlistValue("ab"));
    // Two references to one object read as two equal items.
    EXPECT_EQ(*parsePropertyList(binaryList({ "a20101", "5161" })).value, (PlistValue::Array { "a", "a" }));
    EXPECT_EQ(*parsePropertyList(withKey("6200610062")).value->member("ab"), PlistValue("v"));
}

TEST(PropertyList, SharedObjectsThatWouldUnpackToMillionsOfValuesAreUnreadable)
{
    // Forty arrays, each holding the next twice: 2^40 values once unpacked.
    std::vector<std::string> objects;
    // Each of the 39 arrays holds two one-byte references to the next index, ending in a single
    // leaf, so unpacking doubles the count at every level and the parser must refuse rather than
    // expand.
    for (std::uint64_t level = 0; level + 1 < 40; ++level)
        objects.push_back("a2" + hex(level + 1, 1) + hex(level + 1, 1));
    objects.push_back("5161");
    auto result = parsePropertyList(binaryList(objects));
    EXPECT_FALSE(result.value.has_value());
    EXPECT_EQ(result.error, PlistReadError::Unreadable);

    // Ten such levels are a thousand values, which is fine.
    objects.erase(objects.begin(), objects.end() - 10);
    for (std::uint64_t level = 0; level + 1 < 10; ++level)
        objects[level] = "a2" + hex(level + 1, 1) + hex(level + 1, 1);
    EXPECT_TRUE(parsePropertyList(binaryList(objects)));
}

// One object referred to many times: the file stays small, the unpacked
// list does not.
TEST(PropertyList, OneObjectReferredToOverAndOverIsUnreadablePastTheBounds)
{
    // An array of `references` four-byte references, all to index 1, which is a data object of
    // objectBytes bytes (each pair of '7' digits makes one byte). bomb(2000, 4096) unpacks to
    // 8,192,000 bytes and must read; bomb(20000, 4096) unpacks to 81,920,000 bytes and must not.
    // The 70,000 references to one byte take 280,000 bytes of file and unpack to only 70,000 bytes
    // of data, yet must be refused too.
    auto bomb = [](std::uint64_t references, std::uint64_t objectBytes) {
        std::string array = "af12" + hex(references, 4);
        for (std::uint64_t index = 0; index < references; ++index)
            array += hex(1, 4);
        std::string const data = "4f13" + hex(objectBytes, 8) + std::string(objectBytes * 2, '7');
        return binaryList({ array, data }, 4);
    };
    struct Case {
        char const* name;
        std::string bytes;
        bool readable;
    } const cases[] = {
        { "4 KB referred to 2,000 times", bomb(2000, 4096), true },
        { "4 KB referred to 20,000 times (80 MB unpacked)", bomb(20000, 4096), false },
        { "a small value referred to 70,000 times", bomb(70000, 1), false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = parsePropertyList(c.bytes);
        EXPECT_EQ(result.value.has_value(), c.readable) << result.message;
        // Each file stays under 300,000 bytes, so a refusal comes from what the references unpack
        // to, not from the file's size.
        EXPECT_LT(c.bytes.size(), std::size_t(300'000)) << "the file itself is small";
    }
}

// Files that other programs write (user defaults, an application's
// Info.plist, WinterBoard's preferences) can hold tens of thousands of
// references to one object, and each reads as a value of its own. Such a
// list reads whole, each item as written, in time that follows the
// references; past what its references may unpack to, it is unreadable.
// 60,000 references to one text of 512 bytes took up to two minutes to read.
TEST(PropertyList, AFloodOfReferencesToOneObjectReadsWholeUpToWhatItUnpacksTo)
{
    // An array of `references` references to one ASCII text of `length`
    // bytes, written byte by byte.
    auto flood = [](std::uint64_t references, std::uint64_t length) {
        // Same shape as bomb above, but the referred object is a text of `length` bytes, each
        // matching the 'x' characters the readable cases compare against. 16,000 × 512 = 8,192,000
        // bytes must read whole; 60,000 × 512 = 30,720,000 bytes must be refused.
        std::string array = "af12" + hex(references, 4);
        for (std::uint64_t index = 0; index < references; ++index)
            array += hex(1, 4);
        std::string text = "5f12" + hex(length, 4);
        for (std::uint64_t index = 0; index < length; ++index)
            text += "78";
        return binaryList({ array, text }, 4);
    };
    struct Case {
        char const* name;
        std::uint64_t references;
        std::uint64_t length;
        bool readable;
    } const cases[] = {
        { "50,000 references to one byte", 50'000, 1, true },
        { "16,000 references to 512 bytes (8 MB unpacked)", 16'000, 512, true },
        { "60,000 references to 512 bytes (30 MB unpacked)", 60'000, 512, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const bytes = flood(c.references, c.length);
        EXPECT_LT(bytes.size(), std::size_t(300'000)) << "the file itself is small";
        auto const result = parsePropertyList(bytes);
        // ASSERT stops the case on a wrong outcome before the array below is dereferenced.
        ASSERT_EQ(result.value.has_value(), c.readable) << result.message;
        if (!c.readable) {
            EXPECT_EQ(result.error, PlistReadError::Unreadable);
            continue;
        }
        // Each reference must come back as its own equal item and the count must match the
        // references written, so shared objects are neither merged nor dropped.
        auto const* items = result.value->array();
        ASSERT_TRUE(items);
        ASSERT_EQ(items->size(), c.references);
        PlistValue const text(std::string(c.length, 'x'));
        EXPECT_TRUE(std::all_of(items->begin(), items->end(), [&](PlistValue const& item) { return item == text; }));
    }
}

TEST(PropertyList, XmlNestedPastTheBoundIsUnreadableAndTagsInCommentsDoNotCount)
{
    // Arrays and dictionaries in turn, `depth` of them, around one value.
    auto nested = [](std::size_t depth, std::string_view before = "", std::string_view inside = "<string>x</string>") {
        std::string text = "<plist version=\"1.0\">" + std::string(before);
        for (std::size_t level = 0; level < depth; ++level)
            text += level % 2 ? "<dict><key>k</key>" : "<array>";
        text += inside;
        for (std::size_t level = depth; level-- > 0;)
            text += level % 2 ? "</dict>" : "</array>";
        return text + "</plist>";
    };
    auto repeated = [](std::string_view text, std::size_t times) {
        std::string result;
        for (std::size_t index = 0; index < times; ++index)
            result += text;
        return result;
    };
    // 511 real levels plus self-closing empties stay within the 512 bound because an empty
    // container opens nothing; tags inside a comment or CDATA must not count. The last case has
    // 515 real levels after a comment of ten closing tags, which must not bring the count down to
    // 505.
    struct Case {
        char const* name;
        std::string text;
        bool readable;
    } const cases[] = {
        { "nested to the bound", nested(512), true },
        { "nested past the bound", nested(513), false },
        { "nested 200,000 deep", nested(200000), false },
        { "empty containers open nothing", nested(511, "", "<array/><dict/><array />"), true },
        { "opening tags in a comment", nested(511, "", "<!-- " + repeated("<array>", 10) + " --><string>x</string>"), true },
        { "opening tags in character data", nested(511, "", "<string><![CDATA[" + repeated("<array>", 10) + "]]></string>"), true },
        { "closing tags in a comment make no room", nested(515, "<!-- " + repeated("</array>", 10) + " -->"), false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = parsePropertyList(c.text);
        EXPECT_EQ(result.value.has_value(), c.readable) << result.message;
    }
}

// Each read value is rewritten and reread three times, and every pass is compared with the first
// read, so any drift the writer brings in would show on a later pass.
TEST(PropertyList, ADateFromAnotherWriterReadsTheSameAfterWeRewriteIt)
{
    // Dates with fractions of a second as another writer stores them: the
    // library cuts them to microseconds, and some of those it cannot write.
    struct Case {
        char const* name;
        char const* date;
    } const cases[] = {
        { "126 microseconds past", "3341b8739200000842" },
        { "121 microseconds past", "3341b87392000007ee" },
        { "a microsecond short of the next second", "3341b8739200ffffef" },
        { "before 2001", "33c08f40004189374c" },
        { "half a second", "334029000000000000" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const read = parsePropertyList(binaryList({ c.date }));
        ASSERT_TRUE(read.value.has_value()) << read.message;
        auto value = *read.value;
        for (int rewrite = 1; rewrite <= 3; ++rewrite) {
            auto const back = parsePropertyList(*serializePropertyList(value, PlistFormat::Binary));
            ASSERT_TRUE(back.value.has_value()) << back.message;
            EXPECT_EQ(*back.value, *read.value) << "after rewrite " << rewrite;
            value = *back.value;
        }
    }
}

// A NUL in a key, in a text or between tags must each be refused with Unreadable rather than
// abort; the s literals keep the NUL, where a plain C string would end at it.
TEST(PropertyList, AnXmlListHoldingANulByteIsUnreadableNotAnAbort)
{
    using namespace std::string_literals;
    struct Case {
        char const* name;
        std::string text;
        bool readable;
    } const cases[] = {
        { "no NUL", "<plist><dict><key>Name</key><string>Night</string></dict></plist>", true },
        { "a NUL in a key", "<plist><dict><key>Na\0me</key><string>Night</string></dict></plist>"s, false },
        { "a NUL in a text", "<plist><dict><key>Name</key><string>Ni\0ght</string></dict></plist>"s, false },
        { "a NUL between tags", "<plist><dict>\0<key>Name</key><string>Night</string></dict></plist>"s, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = parsePropertyList(c.text);
        EXPECT_EQ(result.value.has_value(), c.readable) << result.message;
        EXPECT_EQ(result.error, c.readable ? PlistReadError::None : PlistReadError::Unreadable);
    }
}

// A duplicate key keeps the place of its first appearance but takes its last value, giving Themes
// = two then Other = o, and both formats must agree.
TEST(PropertyList, AKeyWrittenTwiceReadsAsItsLastValueInBothFormats)
{
    struct Case {
        char const* name;
        std::string bytes;
    } const cases[] = {
        { "xml", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Themes</key><string>one</string>"
                 "<key>Other</key><string>o</string><key>Themes</key><string>two</string></dict></plist>" },
        // Themes = one, Other = o, Themes = two
        { "binary", binaryList({ "d3010203040506", "565468656d6573", "554f74686572", "565468656d6573", "536f6e65", "516f", "5374776f" }) },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = parsePropertyList(c.bytes);
        ASSERT_TRUE(result) << result.message;
        auto const& entries = result.value->dictionary()->entries();
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0], (PlistDictionary::Entry { "Themes", "two" }));
        EXPECT_EQ(entries[1], (PlistDictionary::Entry { "Other", "o" }));
    }
}

// The file is written once holding "kept"; every refused serialization and write, in either
// format, must return false and leave the file still reading "kept", so a refused write never
// truncates or replaces it.
TEST(PropertyList, WhatCannotBeWrittenTruthfullyIsRefusedAndLeavesTheFileAlone)
{
    testing_support::TemporaryFolder folder;
    auto const path = folder / "prefs.plist";
    ASSERT_TRUE(writePropertyList(path, PlistValue("kept"), PlistFormat::Xml));

    PlistDictionary badKey;
    badKey.set("caf\xe9", "x");
    PlistDictionary nullKey;
    // The explicit length of 7 keeps the embedded NUL, which the C-string constructor would stop
    // at; the cases below do the same with 12.
    nullKey.set(std::string("Th\0emes", 7), "x");
    struct Case {
        char const* name;
        PlistValue value;
    } const cases[] = {
        { "a string that is not UTF-8", PlistValue::Array { "ok", "caf\xe9" } },
        { "a key that is not UTF-8", PlistValue(badKey) },
        { "a cut-off character", "\xe2\x82" },
        { "a null character, which would cut the text short", std::string("before\0after", 12) },
        { "a key holding a null character", PlistValue(nullKey) },
        { "a date far in the future", PlistValue::Date { 1e300 } },
        { "a date far in the past", PlistValue::Date { -1e12 } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto format : { PlistFormat::Xml, PlistFormat::Binary }) {
            EXPECT_FALSE(serializePropertyList(c.value, format));
            EXPECT_FALSE(writePropertyList(path, c.value, format));
        }
    }
    EXPECT_EQ(*readPropertyList(path).value, PlistValue("kept"));
}

// A lone high byte, in a value or in a key, must be refused on reading, matching the refusal on
// writing above.
TEST(PropertyList, AStringThatIsNotUTF8IsUnreadable)
{
    for (std::string text : { "<plist><dict><key>Name</key><string>caf\xe9</string></dict></plist>",
             "<plist><dict><key>caf\xe9</key><string>x</string></dict></plist>" }) {
        auto result = parsePropertyList(text);
        EXPECT_FALSE(result.value.has_value()) << text;
        EXPECT_EQ(result.error, PlistReadError::Unreadable);
    }
}

// A path with no file reads as Missing, told apart from Unreadable for a file that exists but
// holds something that is not a list.
TEST(PropertyList, FilesAreWrittenWithTheirModeAndAMissingFileIsToldApart)
{
    testing_support::TemporaryFolder folder;
    auto const path = folder / "com.saurik.WinterBoard.plist";

    EXPECT_EQ(readPropertyList(path).error, PlistReadError::Missing);

    ASSERT_TRUE(writePropertyList(path, everyType(), PlistFormat::Binary, 0640));
    struct stat info { };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // Masking with 0777 leaves only the permission bits, dropping the file-type bits stat() also
    // reports.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(*readPropertyList(path).value, everyType());

    ASSERT_TRUE(files::writeAtomically(path, "not a list"));
    EXPECT_EQ(readPropertyList(path).error, PlistReadError::Unreadable);
    // After an atomic write the folder must hold only the target name.
    EXPECT_EQ(*files::listFolder(folder.path()), std::vector<std::string> { "com.saurik.WinterBoard.plist" }) << "no temporary file stays behind";
}

// The same pairs set in a different order compare equal; setting an existing key replaces its
// value, which breaks equality; integer 1 and true stay unequal.
TEST(PropertyList, DictionaryEqualityIgnoresKeyOrderButNotValues)
{
    PlistDictionary a, b;
    a.set("x", 1);
    a.set("y", "two");
    b.set("y", "two");
    b.set("x", 1);
    EXPECT_EQ(PlistValue(a), PlistValue(b));
    b.set("x", 2);
    EXPECT_FALSE(PlistValue(a) == PlistValue(b));
    EXPECT_FALSE(PlistValue(1) == PlistValue(true)) << "types are kept apart";
}

}
