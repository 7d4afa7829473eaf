#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <system_error>
#include <vector>

namespace platform {

// The folder that stands in for the handset's file system. Handset paths keep
// their handset spelling in code ("/private/var/mobile/...") and resolve under
// it.
class HandsetRoot {
public:
    static std::filesystem::path const& get();
    static void set(std::filesystem::path root);
};

// The real path of a handset path. The path is normalised as an absolute
// handset path first, so no ".." in it can climb above the root.
std::filesystem::path handsetPath(std::string_view path);

// The bytes of the file at a handset path, read only when the path resolves
// (links followed) to a regular file under the handset root of at most
// `maxBytes`; absent otherwise, with `error` saying why.
std::optional<std::string> readHandsetFile(std::string_view path, std::uintmax_t maxBytes, std::string* error = nullptr);

namespace files {

// All of these take real paths and never throw.
bool exists(std::filesystem::path const& path); // follows symbolic links
bool entryExists(std::filesystem::path const& path); // any entry, even a dangling link
bool isFolder(std::filesystem::path const& path);
bool isRegularFile(std::filesystem::path const& path);
bool isSymbolicLink(std::filesystem::path const& path);

// What tells one version of a file from another without reading it: a
// file replaced, rewritten or moved in from elsewhere has another stamp.
struct FileStamp {
    std::uint64_t device { 0 };
    std::uint64_t inode { 0 };
    std::int64_t size { 0 };
    std::int64_t modifiedNanoseconds { 0 };
    std::int64_t changedNanoseconds { 0 };

    friend bool operator==(FileStamp const&, FileStamp const&) = default;
};
// The stamp of a regular file (links followed); absent for anything else.
std::optional<FileStamp> regularFileStamp(std::filesystem::path const& path);

// The names in a folder, without "." and "..", sorted; absent when the path
// is not a folder that can be read.
std::optional<std::vector<std::string>> listFolder(std::filesystem::path const& path);

// A folder held open, for looking at many files in it by paths relative to
// it: each look walks from the folder rather than from the root, and a file
// read gives its stamp from the same opening. Links are followed as by the
// functions above. Not copyable; the folder stays open while it lives.
class OpenFolder {
public:
    explicit OpenFolder(std::filesystem::path const& path);
    ~OpenFolder();
    OpenFolder(OpenFolder const&) = delete;
    OpenFolder& operator=(OpenFolder const&) = delete;

    bool isOpen() const { return m_descriptor >= 0; }
    // As regularFileStamp, for a path relative to the folder.
    std::optional<FileStamp> regularFileStamp(std::string const& relative) const;

    struct ReadFile {
        std::string bytes;
        FileStamp stamp;
    };
    // The bytes of a regular file (a pipe or a device is never opened for
    // reading, so it cannot hang the reader) and the stamp of what was read.
    std::optional<ReadFile> readRegularFile(std::string const& relative) const;

private:
    int m_descriptor { -1 };
};

// Answers whether the folder exists afterwards.
bool createFolder(std::filesystem::path const& path, mode_t mode = 0755, bool withParents = true);
// Removes a file or a folder with everything in it; links are removed, never
// followed. Answers false when nothing was there or something stayed.
bool removeRecursively(std::filesystem::path const& path);
// The same, a folder at a time, for folders that may hold hundreds of
// thousands of entries: it stops between two entries once `abandon` reads
// true, and answers false with the rest still there.
bool removeRecursivelyUnless(std::filesystem::path const& path, std::atomic<bool> const& abandon);
// Makes a new folder of mode 0700 inside `parent`, named `prefix` followed by
// six characters that no other entry there has; absent when none can be made.
std::optional<std::filesystem::path> createUniqueFolder(std::filesystem::path const& parent, std::string_view prefix);
// Whether everything below the folder, walked without following links, is a
// plain file or a folder: a link, a device, a pipe or a socket answers false,
// and so does a folder that cannot be read through.
bool holdsOnlyFilesAndFolders(std::filesystem::path const& folder);
// The bytes of the plain files below the folder, walked without following
// links; what cannot be read counts as nothing.
std::uintmax_t bytesUnder(std::filesystem::path const& folder);
// Moves an entry; fails rather than replace anything at the destination.
bool moveItem(std::filesystem::path const& from, std::filesystem::path const& to);
bool unlink(std::filesystem::path const& path);
// Moves a file we cannot read to "<name>.unreadable" beside it, replacing an
// older one there, so that writing anew never destroys what it held.
bool setAsideUnreadable(std::filesystem::path const& path);

std::optional<std::string> readFile(std::filesystem::path const& path);
// Writes a sibling temporary file, flushes it and renames it over the target,
// so a reader sees the old content or the new, never a part. The temporary
// file is ".<name>.quorvalent-write-" and six characters, so that what a
// write cut short by the app's end leaves can be found and removed.
bool writeAtomically(std::filesystem::path const& path, std::string_view bytes, mode_t mode = 0644);
// The same, but `accept` is shown the written temporary file first; when it
// answers false the temporary file is removed and the target left as it was.
bool writeAtomically(std::filesystem::path const& path, std::string_view bytes, mode_t mode, std::function<bool(std::filesystem::path const& written)> const& accept);
// The same without waiting for the bytes to reach the disk, for output that
// can be made again (a screen shot): a reader still never sees a part, but a
// power cut may lose it. Waiting for the disk can take a busy machine a
// tenth of a second.
bool writeAtomicallyUnsynced(std::filesystem::path const& path, std::string_view bytes, mode_t mode = 0644);

// Why this thread's last write through a temporary file failed (the
// system's error, so that a full disk can be told from other faults); no
// error after one that succeeded, or one that `accept` turned down.
std::error_code lastWriteError();

// Whether a name is such a temporary file.
bool isInterruptedWrite(std::string_view name);
// Removes the temporary files that writes cut short left in a folder (not
// below it); nothing else is touched.
void removeInterruptedWrites(std::filesystem::path const& folder);

}

}
