#pragma once

#include "platform/foundation/Json.h"

#include <filesystem>
#include <string>

namespace platform {
struct InstalledApplication;
class PlistValue;
}

// What the service keeps of an application that a theme may give an icon:
// `displayName`, `urlSchemes` and `iconFiles`, read from the application's
// Info.plist (binary or XML). The builder sends it beside each new icon and
// the application sync sends one for every listed application.
class ApplicationRecord {
public:
    // Where the icon file names come from when CFBundleIcons is there but
    // names no primary icon list: the builder then keeps the list empty, the
    // application sync goes on to the older keys.
    enum class IconFilesRule { PrimaryListOnly,
        PrimaryListElseOlderKeys };

    // The record of the bundle in `bundleFolder`; when its Info.plist cannot
    // be read (no folder, no file, no dictionary) the record holds
    // `fallbackName` and two empty lists. An empty display name counts as
    // none, so an icon is never left without a name under it.
    static platform::Json read(std::filesystem::path const& bundleFolder, std::string const& fallbackName, IconFilesRule rule);
    // The record of an application without a bundle on the handset.
    static platform::Json withoutBundle(std::string const& name);

    // Whether the handset's home screen shows the application, so that a
    // theme can give it an icon: web clips, applications tagged "hidden" and
    // the home screen itself cannot have one.
    static bool takesThemeIcon(platform::InstalledApplication const& application);

    // The texts of a property list array, in order; other values, and a
    // value that is no array, give none.
    static platform::Json textList(platform::PlistValue const* list);
};
