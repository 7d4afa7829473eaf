/*
 * Tests the shared device log. Registered secrets and passwords, and the password and token fields
 * of requests and answers, are replaced by asterisks before a line is kept. Lines are appended to
 * a file under the handset root that is owner-only and rotated at a size limit. A long detail is
 * cut to its start with a byte count unless the log is verbose. Every test works on the single
 * shared log, with a handset fixture in place first.
 */
#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Files.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class DeviceLogTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the handset fixture exists before the reference
    // to the shared log is taken.
    testing_support::HandsetFixture handset;
    DeviceLog& log = DeviceLog::shared();
};

// Secrets are masked wherever they appear. A password may be a common word:
// it is masked where it stands as a value, never inside other words or as the
// name of a member of an answer. The password and token fields of a sign-in
// are never written, whatever they hold and whether or not they were
// registered.
TEST_F(DeviceLogTest, SecretsPasswordsAndSecretFieldsAreMasked)
{
    log.registerSecret("tok3nSECRET");
    log.registerSecret("pa ss&word");
    log.registerSecret("tok3n"); // a secret inside a longer one
    log.registerSecret("");
    log.registerPassword("themes");
    log.registerPassword("a b\"c");
    log.registerPassword("");

    struct Case {
        char const* line;
        char const* written;
    } const cases[] = {
        // Secrets.
        { "Answer: {\"success\":\"tok3nSECRET\"}", "Answer: {\"success\":\"********\"}" },
        { "u=42&x=tok3nSECRETtok3nSECRET&y=1", "u=42&x=****************&y=1" },
        { "p=pa%20ss%26word", "p=********" },
        { "pa ss&word at the start", "******** at the start" },
        { "just tok3n", "just ********" },
        { "nothing to hide", "nothing to hide" },
        { "", "" },
        // Passwords.
        { "Answer: {\"result\":{\"themes\":[]},\"page\":\"1\"}", "Answer: {\"result\":{\"themes\":[]},\"page\":\"1\"}" },
        { "Answer: {\"name\":\"Winter themes pack\",\"tags\":[\"themes\"]}", "Answer: {\"name\":\"Winter themes pack\",\"tags\":[\"********\"]}" },
        { "Request: action=register&u=kim&pw=themes&email=k@example.com", "Request: action=register&u=kim&pw=********&email=k@example.com" },
        { "Request: note=themes%20and%20more", "Request: note=themes%20and%20more" },
        { "Answer: {\"echo\": \"a b\\\"c\"}", "Answer: {\"echo\": \"********\"}" },
        { "Request: x=a%20b%22c&y=1", "Request: x=********&y=1" },
        { "mythemes=1", "mythemes=1" },
        // Secret fields.
        { "Request: action=login&u=kim&p=unregistered&dev_modified=1", "Request: action=login&u=kim&p=********&dev_modified=1" },
        { "Request: u=42&t=1234567890", "Request: u=42&t=********" },
        { "Packet: getId, [{\"device\":\"1\",\"token\": \"abc\\\"def\",\"sig\":\"s\"}]", "Packet: getId, [{\"device\":\"1\",\"token\": \"********\",\"sig\":\"s\"}]" },
        { "{\"password\":12345}", "{\"password\":********}" },
        { "step=3&at=4&top=5", "step=3&at=4&top=5" },
        { "{\"t\":{\"p\":\"x\"}}", "{\"t\":{\"p\":\"********\"}}" },
    };
    // Each line is logged and compared with the newest kept line. For example,
    // "tok3nSECRETtok3nSECRET" becomes sixteen asterisks, eight per occurrence. A single secret,
    // its URL-encoded form such as "pa%20ss%26word", and the shorter "tok3n" on its own each
    // become eight.
    for (auto const& c : cases) {
        log.log(c.line);
        EXPECT_EQ(log.recentLines().back(), c.written) << c.line;
    }
}

TEST_F(DeviceLogTest, LinesReachTheLogFileUnderTheHandsetRootMasked)
{
    log.registerSecret("s3cr3t-signing-value");
    log.log("Signed with s3cr3t-signing-value");
    log.log("Second line");

    // The file name is resolved under the handset root. The registered secret is masked in the
    // file as well, and every line ends with a newline.
    auto text = files::readFile(handsetPath(DeviceLog::kDefaultFile));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "Signed with ********\nSecond line\n");
}

