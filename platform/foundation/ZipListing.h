#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// What a zip archive holds, read from its central directory without
// extracting anything, so an archive can be judged before it is unpacked.
struct ZipEntry {
    std::string name;
    bool isFolder { false };
    bool isSymbolicLink { false };
    // unzip asks for a password for such an entry.
    bool isEncrypted { false };
    // What the entry says it unpacks to; the tool may write more.
    std::uint64_t unpackedSize { 0 };
    // Where unzip writes it: separators of either kind, with empty and "."
    // components dropped ("a\\b/./c/" is "a/b/c").
    std::string path {};
};

// Absent, with `error` set, when the file is no zip archive we can read
// (missing, truncated, corrupt, spanning disks, or in the 64-bit form),
// when its directory holds more or fewer entries than its end record says
// or bytes that are no entry, and when two entries unpack to the same path.
std::optional<std::vector<ZipEntry>> listZipEntries(std::filesystem::path const& archive, std::string* error = nullptr);

// Whether unpacking the entry could only write below the destination: no
// absolute path, no ".." component, no symbolic link.
bool isContainedZipEntry(ZipEntry const& entry);

}
