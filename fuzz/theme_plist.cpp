// Property lists from the handset's disk: a theme folder's metadata, which
// the installed-themes list reads, and an application's Info.plist, which
// the application list reads. Either may be XML or binary, or anything else.
#include "fuzz/FuzzHandset.h"
#include "fuzz/FuzzPlist.h"

#include "Classes/core/DataSource.h"
#include "platform/applist/ApplicationList.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"

using fuzzing::holdsNaN;
using fuzzing::require;
using platform::PlistValue;

namespace {

// What we read, written in the binary form and read again, is what we read:
// the app rewrites lists it read (WinterBoard's preferences) this way.
void checkRewrite(PlistValue const& value)
{
    auto const bytes = platform::serializePropertyList(value, platform::PlistFormat::Binary);
    if (!bytes)
        return;
    auto const back = platform::parsePropertyList(*bytes);
    require(back.value.has_value(), "a list we wrote in binary does not read back");
    if (!holdsNaN(value))
        require(*back.value == value, "a list we wrote in binary reads back different");
    platform::serializePropertyList(value, platform::PlistFormat::Xml);
}

void writeHandsetFile(std::string_view path, std::string_view bytes)
{
    fuzzing::writeTestFile(platform::handsetPath(path), bytes);
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    fuzzing::FuzzHandset::shared();
    std::string_view const bytes(reinterpret_cast<char const*>(data), size);

    auto const parsed = platform::parsePropertyList(bytes);
    require(parsed.value.has_value() != (parsed.error != platform::PlistReadError::None), "a result that is both read and failed");
    if (parsed.value)
        checkRewrite(*parsed.value);

    writeHandsetFile(std::string(DataSource::kThemesFolder) + "/Fuzzed.theme/" + DataSource::kMetadataFileName, bytes);
    auto const themes = DataSource::sharedDataSource().getInstalledThemes();
    require(themes.size() <= 1, "more themes than folders");
    DataSource::sharedDataSource().recognizeThemeAtPath(std::string(DataSource::kThemesFolder) + "/Fuzzed.theme");

    writeHandsetFile("/Applications/Fuzzed.app/Info.plist", bytes);
    auto const applications = platform::ApplicationList::sharedInstance().installedApplications();
    require(applications.size() <= 1, "more applications than bundles");
    return 0;
}
