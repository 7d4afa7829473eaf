/*
 * Tests listZipEntries, which reads an archive into ZipEntry records or returns nothing and fills
 * the error text, and isContainedZipEntry, which tells whether an entry stays below the folder it
 * would unpack into. Real archives come from the zip and zipnote tools run in a temporary folder;
 * ZipWriter builds archives byte by byte for the layouts those tools never write. The fixture's
 * names() turns a listing into sorted strings that mark links and entries reaching outside.
 */
#include "platform/foundation/Files.h"
#include "platform/foundation/ZipListing.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sys/stat.h>

using namespace platform;

namespace {

class ZipListing : public ::testing::Test {
protected:
    testing_support::TemporaryFolder folder;

    // Runs a command inside the fixture's folder.
    void run(std::string const& command)
    {
        ASSERT_EQ(testing_support::runShell("cd '" + folder.path().string() + "' && " + command), 0) << command;
    }

    // A failed listing records a test failure and yields an empty list, so the comparison that
    // follows also fails.
    std::vector<std::string> names(std::string const& archive)
    {
        std::string error;
        auto entries = listZipEntries(folder / archive, &error);
        EXPECT_TRUE(entries) << error;
        std::vector<std::string> result;
        // Each name gains " ->" for a symbolic link and " (outside)" when it would not stay
        // contained, as in "Aurora.theme/escape -> (outside)".
        for (auto const& entry : entries.value_or(std::vector<ZipEntry> {}))
            result.push_back(entry.name + (entry.isSymbolicLink ? " ->" : "") + (isContainedZipEntry(entry) ? "" : " (outside)"));
        // zip walks folders in the file system's order.
        std::sort(result.begin(), result.end());
        return result;
    }
};

TEST_F(ZipListing, ListsEveryEntryOfARealArchiveAndMarksThoseThatReachOutside)
{
    // Builds one archive holding a theme folder, a link to /etc, an entry stored as "../up.txt" by
    // zipping from a subfolder, and an entry that zipnote renames to an absolute path.
    run("mkdir -p 'Aurora.theme/IconBundles' work/inner && echo i > 'Aurora.theme/Info.plist' && echo p > Aurora.theme/IconBundles/a.png"
        " && echo x > work/up.txt && ln -s /etc Aurora.theme/escape"
        " && zip -qr --symlinks theme.zip Aurora.theme"
        " && (cd work/inner && zip -q ../../theme.zip ../up.txt)"
        " && echo h > hostname && zip -q theme.zip hostname"
        " && printf '@ hostname\\n@=/etc/hostname\\n' | zipnote -w theme.zip");
    // The link's name stays below the destination, yet the listing still marks it outside.
    EXPECT_EQ(names("theme.zip"), (std::vector<std::string> {
                                      "../up.txt (outside)",
                                      "/etc/hostname (outside)",
                                      "Aurora.theme/",
                                      "Aurora.theme/IconBundles/",
                                      "Aurora.theme/IconBundles/a.png",
                                      "Aurora.theme/Info.plist",
                                      "Aurora.theme/escape -> (outside)",
                                  }));
}

TEST_F(ZipListing, BrokenArchivesAreRefusedNotGuessed)
{
    // The broken archives are good.zip's first 1000 bytes, a bare end-record signature, plain text
    // and good.zip with its last 30 bytes cut off; missing.zip is never made.
    run("mkdir t && head -c 20000 /dev/urandom > t/noise && zip -qr good.zip t"
        " && head -c 1000 good.zip > truncated.zip && printf 'PK\\005\\006' > bare.zip && echo 'not a zip' > text.zip"
        " && cp good.zip cut-directory.zip && truncate -s -30 cut-directory.zip");
    for (char const* name : { "truncated.zip", "bare.zip", "text.zip", "cut-directory.zip", "missing.zip" }) {
        std::string error;
        EXPECT_FALSE(listZipEntries(folder / name, &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    EXPECT_TRUE(listZipEntries(folder / "good.zip"));
}

// The error text must say "twice", so the refusal is for the repeated name and not for some other
// fault.
TEST_F(ZipListing, AnArchiveHoldingTheSameNameTwiceIsRefused)
{
    // zip never writes a name twice, so rename the second entry after it.
    run("mkdir t && echo a > t/a && echo b > t/b && zip -qr twice.zip t"
        " && printf '@ t/b\\n@=t/a\\n' | zipnote -w twice.zip");
    std::string error;
    EXPECT_FALSE(listZipEntries(folder / "twice.zip", &error));
    EXPECT_NE(error.find("twice"), std::string::npos) << error;
}

// Writes zip archives byte by byte, so a test can make the ones no zip tool
// would: counts that lie, bytes after the last entry, links from any host.
class ZipWriter {
public:
    // One archive entry: mode goes into the directory's external attributes, and host into the
    // high byte of the version-made-by field, with 3 standing for Unix.
    struct Entry {
        std::string name;
        std::string content;
        std::uint32_t mode { S_IFREG | 0644 };
        int host { 3 };
    };

    // Written in order; the directory lists them in the same order.
    std::vector<Entry> entries;
    // What the end record claims, when it should lie.
    std::optional<std::uint16_t> claimedCount;
    // Appended to the directory and counted in its size, so they look like part of it.
    std::string bytesAfterDirectory;
    // Written before the first entry; the recorded offsets do not count them, so every real
    // position is shifted by their length.
    std::string bytesBeforeArchive;

    // Writes each entry's local header, name and content, then one central directory record per
    // entry, then the end record giving the count, the directory's size and its offset.
    void write(std::filesystem::path const& path) const
    {
        std::string body = bytesBeforeArchive;
        std::string directory;
        for (auto const& entry : entries) {
            // Offsets are taken without the prefix, so bytesBeforeArchive moves the bytes but not
            // the numbers that point at them.
            auto const offset = static_cast<std::uint32_t>(body.size() - bytesBeforeArchive.size());
            put32(body, 0x04034b50);
            // Version 10, then zero flags, method 0 (stored), time and date, so content is written
            // as it is.
            put16(body, 10), put16(body, 0), put16(body, 0), put16(body, 0), put16(body, 0);
            // Stored content has equal packed and unpacked sizes, both the content's length.
            put32(body, crc32(entry.content)), put32(body, entry.content.size()), put32(body, entry.content.size());
            put16(body, entry.name.size()), put16(body, 0);
            body += entry.name + entry.content;

            put32(directory, 0x02014b50);
            // Host in the high byte and 30 in the low byte make the version-made-by field.
            put16(directory, static_cast<std::uint16_t>(entry.host << 8 | 30)), put16(directory, 10);
            put16(directory, 0), put16(directory, 0), put16(directory, 0), put16(directory, 0);
            put32(directory, crc32(entry.content)), put32(directory, entry.content.size()), put32(directory, entry.content.size());
            put16(directory, entry.name.size()), put16(directory, 0), put16(directory, 0), put16(directory, 0), put16(directory, 0);
            // The Unix mode sits in the upper 16 bits of the external attributes, which is where a
            // link's type is read from.
            put32(directory, entry.mode << 16), put32(directory, offset);
            directory += entry.name;
        }
        directory += bytesAfterDirectory;
        auto const directoryOffset = static_cast<std::uint32_t>(body.size() - bytesBeforeArchive.size());
        body += directory;
        // Without a claimed count the real count is cast to 16 bits, so 65,537 entries would come
        // out as 1.
        auto const count = claimedCount.value_or(static_cast<std::uint16_t>(entries.size()));
        put32(body, 0x06054b50);
        // Disk numbers are zero; the same count is given for this disk and for the whole archive.
        put16(body, 0), put16(body, 0), put16(body, count), put16(body, count);
        // The directory's size, its offset, then a zero comment length.
        put32(body, directory.size()), put32(body, directoryOffset), put16(body, 0);
        // operator<< writes every byte of the string, zeros included.
        std::ofstream(path, std::ios::binary) << body;
    }

private:
    // The bitwise CRC-32 used by zip: reflected, polynomial 0xEDB88320, started at all ones and
    // inverted at the end.
    static std::uint32_t crc32(std::string const& bytes)
    {
        std::uint32_t crc = 0xffffffff;
        for (unsigned char byte : bytes) {
            crc ^= byte;
            for (int bit = 0; bit < 8; ++bit)
                crc = crc >> 1 ^ (0xedb88320 & (0 - (crc & 1)));
        }
        return ~crc;
    }

    // Zip numbers are little-endian: low byte first.
    static void put16(std::string& bytes, std::uint64_t value)
    {
        bytes += static_cast<char>(value & 0xff);
        bytes += static_cast<char>(value >> 8 & 0xff);
    }
    static void put32(std::string& bytes, std::uint64_t value)
    {
        put16(bytes, value & 0xffff);
        put16(bytes, value >> 16 & 0xffff);
    }
};

// unzip -tqq must accept the hand-built archive before its listing is compared, which shows the
// writer's layout is one real tools read.
TEST_F(ZipListing, AnArchiveWrittenByHandReadsAsUnzipReadsIt)
{
    ZipWriter writer;
    writer.entries = { { "Theme/", "", S_IFDIR | 0755 }, { "Theme/Info.plist", "plist" } };
    writer.write(folder / "plain.zip");
    run("unzip -tqq plain.zip");
    EXPECT_EQ(names("plain.zip"), (std::vector<std::string> { "Theme/", "Theme/Info.plist" }));
}

TEST_F(ZipListing, AnArchiveWhoseDirectoryDisagreesWithItsEndRecordIsRefused)
{
    auto withEntries = [](int count) {
        ZipWriter writer;
        for (int index = 0; index < count; ++index)
            writer.entries.push_back({ "Theme/" + std::to_string(index), "x" });
        return writer;
    };
    // unzip counts modulo 65,536: it unpacks all 65,537 entries of an
    // archive that says it holds one, the link last among them.
    auto wrapped = withEntries(65536);
    // The link goes last, after 65,536 plain entries, so a count taken modulo 65,536 would reach
    // it unseen.
    wrapped.entries.push_back({ "Theme/link", "/etc/hostname", S_IFLNK | 0777 });
    wrapped.claimedCount = 1;
    auto tooFew = withEntries(2);
    tooFew.claimedCount = 1;
    auto tooMany = withEntries(2);
    tooMany.claimedCount = 3;
    auto trailing = withEntries(2);
    // 46 zero bytes, the fixed size of a central directory record, sit after the last record.
    trailing.bytesAfterDirectory = std::string(46, '\0');
    auto shifted = withEntries(2);
    // A short shell script before the archive leaves every recorded offset short by its length.
    shifted.bytesBeforeArchive = "#!/bin/sh\nexit 0\n";
    auto sameFolderTwice = withEntries(0);
    // "Theme/./a" names the same path as "Theme/a".
    sameFolderTwice.entries = { { "Theme/a", "1" }, { "Theme/./a", "2" } };
    auto fileAndFolder = withEntries(0);
    // "Theme//a/" is a folder at the path the file "Theme/a" already uses.
    fileAndFolder.entries = { { "Theme/a", "1" }, { "Theme//a/", "", S_IFDIR | 0755 } };

    struct Case {
        char const* name;
        // Held by reference; the writers above outlive the loop.
        ZipWriter const& writer;
    } const cases[] = {
        { "wrapped count", wrapped },
        { "too few entries", tooFew },
        { "too many entries", tooMany },
        { "bytes after the last entry", trailing },
        { "bytes before the archive", shifted },
        { "one path spelled twice", sameFolderTwice },
        { "a file and a folder of one name", fileAndFolder },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case rewrites the same file, so each listing sees only that case's archive.
        c.writer.write(folder / "hostile.zip");
        std::string error;
        EXPECT_FALSE(listZipEntries(folder / "hostile.zip", &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(ZipListing, ALinkFromAnyHostCountsAsALink)
{
    // unzip makes links for entries from Unix, VMS, Atari, BeOS and AtheOS.
    for (int host : { 2, 3, 5, 16, 30 }) {
        ZipWriter writer;
        writer.entries = { { "Theme/link", "/etc/hostname", S_IFLNK | 0777, host } };
        writer.write(folder / "link.zip");
        // Whatever the host, the S_IFLNK mode makes the entry a link, and it is marked outside.
        EXPECT_EQ(names("link.zip"), (std::vector<std::string> { "Theme/link -> (outside)" })) << host;
    }
}

// A contained name is relative, has no drive letter or leading slash or backslash, and has no ".."
// component under either separator; ".." inside a longer component is allowed, and an empty name
// is not contained.
TEST(ZipEntryNames, OnlyNamesThatStayBelowTheDestinationAreContained)
{
    struct Case {
        char const* name;
        bool contained;
    } const cases[] = {
        { "Theme/Info.plist", true },
        { "Theme/..hidden/file", true },
        { "Theme/a..b", true },
        { "/abs/file", false },
        { "\\windows\\file", false },
        { "C:/file", false },
        { "../file", false },
        { "Theme/../../file", false },
        { "Theme\\..\\..\\file", false },
        { "Theme/..", false },
        { "", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(isContainedZipEntry(ZipEntry { c.name, false, false }), c.contained) << c.name;
}

}

// Every file of an archive made with a password must report itself encrypted, and the unpacked
// sizes must add up whatever the packing.
TEST_F(ZipListing, EntriesTellWhetherTheyAreEncryptedAndWhatTheyUnpackTo)
{
    // T/zeros holds 100,000 bytes and T/hi holds "hi" plus a newline, so the files unpack to
    // 100,003 bytes.
    run("mkdir -p T && head -c 100000 /dev/zero > T/zeros && echo hi > T/hi && zip -qr plain.zip T && zip -qr -P secret locked.zip T");
    struct Case {
        char const* archive;
        bool encrypted;
    } const cases[] = { { "plain.zip", false }, { "locked.zip", true } };
    for (auto const& c : cases) {
        std::string error;
        auto entries = listZipEntries(folder / c.archive, &error);
        ASSERT_TRUE(entries) << error;
        std::uint64_t total = 0;
        for (auto const& entry : *entries) {
            // Only files are checked for encryption; the T/ folder entry is left out.
            if (!entry.isFolder) {
                EXPECT_EQ(entry.isEncrypted, c.encrypted) << c.archive << " " << entry.name;
            }
            total += entry.unpackedSize;
        }
        // 100,000 + 3 = 100,003; folders add nothing, and the password does not change the sizes.
        EXPECT_EQ(total, 100003u) << c.archive;
    }
}
