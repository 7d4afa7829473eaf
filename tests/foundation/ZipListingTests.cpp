#include "platform/foundation/Files.h"
#include "platform/foundation/ZipListing.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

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

    std::vector<std::string> names(std::string const& archive)
    {
        std::string error;
        auto entries = listZipEntries(folder / archive, &error);
        EXPECT_TRUE(entries) << error;
        std::vector<std::string> result;
        for (auto const& entry : entries.value_or(std::vector<ZipEntry> {}))
            result.push_back(entry.name + (entry.isSymbolicLink ? " ->" : "") + (isContainedZipEntry(entry) ? "" : " (outside)"));
        // zip walks folders in the file system's order.
        std::sort(result.begin(), result.end());
        return result;
    }
};

TEST_F(ZipListing, ListsEveryEntryOfARealArchiveAndMarksThoseThatReachOutside)
{
    run("mkdir -p 'Aurora.theme/IconBundles' work/inner && echo i > 'Aurora.theme/Info.plist' && echo p > Aurora.theme/IconBundles/a.png"
        " && echo x > work/up.txt && ln -s /etc Aurora.theme/escape"
        " && zip -qr --symlinks theme.zip Aurora.theme"
        " && (cd work/inner && zip -q ../../theme.zip ../up.txt)"
        " && echo h > hostname && zip -q theme.zip hostname"
        " && printf '@ hostname\\n@=/etc/hostname\\n' | zipnote -w theme.zip");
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
