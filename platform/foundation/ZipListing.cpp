#include "ZipListing.h"

#include <cstdint>
#include <fstream>
#include <set>
#include <string_view>
#include <sys/stat.h>

namespace platform {

namespace {

constexpr std::uint32_t kEndOfDirectorySignature = 0x06054b50;
constexpr std::uint32_t kDirectoryEntrySignature = 0x02014b50;
constexpr std::size_t kEndOfDirectorySize = 22;
constexpr std::size_t kDirectoryEntrySize = 46;
constexpr std::size_t kMaxCommentSize = 0xffff;

std::uint16_t read16(std::string const& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
}

std::uint32_t read32(std::string const& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(read16(bytes, at)) | static_cast<std::uint32_t>(read16(bytes, at + 2)) << 16;
}

// The path unzip writes an entry to: separators of either kind, empty and
// "." components dropped, so "a/./b", "a//b" and "a/b/" all name "a/b".
std::string extractedPath(std::string const& name)
{
    std::string path;
    std::size_t start = 0;
    while (start <= name.size()) {
        auto end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        auto const component = std::string_view(name).substr(start, end - start);
        if (!component.empty() && component != ".") {
            if (!path.empty())
                path += '/';
            path += component;
        }
        start = end + 1;
    }
    return path;
}

std::optional<std::vector<ZipEntry>> failure(std::string* error, char const* message)
{
    if (error)
        *error = message;
    return std::nullopt;
}

}

std::optional<std::vector<ZipEntry>> listZipEntries(std::filesystem::path const& archive, std::string* error)
{
    std::ifstream file(archive, std::ios::binary | std::ios::ate);
    if (!file)
        return failure(error, "the archive cannot be read");
    auto const size = static_cast<std::size_t>(file.tellg());
    if (size < kEndOfDirectorySize)
        return failure(error, "the archive is too short");

    // The end record sits in the last 22 bytes plus at most a 64 KiB comment.
    std::size_t const tailSize = std::min(size, kEndOfDirectorySize + kMaxCommentSize);
    std::string tail(tailSize, '\0');
    file.seekg(static_cast<std::streamoff>(size - tailSize));
    file.read(tail.data(), static_cast<std::streamsize>(tailSize));
    if (!file)
        return failure(error, "the archive cannot be read");
    std::size_t end = std::string::npos;
    for (std::size_t at = tailSize - kEndOfDirectorySize + 1; at-- > 0;) {
        if (read32(tail, at) == kEndOfDirectorySignature) {
            end = at;
            break;
        }
    }
    if (end == std::string::npos)
        return failure(error, "the archive has no central directory");

    std::uint16_t const disk = read16(tail, end + 4);
    std::uint16_t const directoryDisk = read16(tail, end + 6);
    std::uint16_t const countOnDisk = read16(tail, end + 8);
    std::uint16_t const count = read16(tail, end + 10);
    std::uint32_t const directorySize = read32(tail, end + 12);
    std::uint32_t const directoryOffset = read32(tail, end + 16);
    std::size_t const commentLength = read16(tail, end + 20);
    if (count == 0xffff || directorySize == 0xffffffff || directoryOffset == 0xffffffff)
        return failure(error, "the archive is in the 64-bit form");
    if (disk != 0 || directoryDisk != 0 || countOnDisk != count)
        return failure(error, "the archive spans several disks");
    // unzip forgives a directory that is not where the end record says, or
    // a count that is off by whole multiples of 65,536, and then extracts
    // entries we never judged. So the directory must end exactly at the
    // end record, and the record must end exactly at the end of the file.
    std::size_t const endOffset = size - tailSize + end;
    if (end + kEndOfDirectorySize + commentLength != tailSize)
        return failure(error, "the archive's end record is corrupt");
    if (std::uint64_t(directoryOffset) + directorySize != endOffset)
        return failure(error, "the archive's directory is not where its end record says");

    std::string directory(directorySize, '\0');
    file.seekg(directoryOffset);
    file.read(directory.data(), directorySize);
    if (!file)
        return failure(error, "the archive is truncated");

    std::vector<ZipEntry> entries;
    std::set<std::string> seen;
    std::size_t at = 0;
    while (at < directory.size()) {
        if (at + kDirectoryEntrySize > directory.size() || read32(directory, at) != kDirectoryEntrySignature)
            return failure(error, "the archive's directory is corrupt");
        std::uint16_t const flags = read16(directory, at + 8);
        std::uint32_t const compressedSize = read32(directory, at + 20);
        std::uint32_t const uncompressedSize = read32(directory, at + 24);
        std::size_t const nameLength = read16(directory, at + 28);
        std::size_t const extraLength = read16(directory, at + 30);
        std::size_t const commentLength = read16(directory, at + 32);
        std::uint16_t const entryDisk = read16(directory, at + 34);
        std::uint32_t const attributes = read32(directory, at + 38);
        std::uint32_t const localOffset = read32(directory, at + 42);
        if (at + kDirectoryEntrySize + nameLength + extraLength + commentLength > directory.size())
            return failure(error, "the archive's directory is corrupt");
        if (compressedSize == 0xffffffff || uncompressedSize == 0xffffffff || localOffset == 0xffffffff || entryDisk == 0xffff)
            return failure(error, "the archive is in the 64-bit form");
        ZipEntry entry;
        entry.name = directory.substr(at + kDirectoryEntrySize, nameLength);
        // Bit 0 is traditional encryption; bit 6 the strong kind.
        entry.isEncrypted = (flags & 0x0041) != 0;
        entry.unpackedSize = uncompressedSize;
        entry.isFolder = !entry.name.empty() && (entry.name.back() == '/' || entry.name.back() == '\\');
        // unzip makes a link of any entry whose Unix mode says so on the
        // hosts it trusts for links; judging every host alike refuses a
        // superset of those.
        entry.isSymbolicLink = ((attributes >> 16) & S_IFMT) == S_IFLNK;
        // unzip stops to ask whether to replace a file it has already
        // written, and there is nobody to answer it.
        entry.path = extractedPath(entry.name);
        if (!seen.insert(entry.path).second)
            return failure(error, "the archive holds the same entry twice");
        entries.push_back(std::move(entry));
        at += kDirectoryEntrySize + nameLength + extraLength + commentLength;
    }
    if (entries.size() != count)
        return failure(error, "the archive's directory does not hold as many entries as its end record says");
    return entries;
}

bool isContainedZipEntry(ZipEntry const& entry)
{
    auto const& name = entry.name;
    if (entry.isSymbolicLink || name.empty() || name.find('\0') != std::string::npos)
        return false;
    if (name.front() == '/' || name.front() == '\\' || (name.size() > 1 && name[1] == ':'))
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        auto end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

}
