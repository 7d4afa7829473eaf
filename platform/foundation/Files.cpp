/*
 * Resolves handset paths under a settable root folder and wraps POSIX and std::filesystem calls so
 * that each failure comes back as false or absent rather than an exception. Bounded reads refuse
 * anything that resolves outside the root or is not a regular file. Writes go to a marked
 * temporary file beside the target, which is then renamed over it, and the thread's last failure
 * is kept for lastWriteError. Removal walks open folder descriptors, and OpenFolder keeps one
 * descriptor for many lookups relative to it. HandsetRoot::set changes the one root that
 * handsetPath and readHandsetFile read on their next call.
 */
#include "Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

// A function-local static, built from the system temporary folder on first use; get and set both
// reach this one object.
fs::path& rootSlot()
{
    static fs::path root = fs::temp_directory_path() / "quorvalent-handset";
    return root;
}

}

fs::path const& HandsetRoot::get()
{
    return rootSlot();
}

void HandsetRoot::set(fs::path root)
{
    rootSlot() = std::move(root);
}

// Example: "a/../../etc" becomes "/a/../../etc", which normalises to "/etc" and then to the
// relative "etc", giving root/etc.
fs::path handsetPath(std::string_view path)
{
    // "/.." at the top normalises to "/", so the result stays under the root.
    fs::path const normal = (fs::path("/") / fs::path(path)).lexically_normal();
    fs::path const relative = normal.relative_path();
    // "", "/" and paths of only ".." leave nothing relative; returning the root itself avoids root
    // / "", which would end in a separator.
    if (relative.empty())
        return HandsetRoot::get();
    return HandsetRoot::get() / relative;
}

std::optional<std::string> readHandsetFile(std::string_view path, std::uintmax_t maxBytes, std::string* error)
{
    auto refuse = [&](char const* why) -> std::optional<std::string> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    std::error_code failure;
    // Both sides are resolved, so a root reached through a link still compares with the resolved
    // file.
    fs::path const root = fs::canonical(HandsetRoot::get(), failure);
    if (failure)
        return refuse("the handset root is missing");
    fs::path const real = fs::canonical(handsetPath(path), failure);
    if (failure)
        return refuse("no such file");
    // A link may point anywhere; only where it ends counts.
    fs::path const inside = real.lexically_relative(root);
    // For a root of /r and a file at /etc/x the relation is "../etc/x", refused by its first part;
    // the root itself gives ".", which fails the regular-file check below.
    if (inside.empty() || *inside.begin() == "..")
        return refuse("the file lies outside the handset");
    // Not blocking, so that opening a pipe that resolved here does not wait for a writer.
    int descriptor = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return refuse("the file cannot be opened");
    struct stat info { };
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return refuse("not a regular file");
    }
    // A size of zero passes here for a file that reports none; the check inside the loop still
    // bounds what is read.
    if (std::uintmax_t(info.st_size) > maxBytes) {
        ::close(descriptor);
        return refuse("the file is too large");
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        // A read interrupted by a signal is tried again rather than taken as a failure.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            ::close(descriptor);
            return refuse("the file cannot be read");
        }
        if (count == 0)
            break;
        bytes.append(buffer, std::size_t(count));
        // The file may grow while it is read.
        if (bytes.size() > maxBytes) {
            ::close(descriptor);
            return refuse("the file is too large");
        }
    }
    ::close(descriptor);
    return bytes;
}

