/*
 * Tests the file helpers used on the handset tree. It covers mapping handset paths under a root
 * without climbing above it, making and listing folders, removing trees without following links,
 * and moving without replacing. It also covers atomic writes that leave no temporary file, private
 * unique staging folders, a walk that accepts only plain files and folders, bounded reads of
 * regular handset files, and recognising a full disk. Most tests point the handset root at a fresh
 * temporary folder. The full-disk test runs on a small mounted file system and is skipped when one
 * cannot be mounted.
 */
#include "platform/foundation/Files.h"
#include "platform/foundation/OutOfSpace.h"
#include "tests/support/SmallFileSystem.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
protected:
    testing_support::TemporaryFolder root;
    // Each test points the handset root at its own temporary folder, so handsetPath results can be
    // compared against root.path().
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
        // An empty expected part means the root itself, as for "/". The ".." parts are resolved,
        // and any that would rise above the root are dropped, so "/../../etc/passwd" lands at
        // root/etc/passwd.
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
    // The low nine bits of st_mode hold the permissions that were passed to createFolder.
    EXPECT_EQ(info.st_mode & 0777, 0755u);

    files::createFolder(themes / "Zeta.theme");
    files::writeAtomically(themes / "Alpha.txt", "x");
    // The listing is compared as an exact vector, so its order matters as well as its contents,
    // and "." and ".." must be absent.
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
    // The link inside the theme leads to a folder outside it. Removing the theme must delete the
    // link itself, never the file behind it.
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
    // moveItem fails rather than replace an existing destination, and it leaves that destination's
    // content as it was.
    EXPECT_FALSE(files::moveItem(root / "a", root / "b"));
    EXPECT_EQ(files::readFile(root / "b"), "B");
    EXPECT_TRUE(files::moveItem(root / "a", root / "c"));
    EXPECT_EQ(files::readFile(root / "c"), "A");
    EXPECT_FALSE(files::moveItem(root / "a", root / "d")) << "the source is gone";
    EXPECT_TRUE(files::unlink(root / "c"));
    // unlink reports false once the file is gone, so a second call can be told apart from the
    // first.
    EXPECT_FALSE(files::unlink(root / "c"));
}

TEST_F(FilesTest, AtomicWriteReplacesWholeAndFailsCleanlyWhereItCannotWrite)
{
    struct Case {
        char const* name;
        // Both writers are called through this pointer type, so the same checks run over the
        // synced and unsynced forms. The synced form is wrapped in a lambda because its
        // four-argument overload, used below, does not fit the pointer directly.
        bool (*write)(fs::path const&, std::string_view, mode_t);
    };
    Case const cases[] = {
        { "synced", [](fs::path const& path, std::string_view bytes, mode_t mode) { return files::writeAtomically(path, bytes, mode); } },
        { "unsynced", files::writeAtomicallyUnsynced },
    };
    for (auto const& entry : cases) {
        SCOPED_TRACE(entry.name);
        auto const file = root / (std::string(entry.name) + ".plist");
        ASSERT_TRUE(entry.write(file, "old", 0600));
        // A larger body written with a new mode replaces both: the size of 100000 and the mode
        // 0644 are checked afterwards.
        ASSERT_TRUE(entry.write(file, std::string(100000, 'n'), 0644));
        EXPECT_EQ(files::readFile(file)->size(), 100000u);
        struct stat info { };
        ::stat(file.c_str(), &info);
        EXPECT_EQ(info.st_mode & 0777, 0644u);
        // A missing parent folder makes the write fail; the folder is not created.
        EXPECT_FALSE(entry.write(root / "missing/folder/file", "x", 0644));
    }
    // Only the two target files remain, so neither the successful writes nor the failed ones left
    // a temporary file in the root.
    EXPECT_EQ(files::listFolder(root.path())->size(), 2u) << "no temporary file is left";
}

