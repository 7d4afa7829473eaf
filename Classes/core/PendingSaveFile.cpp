/*
 * Works on one save file whose path is given at construction: it reads the file as a JSON object,
 * writes it into a private folder, and removes it or checks that it exists. readForSignedInUser
 * adds an account check on top of read and removes a save that belongs to someone else.
 */
#include "PendingSaveFile.h"

#include "DataSource.h"

#include "platform/foundation/Files.h"

namespace files = platform::files;

std::optional<platform::Json> PendingSaveFile::read() const
{
    auto const text = files::readFile(platform::handsetPath(m_path));
    // A missing or unreadable file gives no save, and so does text that is not a JSON object.
    if (!text)
        return std::nullopt;
    return platform::parseJsonObject(*text);
}

void PendingSaveFile::write(platform::Json const& pending) const
{
    auto const file = platform::handsetPath(m_path);
    files::createFolder(file.parent_path(), 0700);
    // The folder is made for the owner only (0700) and the file is readable by the owner only
    // (0600).
    files::writeAtomically(file, platform::writeJson(pending), 0600);
}

void PendingSaveFile::forget() const { files::unlink(platform::handsetPath(m_path)); }

bool PendingSaveFile::exists() const { return files::exists(platform::handsetPath(m_path)); }

std::optional<platform::Json> PendingSaveFile::readForSignedInUser() const
{
    auto& source = DataSource::sharedDataSource();
    auto pending = read();
    // While nobody is signed in, the file is kept untouched for a later check.
    if (!pending || !source.isLoggedIn())
        return std::nullopt;
    if (platform::jsonTextOr(*pending, "userID") != source.userID()) {
        forget();
        return std::nullopt;
    }
    return pending;
}