namespace files {

// These use the error_code overloads and discard the code, so a failure to look reads as false.
bool exists(fs::path const& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

bool entryExists(fs::path const& path)
{
    std::error_code error;
    // symlink_status does not follow the link, so a link whose target is gone still counts.
    return fs::exists(fs::symlink_status(path, error));
}

bool isFolder(fs::path const& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

bool isRegularFile(fs::path const& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

namespace {

// Anything but a regular file gives no stamp; times become nanoseconds, so 2 s and 5 ns give
// 2000000005.
std::optional<FileStamp> regularFileStampOf(struct stat const& facts)
{
    if (!S_ISREG(facts.st_mode))
        return std::nullopt;
    auto const nanoseconds = [](timespec const& time) { return std::int64_t(time.tv_sec) * 1'000'000'000 + std::int64_t(time.tv_nsec); };
    return FileStamp { std::uint64_t(facts.st_dev), std::uint64_t(facts.st_ino), std::int64_t(facts.st_size), nanoseconds(facts.st_mtim),
        nanoseconds(facts.st_ctim) };
}

// Reads an open file to its end; closes it either way.
std::optional<std::string> readToEnd(int descriptor, std::size_t expected)
{
    // The expected size is only a reservation; reading goes on to the end of the file whatever its
    // real length.
    std::string bytes;
    bytes.reserve(expected);
    char buffer[65536];
    for (;;) {
        ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            ::close(descriptor);
            return std::nullopt;
        }
        if (count == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(descriptor);
    return bytes;
}

}

std::optional<FileStamp> regularFileStamp(fs::path const& path)
{
    struct stat facts { };
    // stat follows links, so a link to a regular file gives the target's stamp.
    if (::stat(path.c_str(), &facts) != 0)
        return std::nullopt;
    return regularFileStampOf(facts);
}

bool isSymbolicLink(fs::path const& path)
{
    std::error_code error;
    return fs::is_symlink(path, error);
}

std::optional<std::vector<std::string>> listFolder(fs::path const& path)
{
    std::error_code error;
    fs::directory_iterator iterator(path, error);
    if (error)
        return std::nullopt;
    std::vector<std::string> names;
    // An error partway through the walk discards the whole listing rather than return part of it.
    for (fs::directory_iterator end; iterator != end; iterator.increment(error)) {
        if (error)
            return std::nullopt;
        names.push_back(iterator->path().filename().string());
    }
    // Sorted by byte order, so the result does not depend on the order the folder yields entries.
    std::sort(names.begin(), names.end());
    return names;
}

// A folder that cannot be opened leaves -1; every method checks for it and answers absent.
OpenFolder::OpenFolder(fs::path const& path)
    : m_descriptor(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
}

OpenFolder::~OpenFolder()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

std::optional<FileStamp> OpenFolder::regularFileStamp(std::string const& relative) const
{
    struct stat facts { };
    // An absolute path would make fstatat ignore the folder's descriptor, so such paths and empty
    // ones are refused.
    if (m_descriptor < 0 || relative.empty() || relative.front() == '/' || ::fstatat(m_descriptor, relative.c_str(), &facts, 0) != 0)
        return std::nullopt;
    return regularFileStampOf(facts);
}

std::optional<OpenFolder::ReadFile> OpenFolder::readRegularFile(std::string const& relative) const
{
    if (m_descriptor < 0 || relative.empty() || relative.front() == '/')
        return std::nullopt;
    // Not blocking, so that opening a pipe put in the file's place does not
    // wait for a writer; a regular file reads the same either way.
    int const descriptor = ::openat(m_descriptor, relative.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0)
        return std::nullopt;
    struct stat facts { };
    std::optional<FileStamp> stamp;
    // The stamp comes from the opened descriptor, so bytes and stamp describe the same file even
    // if the name is replaced meanwhile.
    if (::fstat(descriptor, &facts) == 0)
        stamp = regularFileStampOf(facts);
    if (!stamp) {
        ::close(descriptor);
        return std::nullopt;
    }
    // A negative size is clamped to 0 for the reservation; readToEnd closes the descriptor on both
    // outcomes.
    auto bytes = readToEnd(descriptor, static_cast<std::size_t>(std::max<std::int64_t>(stamp->size, 0)));
    if (!bytes)
        return std::nullopt;
    return ReadFile { std::move(*bytes), *stamp };
}

bool createFolder(fs::path const& path, mode_t mode, bool withParents)
{
    if (isFolder(path))
        return true;
    // The root is its own parent, which ends the recursion at "/".
    if (withParents && path.has_parent_path() && path.parent_path() != path && !isFolder(path.parent_path())) {
        if (!createFolder(path.parent_path(), mode, true))
            return false;
    }
    // EEXIST is accepted because another may create the folder meanwhile; the closing isFolder
    // decides, so a file at the path answers false.
    if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
        return false;
    // mkdir is subject to the umask; the caller asked for these bits.
    ::chmod(path.c_str(), mode);
    return isFolder(path);
}

bool removeRecursively(fs::path const& path)
{
    // Nothing there answers false, as promised, before any removal is tried.
    if (!entryExists(path))
        return false;
    std::error_code error;
    fs::remove_all(path, error);
    return !error && !entryExists(path);
}

namespace {

// Each level keeps a descriptor open; deeper than this a folder is left as
// it is (no theme reaches near it), since only a walk through open folders
// is sure never to follow a link put in place of a folder meanwhile.
constexpr int kDeepestOpenFolder = 128;

// Empties the folder open as `descriptor` (which this closes): every entry
// is unlinked where it is, a folder after its contents, and never a link
// followed.
bool emptyFolder(int descriptor, std::atomic<bool> const& abandon, int depth)
{
    // On success the DIR owns the descriptor and closedir closes it; on failure it is closed here.
    DIR* folder = ::fdopendir(descriptor);
    if (!folder) {
        ::close(descriptor);
        return false;
    }
    bool whole = true;
    while (dirent const* entry = ::readdir(folder)) {
        // A relaxed load is enough: the flag hands over no other data, it only stops the walk.
        if (abandon.load(std::memory_order_relaxed)) {
            whole = false;
            break;
        }
        std::string_view const name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        int const at = ::dirfd(folder);
        // Removing as a file is tried first; a folder refuses with EISDIR or EPERM, and only those
        // two lead to a descent.
        if (::unlinkat(at, entry->d_name, 0) == 0)
            continue;
        if (errno != EISDIR && errno != EPERM) {
            whole = false;
            continue;
        }
        if (depth >= kDeepestOpenFolder) {
            whole = false;
            continue;
        }
        // O_NOFOLLOW with O_DIRECTORY makes a link put in the folder's place fail to open, so it
        // is left and counted as not removed.
        int const child = ::openat(at, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // The folder is removed only after its contents are, thanks to short-circuit evaluation.
        if (child < 0 || !emptyFolder(child, abandon, depth + 1) || ::unlinkat(at, entry->d_name, AT_REMOVEDIR) != 0)
            whole = false;
    }
    ::closedir(folder);
    return whole;
}

}

bool removeRecursivelyUnless(fs::path const& path, std::atomic<bool> const& abandon)
{
    int const descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A path that is not a folder, or is a link, fails to open here and is unlinked itself, never
    // followed.
    if (descriptor < 0)
        return ::unlink(path.c_str()) == 0;
    // When abandoned, emptyFolder answers false, so rmdir is not tried and the remaining entries
    // stay.
    return emptyFolder(descriptor, abandon, 0) && ::rmdir(path.c_str()) == 0;
}

std::optional<fs::path> createUniqueFolder(fs::path const& parent, std::string_view prefix)
{
    // mkdtemp replaces the six X's in place, so `pattern` holds the created name afterwards.
    std::string pattern = (parent / prefix).string() + "XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return std::nullopt;
    return fs::path(pattern);
}

bool holdsOnlyFilesAndFolders(fs::path const& folder)
{
    std::error_code error;
    // The top itself must be a real folder; a link to one answers false.
    if (!fs::is_directory(fs::symlink_status(folder, error)))
        return false;
    // The iterator neither follows links nor descends into them.
    fs::recursive_directory_iterator iterator(folder, error);
    if (error)
        return false;
    for (fs::recursive_directory_iterator end; iterator != end; iterator.increment(error)) {
        if (error)
            return false;
        // The link's own type is taken, so a link to a file is seen as a link and refused.
        auto const type = iterator->symlink_status(error).type();
        if (error || (type != fs::file_type::regular && type != fs::file_type::directory))
            return false;
    }
    return !error;
}

std::uintmax_t bytesUnder(fs::path const& folder)
{
    std::error_code error;
    std::uintmax_t total = 0;
    fs::recursive_directory_iterator iterator(folder, error);
    // The walk stops at its first error and returns what was counted so far.
    for (fs::recursive_directory_iterator end; !error && iterator != end; iterator.increment(error)) {
        std::error_code ignored;
        if (iterator->symlink_status(ignored).type() != fs::file_type::regular)
            continue;
        auto const size = iterator->file_size(ignored);
        if (!ignored)
            total += size;
    }
    return total;
}

bool moveItem(fs::path const& from, fs::path const& to)
{
    // A dangling link at the destination also blocks the move.
    if (!entryExists(from) || entryExists(to))
        return false;
    // RENAME_NOREPLACE closes the gap between the check above and the move.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    return false;
}

bool unlink(fs::path const& path)
{
    return ::unlink(path.c_str()) == 0;
}

bool setAsideUnreadable(fs::path const& path)
{
    auto aside = path;
    aside += ".unreadable";
    // If the older entry cannot be removed fully, moveItem then fails because the destination is
    // still occupied.
    if (entryExists(aside))
        removeRecursively(aside);
    return moveItem(path, aside);
}

std::optional<std::string> readFile(fs::path const& path)
{
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    struct stat info { };
    if (::fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(descriptor);
        return std::nullopt;
    }
    // Only a regular file's size is a useful reservation; other kinds read with none.
    return readToEnd(descriptor, S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) : 0);
}

bool writeAtomically(fs::path const& path, std::string_view bytes, mode_t mode)
{
    return writeAtomically(path, bytes, mode, nullptr);
}

namespace {
// The temporary name is "." + target name + this mark + six characters.
constexpr std::string_view kInterruptedWriteMark = ".quorvalent-write-";
constexpr std::size_t kTemporarySuffixLength = 6;
}

bool isInterruptedWrite(std::string_view name)
{
    // Example: ".a.quorvalent-write-Ab12Cd" is 26 long; the mark starts at 26 - 6 - 18 = 2 and
    // matches. The six characters themselves are not checked.
    if (!name.starts_with('.') || name.size() < kInterruptedWriteMark.size() + kTemporarySuffixLength + 1)
        return false;
    auto const mark = name.size() - kTemporarySuffixLength - kInterruptedWriteMark.size();
    return name.substr(mark, kInterruptedWriteMark.size()) == kInterruptedWriteMark;
}

void removeInterruptedWrites(fs::path const& folder)
{
    for (auto const& name : listFolder(folder).value_or(std::vector<std::string> {})) {
        // isRegularFile follows links, so isSymbolicLink keeps a link to a regular file from being
        // removed.
        if (isInterruptedWrite(name) && isRegularFile(folder / name) && !isSymbolicLink(folder / name))
            unlink(folder / name);
    }
}

namespace {
// Per thread, so a write on another thread cannot overwrite this thread's error.
thread_local std::error_code t_lastWriteError;

bool failWrite(int errorNumber)
{
    t_lastWriteError = std::error_code(errorNumber, std::generic_category());
    return false;
}
}

std::error_code lastWriteError()
{
    return t_lastWriteError;
}

static bool writeThroughTemporary(fs::path const& path, std::string_view bytes, mode_t mode, std::function<bool(fs::path const& written)> const& accept, bool sync)
{
    // The temporary file is made in the target's folder, so the rename stays on one file system.
    std::string name = ".";
    name += path.filename().string();
    name += kInterruptedWriteMark;
    name += "XXXXXX";
    std::string temporary = (path.parent_path() / name).string();
    // Cleared first, so a success or a refusal by `accept` leaves no error behind.
    t_lastWriteError.clear();
    int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0)
        return failWrite(errno);
    // mkstemp creates the file as 0600; fchmod sets the asked bits, which the umask does not
    // alter.
    int failure = ::fchmod(descriptor, mode) == 0 ? 0 : errno;
    std::size_t offset = 0;
    while (!failure && offset < bytes.size()) {
        ssize_t count = ::write(descriptor, bytes.data() + offset, bytes.size() - offset);
        if (count < 0 && errno == EINTR)
            continue;
        // A write of zero bytes is taken as a full disk, so the loop cannot spin.
        if (count <= 0) {
            failure = count < 0 ? errno : ENOSPC;
            break;
        }
        offset += static_cast<std::size_t>(count);
    }
    if (!failure && sync && ::fsync(descriptor) != 0)
        failure = errno;
    // A file system that keeps the bytes back until the file closes tells of
    // a full disk only here.
    if (::close(descriptor) != 0 && !failure)
        failure = errno;
    // `accept` sees the complete, closed file before it takes the target's place.
    if (!failure && accept && !accept(temporary)) {
        ::unlink(temporary.c_str());
        return false;
    }
    // rename replaces the target in one step, so readers see the old file or the new.
    if (!failure && ::rename(temporary.c_str(), path.c_str()) != 0)
        failure = errno;
    if (failure) {
        ::unlink(temporary.c_str());
        return failWrite(failure);
    }
    return true;
}

bool writeAtomically(fs::path const& path, std::string_view bytes, mode_t mode, std::function<bool(fs::path const& written)> const& accept)
{
    // Synced: the bytes reach the disk before the rename.
    return writeThroughTemporary(path, bytes, mode, accept, true);
}

bool writeAtomicallyUnsynced(fs::path const& path, std::string_view bytes, mode_t mode)
{
    // Not synced and with no `accept`.
    return writeThroughTemporary(path, bytes, mode, nullptr, false);
}

}

}
