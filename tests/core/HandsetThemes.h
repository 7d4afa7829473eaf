#pragma once

#include "Classes/core/DataSource.h"
#include "Classes/core/TransferQueue.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace core_testing {

// The ids of the themes the transfer queue holds, in its order.
inline std::vector<std::string> queuedIDs()
{
    std::vector<std::string> ids;
    for (auto const& job : TransferQueue::shared().transferList())
        ids.push_back(job.themeID);
    return ids;
}

// Theme `id` installed as the queue leaves a theme, "Theme <id>.theme"
// with our metadata, and known to DataSource; answers its folder.
inline std::filesystem::path installThemeFolder(std::string const& id)
{
    auto const folder = platform::handsetPath(DataSource::kThemesFolder) / ("Theme " + id + ".theme");
    EXPECT_TRUE(platform::files::createFolder(folder));
    platform::PlistDictionary meta;
    meta.set("ID", id);
    meta.set("Name", "Theme " + id);
    platform::PlistDictionary root;
    root.set("GeneratorMeta", platform::PlistValue(std::move(meta)));
    EXPECT_TRUE(platform::writePropertyList(folder / DataSource::kMetadataFileName, platform::PlistValue(root), platform::PlistFormat::Binary));
    DataSource::sharedDataSource().getInstalledThemes();
    EXPECT_TRUE(DataSource::sharedDataSource().recognizedInstalledThemes().contains(id));
    TransferQueue::shared().setShouldUpdateInstalled(false);
    return folder;
}

}
