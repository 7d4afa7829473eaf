#include "InstalledThemeRegistry.h"

#include "DataSource.h"
#include "RecordReading.h"
#include "ThemeFolders.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/JsonPlist.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <future>
#include <iterator>
#include <pthread.h>
#include <system_error>
#include <thread>

using platform::PlistDictionary;
using platform::PlistValue;
namespace files = platform::files;

namespace {

using Json = platform::Json;

std::string const kThemesFolderWithSlash = std::string(DataSource::kThemesFolder) + "/";

// File times move in clock ticks of a few milliseconds; a second is well
// past any of them.
constexpr std::int64_t kTrustedStampAge = 1'000'000'000;

// The clock file times are kept in.
std::int64_t wallClockNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string text(Json const& record, std::string_view key)
{
    return platform::jsonTextOr(record, key);
}

// A metadata value as text: texts as they are, numbers in decimal.
std::optional<std::string> plistText(PlistValue const* value)
{
    if (!value)
        return std::nullopt;
    if (auto const* text = value->string())
        return *text;
    if (auto const* number = value->integer())
        return std::to_string(*number);
    if (auto const* number = value->real())
        return Json(*number).dump();
    return std::nullopt;
}

// The GeneratorMeta dictionary of a theme folder's metadata file, when the
// file is there and reads as we wrote it.
std::optional<PlistValue> generatorMetaIn(platform::PlistReadResult metadata)
{
    auto* root = metadata ? metadata.value->dictionary() : nullptr;
    auto* meta = root ? root->find("GeneratorMeta") : nullptr;
    if (!meta || !meta->dictionary())
        return std::nullopt;
    return std::move(*meta);
}

std::optional<PlistValue> generatorMeta(std::filesystem::path const& folder)
{
    // A missing file, a folder in its place or a broken file all fail to read.
    return generatorMetaIn(platform::readPropertyList(folder / DataSource::kMetadataFileName));
}

// The record My Themes lists, when the metadata names an id and a name. Only
// the values we write are kept: a file copied in by hand may hold anything
// else, and it is held for as long as the theme is installed.
std::shared_ptr<InstalledThemeRecord const> installedThemeRecord(PlistValue meta, std::string const& folder)
{
    if (!plistText(meta.member("ID")) || !plistText(meta.member("Name")) || !meta.dictionary())
        return nullptr;
    constexpr std::array<std::string_view, 7> ours { "ID", "Name", "Description", "Category", "Creator", "Created", "Thumb" };
    auto& entries = meta.dictionary()->entries();
    std::erase_if(entries, [&](auto const& entry) { return std::find(ours.begin(), ours.end(), entry.first) == ours.end(); });
    if (entries.capacity() > 2 * ours.size())
        entries.shrink_to_fit();
    return std::make_shared<InstalledThemeRecord const>(std::move(meta), folder);
}

// The creator as the metadata file keeps it: a user record as a dictionary,
// or (as older files have it) a name.
std::optional<Json> creatorRecord(PlistValue const& meta)
{
    auto const* creator = meta.member("Creator");
    if (!creator)
        return std::nullopt;
    if (creator->dictionary())
        return platform::jsonFromPlist(*creator);
    if (auto const* name = creator->string())
        return Json { { "username", *name } };
    return std::nullopt;
}

// The theme the lists show, as the kept record reads (see json()), made
// without it.
Theme themeFrom(PlistValue const& meta, std::string const& folder)
{
    Theme theme;
    theme.id = plistText(meta.member("ID")).value_or("");
    theme.name = plistText(meta.member("Name")).value_or("");
    theme.description = plistText(meta.member("Description")).value_or("");
    theme.thumb = plistText(meta.member("Thumb")).value_or("");
    theme.created = std::strtod(plistText(meta.member("Created")).value_or("").c_str(), nullptr);
    if (auto creator = creatorRecord(meta))
        theme.creator = records::from<User>(*creator);
    theme.folder = folder;
    return theme;
}

bool sameRecord(std::shared_ptr<InstalledThemeRecord const> const& one, std::shared_ptr<InstalledThemeRecord const> const& other)
{
    return one == other || (one && other && *one == *other);
}

// A creator from the download information as the metadata file keeps it: a
// user record as a dictionary with its values' own types, since My Themes
// reads it back; anything else as text.
PlistValue creatorValue(Json const* creator)
{
    if (creator && creator->is_object())
        return platform::plistFromJson(*creator).value_or(PlistValue(PlistDictionary {}));
    return PlistValue(creator ? platform::jsonText(*creator).value_or("") : std::string());
}

}

