#pragma once

#include "ApplicationEntry.h"

#include "platform/foundation/Json.h"

#include <vector>

// The applications of the builder's Icons tab: the handset's applications
// that show on its home screen, system applications first, then by title
// with case and accents set aside; for an edited theme, the applications it
// has icons for come first.
class BuilderApplicationList {
public:
    // The app itself, which people look for by its short name.
    static constexpr char const* kOwnBundleIdentifier = "com.quorvalent.app";
    static constexpr char const* kOwnTitle = "Quorvalent";
    static constexpr char const* kHomeScreenIdentifier = "com.apple.springboard";
    // The side of an application's icon picture, in points.
    static constexpr int kIconSize = 59;

    // Every installed application a theme can give an icon, unsorted, each
    // with its icon picture at the screen's scale.
    static std::vector<ApplicationEntry> installedApplications();
    static void sort(std::vector<ApplicationEntry>& entries);
    // Moves the installed applications named by the published data's
    // `device.bundles-info` to the front (the last in sorted order first),
    // then puts before them those it names that are not installed, with the
    // theme's icon address and title, the last named first. The home screen
    // and anything that is no record with a bundle identifier are passed by;
    // data without such a list leaves the order as it was.
    static void putThemeApplicationsFirst(std::vector<ApplicationEntry>& entries, platform::Json const& publishedData);
};
