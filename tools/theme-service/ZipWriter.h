#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace theme_service {

// Writes a zip archive byte by byte (entries stored, not compressed). The
// `zip` tool makes the catalogue's archives; this writer is for the archives
// that no honest tool makes: entries with absolute paths or "..", which the
// app must refuse to unpack outside the theme folder.
class ZipWriter {
public:
    void addFolder(std::string name);
    void addFile(std::string name, std::string bytes);
    void addSymbolicLink(std::string name, std::string target);

    std::string finish() const;

private:
    struct Entry {
        std::string name;
        std::string bytes;
        std::uint32_t unixMode;
    };

    std::vector<Entry> m_entries;
};

}