InstalledThemeRecord::InstalledThemeRecord(PlistValue metaRead, std::string folderName)
    : meta(std::move(metaRead))
    , folder(std::move(folderName))
    , theme(themeFrom(meta, folder))
{
}

Json InstalledThemeRecord::json() const
{
    Json record = Json::object();
    record["id"] = plistText(meta.member("ID")).value_or("");
    record["name"] = plistText(meta.member("Name")).value_or("");
    record["folder"] = folder;
    for (auto [key, field] : { std::pair { "Description", "description" }, std::pair { "Category", "category" } }) {
        if (auto value = plistText(meta.member(key)))
            record[field] = *value;
    }
    if (auto creator = creatorRecord(meta))
        record["creator"] = std::move(*creator);
    for (auto [key, field] : { std::pair { "Created", "created" }, std::pair { "Thumb", "thumb" } }) {
        if (auto value = plistText(meta.member(key)))
            record[field] = *value;
    }
    return record;
}

std::vector<Json> InstalledThemeRegistry::scan()
{
    refresh();
    return records();
}

void InstalledThemeRegistry::scanIfNeverScanned()
{
    if (m_scan == 0)
        refresh();
}

// A reading made here and now, which nothing can have overtaken.
void InstalledThemeRegistry::refresh()
{
    takeIn(readThemesFolder(knownFolders()));
}

namespace {

// Whether what was read of a metadata file at `readAt` still holds for a file
// with `stamp`: a file changed within a clock tick of the reading can keep
// its stamp, so only a stamp that was already old then is trusted.
bool stillHolds(files::FileStamp const& known, std::int64_t readAt, files::FileStamp const& stamp)
{
    return readAt != 0 && known == stamp && std::max(stamp.modifiedNanoseconds, stamp.changedNanoseconds) + kTrustedStampAge < readAt;
}

// A thread of a reading takes at least this many folders: for fewer, starting
// it costs more than it saves.
constexpr std::size_t kFoldersForAThread = 500;
constexpr unsigned kMostReadingThreads = 4;

// What a reading found of the folders `entries` from `begin` to `end`.
std::vector<ScannedThemeFolder> readEntries(files::OpenFolder const& open, std::vector<std::string> const& entries, std::size_t begin, std::size_t end,
    InstalledThemeRegistry::KnownFolders const& known, std::int64_t now)
{
    std::vector<ScannedThemeFolder> scanned;
    scanned.reserve(end - begin);
    std::string const suffix = std::string("/") + DataSource::kMetadataFileName;
    for (auto index = begin; index < end; ++index) {
        auto const& entry = entries[index];
        // A theme half way into or out of the folder is not installed.
        if (ThemeFolders::isWorkingEntry(entry))
            continue;
        std::string const file = entry + suffix;
        auto const found = known.find(entry);
        if (found != known.end()) {
            auto stamp = open.regularFileStamp(file);
            if (!stamp)
                continue;
            if (stillHolds(found->second.stamp, found->second.readAtNanoseconds, *stamp)) {
                scanned.push_back({ entry, *stamp, found->second.readAtNanoseconds, nullptr, true });
                continue;
            }
        }
        // No file there: not a folder, or not one of ours.
        auto read = open.readRegularFile(file);
        if (!read)
            continue;
        ScannedThemeFolder folder { entry, read->stamp, now, nullptr };
        if (auto meta = generatorMetaIn(platform::parsePropertyList(read->bytes)))
            folder.record = installedThemeRecord(std::move(*meta), entry);
        scanned.push_back(std::move(folder));
    }
    return scanned;
}

}

