/*
 * Builds a zip archive in memory with every entry stored uncompressed. The add calls only queue
 * entries with a Unix mode. finish then writes, for each entry in order, a local header followed
 * by its bytes, while building the matching central directory record in a second string. Last it
 * appends that directory and the end record that points at it.
 */
#include "ZipWriter.h"

#include <zlib.h>

namespace theme_service {

namespace {

// Little-endian, as zip requires: 0x1234 is written as 0x34 then 0x12.
void put16(std::string& out, std::uint32_t value)
{
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}

void put32(std::string& out, std::uint32_t value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

// 1 January 2013, 12:00, in MS-DOS form.
constexpr std::uint32_t kDosTime = (12 << 11);
constexpr std::uint32_t kDosDate = ((2013 - 1980) << 9) | (1 << 5) | 1;

}

void ZipWriter::addFolder(std::string name)
{
    // A folder name always ends in '/', which unzip tools read as a directory; an empty name
    // becomes "/".
    if (name.empty() || name.back() != '/')
        name += '/';
    m_entries.push_back({ std::move(name), {}, 040755 });
}

void ZipWriter::addFile(std::string name, std::string bytes)
{
    m_entries.push_back({ std::move(name), std::move(bytes), 0100644 });
}

void ZipWriter::addEncryptedFile(std::string name, std::string bytes)
{
    m_entries.push_back({ std::move(name), std::move(bytes), 0100644, true });
}

void ZipWriter::addSymbolicLink(std::string name, std::string target)
{
    // The link target is stored as the entry's contents, and the mode marks the entry as a link.
    m_entries.push_back({ std::move(name), std::move(target), 0120777 });
}

std::string ZipWriter::finish() const
{
    std::string archive;
    std::string directory;
    for (auto const& entry : m_entries) {
        auto crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<Bytef const*>(entry.bytes.data()), static_cast<uInt>(entry.bytes.size())));
        auto size = static_cast<std::uint32_t>(entry.bytes.size());
        // Taken before the header is written, so the directory record points at this entry's local
        // header.
        auto offset = static_cast<std::uint32_t>(archive.size());
        bool isFolder = (entry.unixMode & 0170000) == 040000;

        // Only the flag says encrypted; the bytes stay plain.
        std::uint32_t const flags = entry.encrypted ? 1 : 0;
        put32(archive, 0x04034b50);
        put16(archive, 10);
        put16(archive, flags);
        put16(archive, 0);
        put16(archive, kDosTime);
        put16(archive, kDosDate);
        put32(archive, crc);
        // A stored entry's compressed and uncompressed sizes are equal.
        put32(archive, size);
        put32(archive, size);
        put16(archive, static_cast<std::uint32_t>(entry.name.size()));
        put16(archive, 0);
        archive += entry.name;
        archive += entry.bytes;

        put32(directory, 0x02014b50);
        put16(directory, (3 << 8) | 30); // made on Unix, so the mode bits count
        put16(directory, 10);
        put16(directory, flags);
        put16(directory, 0);
        put16(directory, kDosTime);
        put16(directory, kDosDate);
        put32(directory, crc);
        put32(directory, size);
        put32(directory, size);
        put16(directory, static_cast<std::uint32_t>(entry.name.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        // The Unix mode goes in the high half, plus the DOS directory bit for folders.
        put32(directory, (entry.unixMode << 16) | (isFolder ? 0x10 : 0));
        put32(directory, offset);
        directory += entry.name;
    }
    auto directoryOffset = static_cast<std::uint32_t>(archive.size());
    archive += directory;
    put32(archive, 0x06054b50);
    put16(archive, 0);
    put16(archive, 0);
    // There is one disk, so the entry count on this disk equals the total.
    put16(archive, static_cast<std::uint32_t>(m_entries.size()));
    put16(archive, static_cast<std::uint32_t>(m_entries.size()));
    put32(archive, static_cast<std::uint32_t>(directory.size()));
    put32(archive, directoryOffset);
    put16(archive, 0);
    return archive;
}

}