TEST_F(FilesTest, AWriteRefusedOnReadingItBackLeavesTheOldFileAndNoTemporaryOne)
{
    auto const file = root / "com.saurik.WinterBoard.plist";
    ASSERT_TRUE(files::writeAtomically(file, "old"));
    std::optional<std::string> shown;
    // The check is handed the temporary file before it replaces the target. Returning false fails
    // the whole write, keeps the old content and removes the temporary file.
    EXPECT_FALSE(files::writeAtomically(file, "new", 0644, [&](fs::path const& written) {
        EXPECT_NE(written, file);
        EXPECT_EQ(written.parent_path(), root.path()) << "beside the target, so the rename stays on one file system";
        shown = files::readFile(written);
        return false;
    }));
    EXPECT_EQ(shown, "new");
    EXPECT_EQ(files::readFile(file), "old");
    EXPECT_EQ(*files::listFolder(root.path()), std::vector<std::string> { "com.saurik.WinterBoard.plist" });

    // A check that returns true lets the write through, and the given mode 0600 is applied to the
    // result.
    EXPECT_TRUE(files::writeAtomically(file, "new", 0600, [](fs::path const&) { return true; }));
    EXPECT_EQ(files::readFile(file), "new");
    struct stat info { };
    ::stat(file.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FilesTest, UniqueFoldersAreNewPrivateAndNamedAfterTheirPrefix)
{
    // Each call makes a new folder in an existing parent, named with the prefix followed by six
    // more characters, with mode 0700.
    auto const first = files::createUniqueFolder(root.path(), ".staging-");
    auto const second = files::createUniqueFolder(root.path(), ".staging-");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    for (auto const& folder : { *first, *second }) {
        EXPECT_EQ(folder.parent_path(), root.path());
        EXPECT_EQ(folder.filename().string().rfind(".staging-", 0), 0u) << folder;
        EXPECT_EQ(folder.filename().string().size(), std::string(".staging-").size() + 6) << folder;
        EXPECT_TRUE(files::isFolder(folder));
        struct stat info { };
        ::stat(folder.c_str(), &info);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << "nobody else reads a half-made theme";
    }
    // When the parent is missing, no folder is made and nothing is returned.
    EXPECT_FALSE(files::createUniqueFolder(root / "missing", ".staging-"));
}

// The unzip tool may leave behind what an archive asked for; only plain files
// and folders may become part of a theme.
TEST_F(FilesTest, OnlyATreeOfPlainFilesAndFoldersPassesTheWalk)
{
    auto const outside = root / "outside";
    files::createFolder(outside / "inner");
    files::writeAtomically(outside / "file", "x");

    struct Case {
        char const* name;
        // Each case adds one kind of entry two levels below the top folder, beside a valid
        // Info.plist, so the walk must go all the way down to find it.
        std::function<bool(fs::path const& deep)> plant; // into a folder two levels down
        bool passes;
    } const cases[] = {
        { "plain files and folders", [](fs::path const& deep) { return files::writeAtomically(deep / "icon.png", "png") && files::createFolder(deep / "empty"); }, true },
        { "a link to a file", [&](fs::path const& deep) { fs::create_symlink(outside / "file", deep / "link"); return true; }, false },
        { "a link to a folder", [&](fs::path const& deep) { fs::create_directory_symlink(outside / "inner", deep / "link"); return true; }, false },
        { "a dangling link", [](fs::path const& deep) { fs::create_symlink("/nowhere/at/all", deep / "link"); return true; }, false },
        { "a pipe", [](fs::path const& deep) { return ::mkfifo((deep / "pipe").c_str(), 0644) == 0; }, false },
        { "a socket", [](fs::path const& deep) {
             // The socket entry is created by bind, and it stays in the folder after the
             // descriptor is closed.
             int const listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address {};
             address.sun_family = AF_UNIX;
             auto const path = (deep / "socket").string();
             // The path must fit in sun_path with room for the terminating NUL; a temporary root
             // with a longer path makes the plant step fail.
             if (listener < 0 || path.size() >= sizeof address.sun_path)
                 return false;
             // The zero-initialised address supplies the terminating NUL after the copied path.
             std::copy(path.begin(), path.end(), address.sun_path);
             bool const bound = ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
             ::close(listener);
             return bound;
         },
            false },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto const& c = cases[i];
        SCOPED_TRACE(c.name);
        // Each case gets its own top folder (t0, t1 and so on), so what one case leaves behind
        // cannot affect another.
        auto const top = root / ("t" + std::to_string(i));
        auto const deep = top / "Theme.theme/IconBundles";
        ASSERT_TRUE(files::createFolder(deep));
        ASSERT_TRUE(files::writeAtomically(top / "Theme.theme/Info.plist", "<plist/>"));
        ASSERT_TRUE(c.plant(deep));
        EXPECT_EQ(files::holdsOnlyFilesAndFolders(top), c.passes);
    }
    // None of the link cases may have changed the file outside.
    EXPECT_EQ(files::readFile(outside / "file"), "x");

    // t0 holds the clean tree from the first case, so only the link at the top decides the result.
    fs::create_directory_symlink(root / "t0", root / "linked");
    EXPECT_FALSE(files::holdsOnlyFilesAndFolders(root / "linked")) << "the folder itself must not be a link";
    EXPECT_FALSE(files::holdsOnlyFilesAndFolders(root / "missing"));
    EXPECT_FALSE(files::holdsOnlyFilesAndFolders(outside / "file"));
}

}