std::vector<InstalledThemeRegistry::ScannedFolder> InstalledThemeRegistry::readThemesFolder(KnownFolders const& known)
{
    auto const themesFolder = ThemeFolders::folder();
    auto const now = wallClockNanoseconds();
    // Thousands of folders: each file is looked at from the themes folder,
    // and one that is read is stamped from that reading, not a look of its own.
    files::OpenFolder const open(themesFolder);
    auto const entries = files::listFolder(themesFolder).value_or(std::vector<std::string> {});
    // Thousands of files are read by a few threads at once, each a run of
    // the listing, and the runs joined in its order: the first reading at
    // launch is what who opens My Themes early waits for.
    unsigned const cores = std::max(1u, std::thread::hardware_concurrency());
    std::size_t const threads = std::clamp<std::size_t>(entries.size() / kFoldersForAThread, 1, std::min(cores, kMostReadingThreads));
    std::size_t const runLength = (entries.size() + threads - 1) / threads;
    auto const readRun = [&](std::size_t run) {
        std::size_t const begin = std::min(entries.size(), run * runLength);
        return readEntries(open, entries, begin, std::min(entries.size(), begin + runLength), known, now);
    };
    // Every run but the first on a thread of its own; a run no thread could
    // be had for is read here, in its turn. The futures wait for their
    // threads however this ends, before what they read goes.
    std::vector<std::future<std::vector<ScannedFolder>>> later;
    for (std::size_t run = 1; run < threads; ++run) {
        try {
            later.push_back(std::async(std::launch::async, [&readRun, run] {
                pthread_setname_np(pthread_self(), "themes");
                return readRun(run);
            }));
        } catch (std::system_error const&) {
            later.push_back(std::async(std::launch::deferred, readRun, run));
        }
    }
    auto scanned = readRun(0);
    scanned.reserve(entries.size());
    for (auto& run : later) {
        auto folders = run.get();
        std::move(folders.begin(), folders.end(), std::back_inserter(scanned));
    }
    return scanned;
}

bool InstalledThemeRegistry::takeInFirstScan(std::vector<ScannedFolder> scanned)
{
    if (m_scan != 0)
        return false;
    ++m_scan;
    recordsChanged();
    for (auto& found : scanned) {
        m_metadataReads += 1;
        // A reading comes in the folder's order: each goes in at the end.
        auto const place = m_folders.try_emplace(m_folders.end(), std::move(found.entry));
        auto& folder = place->second;
        folder = Folder { found.stamp, found.readAtNanoseconds, std::move(found.record), m_scan };
        if (folder.record)
            m_recognized.try_emplace(folder.record->theme.id, platform::removingEvery(place->first, ".theme"));
    }
    return true;
}

InstalledThemeRegistry::KnownFolders InstalledThemeRegistry::knownFolders() const
{
    KnownFolders known;
    for (auto const& [entry, folder] : m_folders)
        known.emplace_hint(known.end(), entry, KnownFolder { folder.stamp, folder.readAtNanoseconds });
    return known;
}

bool InstalledThemeRegistry::takeInCheck(std::vector<ScannedFolder> scanned, std::uint64_t changesThen)
{
    if (m_scan == 0)
        return takeInFirstScan(std::move(scanned));
    if (changesThen != m_changes)
        return false;
    return takeIn(std::move(scanned));
}

bool InstalledThemeRegistry::takeIn(std::vector<ScannedFolder> scanned)
{
    bool changed = false;
    ++m_scan;
    for (auto& found : scanned) {
        auto& folder = m_folders[found.entry];
        folder.scan = m_scan;
        if (found.unchanged && folder.readAtNanoseconds != 0)
            continue;
        m_metadataReads += found.unchanged ? 0 : 1;
        changed = changed || !sameRecord(folder.record, found.record);
        folder.stamp = found.stamp;
        folder.readAtNanoseconds = found.readAtNanoseconds;
        folder.record = std::move(found.record);
    }
    std::erase_if(m_folders, [&](auto const& folder) {
        bool const gone = folder.second.scan != m_scan;
        changed = changed || (gone && folder.second.record);
        return gone;
    });
    m_recognized.clear();
    for (auto const& [entry, folder] : m_folders) {
        if (folder.record)
            m_recognized[folder.record->theme.id] = platform::removingEvery(entry, ".theme");
    }
    if (changed)
        recordsChanged();
    return changed;
}

