#pragma once

#include "Records.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/PropertyList.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What an installed theme's metadata file says: its GeneratorMeta dictionary
// as read, and the theme the lists show, made from it where the file was read
// (off the main loop, for a check of thousands of folders). Held by a shared
// pointer, so that a reading of thousands is handed to the registry without
// copying or moving a record.
struct InstalledThemeRecord {
    platform::PlistValue meta;
    std::string folder;
    Theme theme;

    InstalledThemeRecord(platform::PlistValue meta, std::string folder);
    // The record as kept ("id", "name", "folder", and "description",
    // "category", "creator", "created", "thumb" where the file has them),
    // made when asked: a reading of thousands needs only the themes.
    platform::Json json() const;
    friend bool operator==(InstalledThemeRecord const& one, InstalledThemeRecord const& other)
    {
        return one.folder == other.folder && one.meta == other.meta;
    }
};

// What a scan of the themes folder read of one theme folder.
struct ScannedThemeFolder {
    std::string entry;
    platform::files::FileStamp stamp;
    std::int64_t readAtNanoseconds { 0 };
    std::shared_ptr<InstalledThemeRecord const> record;
    // The metadata file is as the registry last read it: not read again.
    bool unchanged { false };
};

// Which themes are installed: the theme folders that hold our metadata file,
// which this class alone writes and reads. A full scan of the themes folder
// is made when asked (My Themes, or the first time the list is needed);
// between scans the list is kept up to date by the installs and removals
// made through it, so that queuing a theme costs no look at the folder.
class InstalledThemeRegistry {
public:
    using Json = platform::Json;

    // Scans the themes folder: answers the installed-theme records and
    // rebuilds recognized().
    std::vector<Json> scan();
    // The same scan without the records, for who needs only the map.
    void refresh();
    // A full scan, unless one has been made already.
    void scanIfNeverScanned();
    // Whether a full scan has been made: until then, recognized() holds only
    // the themes installed or taken in since the start.
    bool isKnown() const { return m_scan > 0; }

    // What a scan read of one theme folder.
    using ScannedFolder = ScannedThemeFolder;
    // What the registry last read of each folder, by its name, for a reading
    // of the folder to leave alone the files that have not changed since.
    struct KnownFolder {
        platform::files::FileStamp stamp;
        std::int64_t readAtNanoseconds { 0 };
    };
    using KnownFolders = std::map<std::string, KnownFolder>;
    // Reads the themes folder without touching the registry, so that it can
    // run on a worker thread; a folder `known` holds, whose file has not
    // changed since, is only looked at.
    static std::vector<ScannedFolder> readThemesFolder(KnownFolders const& known = {});
    // Takes in such a reading as the first full scan; a scan made in the
    // meantime knows better, and then the reading is dropped. Themes taken in
    // since the reading began stay. Answers whether it was taken in.
    bool takeInFirstScan(std::vector<ScannedFolder> scanned);

    // For a check of the folder off the main loop: what is known now, and a
    // count of the installs and removals taken in, which tells whether the
    // registry changed while the check read.
    KnownFolders knownFolders() const;
    std::uint64_t changes() const { return m_changes; }
    // Takes in a reading made from knownFolders() when `changesThen` was
    // changes(); a reading that an install or removal overtook is dropped
    // (the registry already knows better). Answers whether the installed
    // records changed.
    bool takeInCheck(std::vector<ScannedFolder> scanned, std::uint64_t changesThen);

    // The installed-theme records the registry holds, without a look at the
    // folder: complete once a full scan has been made, and kept so by the
    // installs and removals made through the registry.
    std::vector<Json> records() const;
    // The same records as the lists show them: one list, made when first
    // asked for after a change and shared by every screen that shows it, so
    // that opening My Themes again over thousands copies none of them.
    std::shared_ptr<std::vector<Theme> const> themes() const;

    // Theme id to the folder name it is installed under.
    std::map<std::string, std::string>& recognized() { return m_recognized; }

    // Takes in the theme folder at `path` (a handset path in the themes
    // folder) just installed or replaced.
    void recognize(std::string const& path);

    // The installed folder `folder` of the theme, when it is still there, a
    // real folder, and still that theme's.
    std::optional<std::string> folderToReplace(std::string const& themeID, std::string const& folder);

    // Deletes the folder of an installed theme and forgets it. Only a folder
    // directly inside the themes folder whose metadata names this id is ever
    // removed; answers false when there is none or it could not be deleted.
    bool remove(std::string const& themeID);

    // Writes the metadata file of a theme folder from a queued job's record
    // ("id", "title", "description", "category", "creator", "created",
    // "thumb").
    static bool writeMetadata(Json const& record, std::filesystem::path const& folder);

    // How many metadata files have been read: what a scan or a check cost.
    std::uint64_t metadataReads() const { return m_metadataReads; }
    // How many full scans have been made.
    std::uint64_t scans() const { return m_scan; }

private:
    // What the last scan read from each theme folder's metadata file, by the
    // folder's name: a folder whose file has the same stamp is not read
    // again, so a scan costs a look at each folder rather than a parse.
    // A file changed within a clock tick of a scan can keep its stamp, so
    // only a stamp that was already old when it was read is trusted.
    struct Folder {
        platform::files::FileStamp stamp;
        std::int64_t readAtNanoseconds { 0 };
        std::shared_ptr<InstalledThemeRecord const> record;
        // The scan that last saw the folder: the others are gone.
        std::uint64_t scan { 0 };
    };

    // Takes in a reading of the whole folder as the next scan; answers
    // whether the installed records changed.
    bool takeIn(std::vector<ScannedFolder> scanned);
    // The theme id named by the metadata file of `folder`, if any.
    std::optional<std::string> themeIDAt(std::filesystem::path const& folder);

    // themes() is made again once the records changed.
    void recordsChanged() { m_themes.reset(); }

    std::map<std::string, std::string> m_recognized;
    std::map<std::string, Folder> m_folders;
    mutable std::shared_ptr<std::vector<Theme> const> m_themes;
    std::uint64_t m_scan { 0 };
    std::uint64_t m_metadataReads { 0 };
    std::uint64_t m_changes { 0 };
};