TEST(HandsetFiles, OnlyRegularFilesUnderTheRootWithinTheLimitAreRead)
{
    testing_support::HandsetFixture handset;
    testing_support::TemporaryFolder outside;
    fs::path const folder = handsetPath("/var/mobile");
    ASSERT_TRUE(files::createFolder(folder));
    ASSERT_TRUE(files::writeAtomically(folder / "ten", "0123456789"));
    ASSERT_TRUE(files::writeAtomically(outside / "secret", "secret"));
    // The link "out" leads to a file outside the handset root, while "in" leads to one inside it.
    fs::create_symlink(outside / "secret", folder / "out");
    fs::create_symlink(folder / "ten", folder / "in");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);

    struct Case {
        char const* path;
        std::uintmax_t limit;
        bool read;
    } const cases[] = {
        { "/var/mobile/ten", 10, true },
        { "/var/mobile/ten", 9, false },
        { "/var/mobile/in", 10, true },
        { "/var/mobile/out", 100, false },
        { "/var/mobile/pipe", 100, false },
        { "/var/mobile", 100, false },
        { "/dev/zero", 100, false },
        { "/../../dev/null", 100, false },
        { "/var/mobile/none", 100, false },
    };
    // A read is expected to succeed only for a regular file within the limit. "ten" holds ten
    // bytes, so a limit of 9 refuses it. A link is read when it leads inside the root, as "in"
    // does, and not when it leads outside, as "out" does. Every case that fails must give a reason
    // in why, and every case that succeeds must leave why empty.
    for (auto const& c : cases) {
        std::string why;
        auto bytes = readHandsetFile(c.path, c.limit, &why);
        EXPECT_EQ(bytes.has_value(), c.read) << c.path << " " << c.limit;
        EXPECT_EQ(why.empty(), c.read) << c.path << " " << c.limit;
        if (bytes) {
            EXPECT_EQ(*bytes, "0123456789");
        }
    }
}

// A write that finds the disk full is named as such, whatever writes it, and
// leaves nothing half-written behind.
TEST(OutOfSpaceTest, AWriteIntoAFullFileSystemIsNamedAsOutOfSpaceAndLeavesNothingBehind)
{
    testing_support::TemporaryFolder folder;
    // A 256 KiB file system that is filled below, so that any further write meets a full disk.
    testing_support::SmallFileSystem small(folder / "small", 256 * 1024);
    if (!small.mounted())
        GTEST_SKIP() << small.why();
    ASSERT_TRUE(platform::files::writeAtomically(small.folder() / "kept.txt", "the old content"));
    auto const before = platform::files::listFolder(small.folder());
    ASSERT_TRUE(small.fill());

    for (bool const synced : { true, false }) {
        SCOPED_TRACE(synced ? "flushed to the disk" : "not flushed");
        std::string const bytes(64 * 1024, 'x');
        bool const written = synced ? platform::files::writeAtomically(small.folder() / "kept.txt", bytes)
                                    : platform::files::writeAtomicallyUnsynced(small.folder() / "kept.txt", bytes);
        EXPECT_FALSE(written);
        // lastWriteError must hold an out-of-space reason after both the synced and the unsynced
        // write fail.
        EXPECT_TRUE(platform::isOutOfSpace(platform::files::lastWriteError())) << platform::files::lastWriteError().message();
        EXPECT_EQ(platform::files::readFile(small.folder() / "kept.txt"), "the old content");
        auto after = platform::files::listFolder(small.folder());
        ASSERT_TRUE(after);
        // Entries whose names begin with ".small-file-system" are ignored; apart from them, the
        // listing must match the one taken before the fill.
        std::erase_if(*after, [](std::string const& name) { return name.starts_with(".small-file-system"); });
        EXPECT_EQ(after, before);
    }

    // Once small.empty() has run, a write succeeds again and lastWriteError is cleared.
    small.empty();
    EXPECT_TRUE(platform::files::writeAtomically(small.folder() / "kept.txt", "new"));
    EXPECT_FALSE(platform::files::lastWriteError());
}

TEST(OutOfSpaceTest, WhatCountsAsAFullDisk)
{
    // ENOSPC and EDQUOT count as a full disk, whether given as a raw errno or as a
    // std::error_code; zero and an empty error code do not.
    EXPECT_TRUE(platform::isOutOfSpace(ENOSPC));
    EXPECT_TRUE(platform::isOutOfSpace(EDQUOT));
    EXPECT_FALSE(platform::isOutOfSpace(EACCES));
    EXPECT_FALSE(platform::isOutOfSpace(0));
    EXPECT_TRUE(platform::isOutOfSpace(std::error_code(ENOSPC, std::generic_category())));
    EXPECT_FALSE(platform::isOutOfSpace(std::error_code()));
    // Info-ZIP's unzip stops with status 50 when the disk fills.
    EXPECT_TRUE(platform::unzipReportsOutOfSpace(50, ""));
    // unzip's disk-full message marks a full disk even with a status other than 50, while another
    // message with another status does not.
    EXPECT_TRUE(platform::unzipReportsOutOfSpace(1, "error:  write error (disk full?).  Continue? (y/n/^C)"));
    EXPECT_FALSE(platform::unzipReportsOutOfSpace(9, "cannot find zipfile directory"));
    // The sentence is the given text followed by a colon and a fixed explanation about space on
    // the handset.
    EXPECT_EQ(platform::outOfSpaceSentence("\"Glass\" could not be applied"),
        "\"Glass\" could not be applied: there is not enough space left on this handset.");
}