TEST_F(DeviceLogTest, TheFileIsTheOwnersAloneAndIsRotatedAtItsLimit)
{
    auto const file = handsetPath(DeviceLog::kDefaultFile);
    // The rotated file is the main file's name with ".1" appended.
    auto const older = file.string() + ".1";
    // A file an older version left readable by everyone.
    ASSERT_TRUE(files::createFolder(file.parent_path()));
    // Mode 0644 leaves the old file readable by others; the first log call below must narrow it to
    // owner read and write.
    ASSERT_TRUE(files::writeAtomically(file, "from before\n", 0644));

    log.setFileLimit(100);
    log.log("first");
    auto const mode = [](std::filesystem::path const& path) { return std::filesystem::status(path).permissions() & std::filesystem::perms::all; };
    EXPECT_EQ(mode(file), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // What was already in the file is kept, because logging appends to it.
    EXPECT_EQ(files::readFile(file), "from before\nfirst\n");

    // Each line is 32 bytes: 30 x's, a digit and a newline. A 100-byte limit therefore holds at
    // most three lines, and ten lines force several rotations, after which the ".1" file holds
    // only the lines from the last rotation.
    std::string const line(30, 'x');
    for (int i = 0; i < 10; ++i)
        log.log(line + std::to_string(i));
    auto const now = files::readFile(file).value_or("");
    auto const before = files::readFile(older).value_or("");
    EXPECT_LE(now.size(), 100u);
    EXPECT_LE(before.size(), 100u);
    EXPECT_TRUE(now.ends_with(line + "9\n")) << "the newest line is in the file";
    EXPECT_NE(before.find(line + "6\n"), std::string::npos) << "the lines before it are in the older file";
    EXPECT_EQ(before.find("from before"), std::string::npos) << "only one older file is kept";
    EXPECT_EQ(mode(older), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(DeviceLogTest, ALongDetailShowsItsStartOnOneLineUnlessTheLogIsVerbose)
{
    std::string const secret = "tok3n-" + std::string(20, 'S');
    log.registerSecret(secret);
    // A detail of exactly kBriefDetail bytes is written whole; one byte more gets cut.
    std::string const hundred(DeviceLog::kBriefDetail, 'a');
    // "é" is two bytes: a cut inside it moves back before it.
    std::string const accented = std::string(DeviceLog::kBriefDetail - 1, 'a') + "\u00e9tude";

    // The byte count after the ellipsis is that of the whole line after masking, prefix included.
    // In the secret case, kBriefDetail - 4 x's plus eight asterisks plus the eight bytes of
    // "Answer: " make 112. The cut at kBriefDetail bytes of detail then keeps four asterisks. A
    // newline also ends the shown start, even well under the limit.
    struct Case {
        std::string detail;
        std::string written;
    } const cases[] = {
        { "{\"success\":\"1\"}", "Answer: {\"success\":\"1\"}" },
        { hundred, "Answer: " + hundred },
        { hundred + "b", "Answer: " + hundred + "\u2026 (109 bytes)" },
        { "first line\nsecond line", "Answer: first line\u2026 (30 bytes)" },
        { accented, "Answer: " + std::string(DeviceLog::kBriefDetail - 1, 'a') + "\u2026 (113 bytes)" },
        // The cut falls inside the secret: it is masked whole first.
        { std::string(DeviceLog::kBriefDetail - 4, 'x') + secret, "Answer: " + std::string(DeviceLog::kBriefDetail - 4, 'x') + "****\u2026 (112 bytes)" },
    };
    for (auto const& c : cases) {
        log.log("Answer: ", c.detail);
        EXPECT_EQ(log.recentLines().back(), c.written) << c.detail;
    }

    // In verbose mode the detail is written whole, newline included, but secrets are still masked.
    log.setVerbose(true);
    log.log("Answer: ", "first line\nsecond line " + secret);
    EXPECT_EQ(log.recentLines().back(), "Answer: first line\nsecond line ********");
}
}
