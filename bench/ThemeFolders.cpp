#include "ThemeFolders.h"

#include "Classes/core/DataSource.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"

void writeThemeFolders(int count, int firstID, std::string const& description)
{
    auto const themesFolder = platform::handsetPath(DataSource::kThemesFolder);
    platform::files::createFolder(themesFolder);
    for (int index = 0; index < count; ++index) {
        auto const folder = themesFolder / ("Theme " + std::to_string(index) + ".theme");
        platform::files::createFolder(folder);
        platform::PlistDictionary meta;
        meta.set("ID", std::to_string(firstID + index));
        meta.set("Name", "Theme " + std::to_string(index));
        meta.set("Description", description);
        meta.set("Category", "Nature");
        meta.set("Creator", "kim");
        meta.set("Created", "1330837567");
        meta.set("Thumb", "http://127.0.0.1/thumbs/" + std::to_string(index) + ".png");
        platform::PlistDictionary root;
        root.set("GeneratorMeta", platform::PlistValue(meta));
        platform::writePropertyList(folder / DataSource::kMetadataFileName, platform::PlistValue(root), platform::PlistFormat::Xml);
    }
}
