/*
 * Prepares handset state and expected values for the builder tests. The plist helpers `texts`,
 * `dictionary` and `urlType` compose Info.plist contents. `HandsetBundles` writes those contents
 * into system or container bundle folders under the handset root. `entry` builds
 * `ApplicationEntry` values to compare against, and `identifiers` reduces a loader's icon list to
 * ids so that order can be asserted. `signInAsDemo` signs the shared data source in and turns the
 * main run loop until the login answer arrives.
 */
#pragma once

#include "Classes/builder/apps/ApplicationEntry.h"
#include "Classes/core/DataSource.h"
#include "platform/foundation/RunLoop.h"
#include "platform/applist/ApplicationList.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace builder_testing {

using platform::PlistDictionary;
using platform::PlistFormat;
using platform::PlistValue;

// Wraps each string as a plist string value and keeps the given order; an empty vector gives an
// empty array.
inline PlistValue texts(std::vector<std::string> const& values)
{
    PlistValue::Array array;
    for (auto const& value : values)
        array.emplace_back(value);
    return array;
}

// Sets each pair through `PlistDictionary::set`, so nested values such as `urlType` can be written
// inline in a single expression.
inline PlistValue dictionary(std::initializer_list<std::pair<std::string, PlistValue>> entries)
{
    PlistDictionary made;
    for (auto const& [key, value] : entries)
        made.set(key, value);
    return made;
}

// One URL type listing the given schemes.
inline PlistValue urlType(std::vector<std::string> const& schemes) { return dictionary({ { "CFBundleURLSchemes", texts(schemes) } }); }

// Application bundles on the test's handset: system ones in "/Applications",
// App Store ones each in a container of their own.
struct HandsetBundles {
    static std::filesystem::path systemBundle(std::string const& folderName)
    {
        // System bundles sit directly in the system applications folder, so "MobileSMS" gives
        // `<handset>/<system folder>/MobileSMS.app`.
        return platform::handsetPath(platform::ApplicationList::kSystemApplicationsFolder) / (folderName + ".app");
    }
    static std::filesystem::path storeBundle(std::string const& folderName)
    {
        // Store bundles get their own container, so "Bravo" gives
        // `<handset>/<containers>/CONTAINER-Bravo/Bravo.app`.
        return platform::handsetPath(platform::ApplicationList::kContainersFolder) / ("CONTAINER-" + folderName) / (folderName + ".app");
    }

    // Writes an Info.plist into `bundle`; answers the bundle folder.
    static std::filesystem::path write(std::filesystem::path const& bundle, PlistValue info, PlistFormat format = PlistFormat::Xml)
    {
        // Uses EXPECT rather than ASSERT because gtest allows ASSERT only in void functions; a
        // failed write marks the test failed, and the path is still returned.
        EXPECT_TRUE(platform::files::createFolder(bundle));
        EXPECT_TRUE(platform::writePropertyList(bundle / "Info.plist", info, format));
        return bundle;
    }

    // An application as the builder needs it: identifier, name, tags.
    static std::filesystem::path application(std::filesystem::path const& bundle, std::string const& identifier, std::string const& name,
        std::vector<std::string> const& tags = {})
    {
        PlistDictionary info;
        info.set("CFBundleIdentifier", identifier);
        info.set("CFBundleDisplayName", name);
        if (!tags.empty())
            info.set("SBAppTags", texts(tags));
        // Writes in binary format, so the builder reads both binary plists and the XML ones that
        // `write` produces by default.
        return write(bundle, info, PlistFormat::Binary);
    }

    // A plain square picture as the bundle's icon file.
    static void icon(std::filesystem::path const& bundle, std::string const& fileName, int side)
    {
        auto picture = platform::Image::blank(side, side);
        // ASSERT only leaves `icon` itself; the calling test continues after marking the failure.
        ASSERT_TRUE(picture);
        ASSERT_TRUE(picture->writePNG(bundle / fileName));
    }
};

// Only `id` and `title` are required; `path` and `system` stay empty unless given.
inline ApplicationEntry entry(std::string id, std::string title, std::optional<std::filesystem::path> path = std::nullopt,
    std::optional<std::string> system = std::nullopt)
{
    ApplicationEntry made;
    made.id = std::move(id);
    made.title = std::move(title);
    made.path = std::move(path);
    made.system = std::move(system);
    return made;
}

inline std::vector<std::string> identifiers(std::vector<ApplicationEntry> const& entries)
{
    std::vector<std::string> found;
    for (auto const& entry : entries)
        found.push_back(entry.id);
    return found;
}

// Signs in as the local theme service's demo user, over the network.
inline void signInAsDemo()
{
    // The optional stays empty until the login callback runs, and `runUntil` polls exactly that.
    struct Listener : DataSourceDelegate {
        std::optional<bool> result;
        void didGetLoginResponse(bool success, std::optional<std::string> const&) override { result = success; }
    };
    auto listener = std::make_shared<Listener>();
    auto& source = DataSource::sharedDataSource();
    source.setDelegate(listener);
    ASSERT_TRUE(source.loginWithUsername("demo", "themes"));
    // Gives the login answer 10 seconds of main-loop time; if it times out, the test stops here.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return listener->result.has_value(); }, 10));
    // Reached only once `result` holds a value; a refused login fails the test.
    ASSERT_TRUE(*listener->result);
}

}