std::vector<Json> InstalledThemeRegistry::records() const
{
    std::vector<Json> themes;
    themes.reserve(m_folders.size());
    for (auto const& [entry, folder] : m_folders) {
        if (folder.record)
            themes.push_back(folder.record->json());
    }
    return themes;
}

std::shared_ptr<std::vector<Theme> const> InstalledThemeRegistry::themes() const
{
    if (m_themes)
        return m_themes;
    auto themes = std::make_shared<std::vector<Theme>>();
    themes->reserve(m_folders.size());
    for (auto const& [entry, folder] : m_folders) {
        if (folder.record)
            themes->push_back(folder.record->theme);
    }
    m_themes = std::move(themes);
    return m_themes;
}

std::optional<std::string> InstalledThemeRegistry::themeIDAt(std::filesystem::path const& folder)
{
    ++m_metadataReads;
    auto meta = generatorMeta(folder);
    return meta ? plistText(meta->member("ID")) : std::nullopt;
}

void InstalledThemeRegistry::recognize(std::string const& path)
{
    auto const folderPath = platform::handsetPath(path);
    ++m_metadataReads;
    auto const meta = generatorMeta(folderPath);
    auto const id = meta ? plistText(meta->member("ID")) : std::nullopt;
    if (!id)
        return;
    ++m_changes;
    recordsChanged();
    std::string const entry = platform::removingEvery(path, kThemesFolderWithSlash);
    m_recognized[*id] = entry;
    // The record too, so that the installed list is whole without a scan;
    // a theme is installed once, so a folder it had before goes from it.
    auto record = installedThemeRecord(*meta, entry);
    std::erase_if(m_folders, [&](auto const& folder) {
        return folder.first != entry && folder.second.record && folder.second.record->theme.id == *id;
    });
    auto const stamp = files::regularFileStamp(folderPath / DataSource::kMetadataFileName);
    if (!record || !stamp) {
        m_folders.erase(entry);
        return;
    }
    m_folders[entry] = Folder { *stamp, wallClockNanoseconds(), std::move(record), m_scan };
}

std::optional<std::string> InstalledThemeRegistry::folderToReplace(std::string const& themeID, std::string const& folder)
{
    if (folder.empty())
        return std::nullopt;
    auto const installed = m_recognized.find(themeID);
    if (installed == m_recognized.end() || installed->second != folder)
        return std::nullopt;
    auto const path = ThemeFolders::folder() / folder;
    if (files::isSymbolicLink(path) || !files::isFolder(path) || themeIDAt(path) != themeID)
        return std::nullopt;
    return folder;
}

bool InstalledThemeRegistry::remove(std::string const& themeID)
{
    auto entry = m_recognized.find(themeID);
    if (entry == m_recognized.end())
        return false;
    std::string const& name = entry->second;
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return false;

    auto const themesFolder = ThemeFolders::folder();
    for (auto const& candidate : { name, name + ".theme" }) {
        auto const folder = themesFolder / candidate;
        // Only a real folder of ours: never a link, never a folder that some
        // other theme happens to share a name with.
        if (files::isSymbolicLink(folder) || !files::isFolder(folder))
            continue;
        if (themeIDAt(folder) != themeID)
            continue;
        if (!ThemeFolders::remove(candidate)) {
            platform::logLine("Could not delete the theme folder " + candidate);
            return false;
        }
        m_recognized.erase(entry);
        m_folders.erase(candidate);
        ++m_changes;
        recordsChanged();
        return true;
    }
    return false;
}

bool InstalledThemeRegistry::writeMetadata(Json const& record, std::filesystem::path const& folder)
{
    PlistDictionary meta;
    meta.set("ID", text(record, "id"));
    meta.set("Name", text(record, "title"));
    meta.set("Description", text(record, "description"));
    meta.set("Category", text(record, "category"));
    meta.set("Creator", creatorValue(platform::jsonMember(record, "creator")));
    meta.set("Created", text(record, "created"));
    meta.set("Thumb", text(record, "thumb"));
    PlistDictionary root;
    root.set("GeneratorMeta", PlistValue(std::move(meta)));
    if (platform::writePropertyList(folder / DataSource::kMetadataFileName, PlistValue(std::move(root)), platform::PlistFormat::Xml))
        return true;
    platform::logLine("Could not write the theme's metadata file");
    return false;
}
