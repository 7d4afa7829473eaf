#pragma once

#include "ApplicationEntry.h"

#include "platform/foundation/Json.h"

#include <string_view>
#include <vector>

// The applications of the builder's Icons tab: the handset's applications
// that show on its home screen, system applications first, then by title
// with case and accents set aside; for an edited theme, the applications it
// has icons for come first.
class BuilderApplicationList {
public:
    // The app itself, which people look for by its short name.
    static constexpr char const* kOwnBundleIdentifier = "com.quorvalent.Quorvalent2";
    // What builds before this one called the app. Themes saved then name it
    // so in their icons and application lists, and are still the app's own.
    static constexpr char const* kEarlierOwnBundleIdentifier = "com.quorvalent.app";
    static constexpr char const* kOwnTitle = "Quorvalent";
    static constexpr char const* kHomeScreenIdentifier = "com.apple.springboard";
    // The side of an application's icon picture, in points.
    static constexpr int kIconSize = 59;

    // Every installed application a theme can give an icon, unsorted, each
    // with its icon picture at the screen's scale.
    static std::vector<ApplicationEntry> installedApplications();
    // Whether a saved theme's identifier names the app itself, by either name.
    static bool isOwnBundleIdentifier(std::string_view bundleID);
    // Whether two identifiers name one application: equal, or both the app's.
    static bool sameApplication(std::string_view a, std::string_view b);
    static void sort(std::vector<ApplicationEntry>& entries);
    // Moves the installed applications named by the published data's
    // `device.bundles-info` to the front (the last in sorted order first),
    // then puts before them those it names that are not installed, with the
    // theme's icon address and title, the last named first. The app's earlier
    // identifier names the app itself. The home screen
    // and anything that is no record with a bundle identifier are passed by;
    // data without such a list leaves the order as it was.
    static void putThemeApplicationsFirst(std::vector<ApplicationEntry>& entries, platform::Json const& publishedData);
};
