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
    // An entry marked as encrypted with a password (its bytes are not): the
    // unzip tool stops to ask for the password.
    void addEncryptedFile(std::string name, std::string bytes);

    std::string finish() const;

private:
    struct Entry {
        std::string name;
        std::string bytes;
        std::uint32_t unixMode;
        bool encrypted { false };
    };

    std::vector<Entry> m_entries;
};

}
