/*
 * Tests FormBody encoding: percent escaping, field order when a field is set again, escaping
 * inside multipart part headers, and the choice of a boundary that no part contains.
 */
#include "platform/net/FormBody.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(FormBodyTest, PercentEncodingLeavesOnlyUnreservedCharactersBare)
{
    struct Case {
        char const* text;
        char const* encoded;
    };
    // Only letters, digits and - . _ ~ stay bare; everything else, space included, becomes %XX per
    // UTF-8 byte in uppercase hex, so é gives two escapes.
    Case const cases[] = {
        { "abcXYZ019-._~", "abcXYZ019-._~" },
        { "a&b=c", "a%26b%3Dc" },
        { "two words+plus", "two%20words%2Bplus" },
        { "été", "%C3%A9t%C3%A9" },
        { "/?#[]@!$'()*,;:%", "%2F%3F%23%5B%5D%40%21%24%27%28%29%2A%2C%3B%3A%25" },
        { "", "" },
    };
    for (auto const& entry : cases)
        EXPECT_EQ(FormBody::percentEncoded(entry.text), entry.encoded) << entry.text;
}

TEST(FormBodyTest, SettingAFieldAgainMovesItToTheEnd)
{
    FormBody body;
    body.addField("action", "charts.featured");
    body.addField("sig", "early");
    body.addField("start", "1");
    // setField replaces the earlier sig and moves it after start.
    body.setField("sig", "late");

    EXPECT_EQ(body.urlEncoded(), "action=charts.featured&start=1&sig=late");
    EXPECT_EQ(body.field("sig"), "late");
    EXPECT_FALSE(body.isMultipart());
}

TEST(FormBodyTest, QuotesAndLineBreaksInPartNamesCannotEndTheirHeader)
{
    FormBody body;
    body.addFile("na\"me", "evil\"\r\nX-Injected: 1.png", "image/png", "bytes");
    auto const multipart = body.multipart("BOUNDARY");

    ASSERT_TRUE(multipart);
    // Quote, CR and LF are percent-escaped inside the quoted header values, so the injected line
    // stays part of the file name.
    EXPECT_NE(multipart->find("name=\"na%22me\"; filename=\"evil%22%0D%0AX-Injected: 1.png\""), std::string::npos);
    EXPECT_EQ(multipart->find("\r\nX-Injected"), std::string::npos);
}

TEST(FormBodyTest, TheBoundaryNeverOccursInsideAPart)
{
    FormBody body;
    body.addField("text", "plain");
    // The file's bytes hold text shaped like a boundary, and its content type is empty.
    body.addFile("file", "f.bin", "", "----QuorvalentFormBoundary inside");
    auto const encoded = body.encode();

    ASSERT_TRUE(encoded);
    auto const at = encoded->contentType.find("boundary=");
    ASSERT_NE(at, std::string::npos);
    // Skips the 9 characters of "boundary=".
    std::string const boundary = encoded->contentType.substr(at + 9);
    std::size_t count = 0;
    for (auto found = encoded->bytes.find(boundary); found != std::string::npos; found = encoded->bytes.find(boundary, found + 1))
        ++count;
    // Three occurrences: one before each of the two parts and one closing the body, so the chosen
    // boundary appears nowhere inside the contents.
    EXPECT_EQ(count, 3u);
    EXPECT_NE(encoded->bytes.find("Content-Type: application/octet-stream"), std::string::npos);
}
