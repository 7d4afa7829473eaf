// Which themes are installed: the theme folders that hold our metadata file.
#include "DataSource.h"

#include "ThemeFolders.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <chrono>

using platform::PlistValue;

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

Json plistToJson(PlistValue const& value)
{
    switch (value.type()) {
    case PlistValue::Type::String:
        return *value.string();
    case PlistValue::Type::Integer:
        return *value.integer();
    case PlistValue::Type::Real:
        return *value.real();
    case PlistValue::Type::Boolean:
        return *value.boolean();
    case PlistValue::Type::Date:
        return value.date()->unixSeconds;
    case PlistValue::Type::Data: {
        auto const& data = *value.data();
        return platform::base64Encode(std::string_view(reinterpret_cast<char const*>(data.data()), data.size()));
    }
    case PlistValue::Type::Array: {
        Json array = Json::array();
        for (auto const& item : *value.array())
            array.push_back(plistToJson(item));
        return array;
    }
    case PlistValue::Type::Dictionary: {
        Json object = Json::object();
        for (auto const& [key, item] : value.dictionary()->entries())
            object[key] = plistToJson(item);
        return object;
    }
    }
    return nullptr;
}

// The GeneratorMeta dictionary of a theme folder's metadata file, when the
// file is there and reads as we wrote it.
std::optional<PlistValue> generatorMeta(std::filesystem::path const& folder)
{
    // A missing file, a folder in its place or a broken file all fail to read.
    auto metadata = platform::readPropertyList(folder / DataSource::kMetadataFileName);
    if (!metadata || !metadata.value->dictionary())
        return std::nullopt;
    auto const* meta = metadata.value->member("GeneratorMeta");
    if (!meta || !meta->dictionary())
        return std::nullopt;
    return *meta;
}

Json installedThemeRecord(PlistValue const& meta, std::string const& folder)
{
    Json record = Json::object();
    record["id"] = *plistText(meta.member("ID"));
    record["name"] = *plistText(meta.member("Name"));
    record["folder"] = folder;
    if (auto description = plistText(meta.member("Description")))
        record["description"] = *description;
    if (auto category = plistText(meta.member("Category")))
        record["category"] = *category;
    if (auto const* creator = meta.member("Creator")) {
        if (creator->dictionary())
            record["creator"] = plistToJson(*creator);
        else if (auto const* name = creator->string())
            record["creator"] = Json { { "username", *name } };
    }
    if (auto created = plistText(meta.member("Created")))
        record["created"] = *created;
    if (auto thumb = plistText(meta.member("Thumb")))
        record["thumb"] = *thumb;
    return record;
}

}

std::vector<Json> DataSource::getInstalledThemes()
{
    refreshInstalledThemes();
    std::vector<Json> themes;
    themes.reserve(m_installedFolders.size());
    for (auto const& [entry, folder] : m_installedFolders) {
        if (folder.record)
            themes.push_back(*folder.record);
    }
    return themes;
}

void DataSource::refreshInstalledThemes()
{
    m_recognizedInstalledThemes.clear();
    auto const themesFolder = platform::handsetPath(kThemesFolder);
    std::string const prefix = themesFolder.string() + "/";
    std::string const suffix = std::string("/") + kMetadataFileName;
    auto const entries = platform::files::listFolder(themesFolder).value_or(std::vector<std::string> {});
    auto const now = wallClockNanoseconds();
    ++m_installedScan;
    for (auto const& entry : entries) {
        // A theme half way into or out of the folder is not installed.
        if (ThemeFolders::isWorkingEntry(entry))
            continue;
        // No file there: not a folder, or not one of ours.
        auto stamp = platform::files::regularFileStamp(prefix + entry + suffix);
        if (!stamp)
            continue;
        auto& folder = m_installedFolders[entry];
        folder.scan = m_installedScan;
        bool const known = folder.readAtNanoseconds != 0 && folder.stamp == *stamp
            && std::max(stamp->modifiedNanoseconds, stamp->changedNanoseconds) + kTrustedStampAge < folder.readAtNanoseconds;
        if (!known) {
            folder.stamp = *stamp;
            folder.readAtNanoseconds = now;
            folder.record.reset();
            auto meta = generatorMeta(themesFolder / entry);
            if (meta && plistText(meta->member("ID")) && plistText(meta->member("Name")))
                folder.record = installedThemeRecord(*meta, entry);
        }
        if (folder.record)
            m_recognizedInstalledThemes[(*folder.record)["id"].get<std::string>()] = platform::removingEvery(entry, ".theme");
    }
    std::erase_if(m_installedFolders, [this](auto const& folder) { return folder.second.scan != m_installedScan; });

    if (auto receiver = themeRecognizeDelegate())
        receiver->didRecognizeNewThemes();
}

void DataSource::recognizeThemeAtPath(std::string const& path)
{
    if (auto meta = generatorMeta(platform::handsetPath(path))) {
        if (auto id = plistText(meta->member("ID")))
            m_recognizedInstalledThemes[*id] = platform::removingEvery(path, kThemesFolderWithSlash);
    }
    if (auto receiver = themeRecognizeDelegate())
        receiver->didRecognizeNewThemes();
}

bool DataSource::removeInstalledTheme(std::string const& themeID)
{
    auto entry = m_recognizedInstalledThemes.find(themeID);
    if (entry == m_recognizedInstalledThemes.end())
        return false;
    std::string const& name = entry->second;
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return false;

    auto const themesFolder = platform::handsetPath(kThemesFolder);
    for (auto const& candidate : { name, name + ".theme" }) {
        auto const folder = themesFolder / candidate;
        // Only a real folder of ours: never a link, never a folder that some
        // other theme happens to share a name with.
        if (platform::files::isSymbolicLink(folder) || !platform::files::isFolder(folder))
            continue;
        auto meta = generatorMeta(folder);
        if (!meta || plistText(meta->member("ID")) != themeID)
            continue;
        if (!ThemeFolders::remove(candidate)) {
            platform::logLine("Could not delete the theme folder " + candidate);
            return false;
        }
        m_recognizedInstalledThemes.erase(entry);
        return true;
    }
    return false;
}
