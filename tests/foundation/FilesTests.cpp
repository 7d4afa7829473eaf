#include "platform/foundation/Files.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
protected:
    testing_support::TemporaryFolder root;
    void SetUp() override { HandsetRoot::set(root.path()); }
};

TEST_F(FilesTest, HandsetPathsResolveUnderTheRootAndNeverClimbAboveIt)
{
    struct Case {
        char const* handset;
        char const* underRoot;
    } const cases[] = {
        { "/private/var/mobile/Library/SummerBoard/Themes", "private/var/mobile/Library/SummerBoard/Themes" },
        { "/private/var/mobile/../stash", "private/var/stash" },
        { "/../../etc/passwd", "etc/passwd" },
        { "Themes/../../../x", "x" },
        { "/", "" },
    };
    for (auto const& c : cases) {
        auto const expected = std::string(c.underRoot).empty() ? root.path() : root.path() / c.underRoot;
        EXPECT_EQ(handsetPath(c.handset), expected) << c.handset;
    }
}

TEST_F(FilesTest, FoldersAreMadeWithTheirModeAndParentsAndListedWithoutDots)
{
    auto const themes = root / "private/var/mobile/Library/SummerBoard/Themes";
    ASSERT_TRUE(files::createFolder(themes, 0755));
    ASSERT_TRUE(files::createFolder(themes, 0755)) << "an existing folder is fine";
    EXPECT_FALSE(files::createFolder(root / "a/b", 0755, false)) << "no parents without asking";

    struct stat info { };
    ::stat(themes.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0755u);

    files::createFolder(themes / "Zeta.theme");
    files::writeAtomically(themes / "Alpha.txt", "x");
    EXPECT_EQ(*files::listFolder(themes), (std::vector<std::string> { "Alpha.txt", "Zeta.theme" }));
    EXPECT_FALSE(files::listFolder(themes / "Alpha.txt")) << "a file is not a folder";
    EXPECT_FALSE(files::listFolder(themes / "missing"));
    EXPECT_TRUE(files::isFolder(themes / "Zeta.theme"));
    EXPECT_TRUE(files::isRegularFile(themes / "Alpha.txt"));
}

TEST_F(FilesTest, RemovingAFolderWithALinkInsideNeverFollowsTheLink)
{
    auto const outside = root / "outside";
    files::createFolder(outside);
    files::writeAtomically(outside / "keep.txt", "precious");
    auto const theme = root / "Themes/Bad";
    files::createFolder(theme / "IconBundles");
    fs::create_directory_symlink(outside, theme / "IconBundles/escape");

    EXPECT_TRUE(files::removeRecursively(theme));
    EXPECT_FALSE(files::entryExists(theme));
    EXPECT_EQ(files::readFile(outside / "keep.txt"), "precious");
    EXPECT_FALSE(files::removeRecursively(theme)) << "nothing left to remove";
}

TEST_F(FilesTest, MovingNeverReplacesWhatIsAtTheDestination)
{
    files::writeAtomically(root / "a", "A");
    files::writeAtomically(root / "b", "B");
    EXPECT_FALSE(files::moveItem(root / "a", root / "b"));
    EXPECT_EQ(files::readFile(root / "b"), "B");
    EXPECT_TRUE(files::moveItem(root / "a", root / "c"));
    EXPECT_EQ(files::readFile(root / "c"), "A");
    EXPECT_FALSE(files::moveItem(root / "a", root / "d")) << "the source is gone";
    EXPECT_TRUE(files::unlink(root / "c"));
    EXPECT_FALSE(files::unlink(root / "c"));
}

TEST_F(FilesTest, AtomicWriteReplacesWholeAndFailsCleanlyWhereItCannotWrite)
{
    auto const file = root / "Quorvalent.plist";
    ASSERT_TRUE(files::writeAtomically(file, "old", 0600));
    ASSERT_TRUE(files::writeAtomically(file, std::string(100000, 'n'), 0644));
    EXPECT_EQ(files::readFile(file)->size(), 100000u);
    EXPECT_FALSE(files::writeAtomically(root / "missing/folder/file", "x"));
    EXPECT_EQ(files::listFolder(root.path())->size(), 1u);
}

}
