/*
 * Builds the Icons tab's list. installedApplications turns each application that
 * ApplicationRecord::takesThemeIcon accepts into an entry with a scaled icon picture. sort orders
 * system applications first, then by folded title. putThemeApplicationsFirst then reorders the
 * sorted list around an edited theme's device.bundles-info. The app's two bundle identifiers count
 * as one application throughout the matching.
 */
#include "BuilderApplicationList.h"

#include "Classes/core/ApplicationRecord.h"
#include "platform/applist/ApplicationList.h"
#include "platform/foundation/Collation.h"
#include "platform/foundation/Settings.h"
#include "platform/graphics/Image.h"

#include <algorithm>
#include <cmath>

using platform::Json;

namespace {

std::shared_ptr<platform::Image> iconPicture(std::filesystem::path const& file)
{
    // An empty icon path or a file that fails to load yields a null picture, which the entry
    // keeps.
    if (file.empty())
        return nullptr;
    // The scale is at least 1. At scale 2 the 59-point icon becomes a 118-pixel square, and at 1.5
    // it becomes lround(88.5) = 89.
    double const scale = std::max(1.0, platform::Settings::shared().screenScale);
    auto picture = platform::Image::load(file, scale);
    if (!picture)
        return nullptr;
    int const side = int(std::lround(BuilderApplicationList::kIconSize * scale));
    return picture->scaledTo(side, side, platform::InterpolationQuality::High);
}

// Only "1" counts as system; a missing value or "2" sorts with the others.
bool isSystem(ApplicationEntry const& entry) { return entry.system == "1"; }

// The theme's applications in the published data's order, each a record
// with a bundle identifier as text; anything else counts as absent.
std::vector<Json const*> themeApplications(Json const& publishedData)
{
    std::vector<Json const*> applications;
    auto const* device = platform::jsonMember(publishedData, "device");
    auto const* list = device ? platform::jsonMember(*device, "bundles-info") : nullptr;
    // A missing device, a missing list or a list that is no array yields no applications, which
    // leaves the order untouched.
    if (!list || !list->is_array())
        return applications;
    for (auto const& element : *list) {
        if (auto const* bundleID = platform::jsonMember(element, "bundleID"); bundleID && bundleID->is_string())
            applications.push_back(&element);
    }
    return applications;
}

std::string textOf(Json const& record, char const* key)
{
    auto const* value = platform::jsonMember(record, key);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

}

std::vector<ApplicationEntry> BuilderApplicationList::installedApplications()
{
    std::vector<ApplicationEntry> entries;
    for (auto const& application : platform::ApplicationList::sharedInstance().installedApplications()) {
        if (!ApplicationRecord::takesThemeIcon(application))
            continue;
        ApplicationEntry entry;
        entry.image = iconPicture(application.iconFile);
        entry.id = application.displayIdentifier;
        entry.title = application.displayName;
        entry.path = application.bundlePath;
        entry.system = application.isSystemApplication ? "1" : "2";
        if (entry.id == kOwnBundleIdentifier)
            entry.titleAlt = kOwnTitle;
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool BuilderApplicationList::isOwnBundleIdentifier(std::string_view bundleID)
{
    return bundleID == kOwnBundleIdentifier || bundleID == kEarlierOwnBundleIdentifier;
}

bool BuilderApplicationList::sameApplication(std::string_view a, std::string_view b)
{
    return a == b || (isOwnBundleIdentifier(a) && isOwnBundleIdentifier(b));
}

void BuilderApplicationList::sort(std::vector<ApplicationEntry>& entries)
{
    // stable_sort keeps entries whose folded titles compare equal in the order the platform gave
    // them; the comparator puts system before non-system, then titles ascending.
    std::stable_sort(entries.begin(), entries.end(), [](ApplicationEntry const& a, ApplicationEntry const& b) {
        if (isSystem(a) != isSystem(b))
            return isSystem(a);
        return platform::compareFolded(a.title, b.title) < 0;
    });
}

void BuilderApplicationList::putThemeApplicationsFirst(std::vector<ApplicationEntry>& entries, Json const& publishedData)
{
    auto const applications = themeApplications(publishedData);
    if (applications.empty())
        return;
    // installed[index] records whether any entry matched the theme's application at that index. An
    // entry matching several, such as both of the app's identifiers, still goes once into covered.
    std::vector<bool> installed(applications.size(), false);
    std::vector<ApplicationEntry> covered;
    std::vector<ApplicationEntry> others;
    for (auto& entry : entries) {
        bool isCovered = false;
        for (std::size_t index = 0; index < applications.size(); ++index) {
            if (sameApplication(textOf(*applications[index], "bundleID"), entry.id)) {
                installed[index] = true;
                isCovered = true;
            }
        }
        (isCovered ? covered : others).push_back(std::move(entry));
    }
    std::vector<ApplicationEntry> ordered;
    // Walking backward puts the theme's last named application first. For example, names A, B, C
    // with only B installed give C, A, then B, then the rest.
    for (std::size_t index = applications.size(); index-- > 0;) {
        auto const& application = *applications[index];
        auto const bundleID = textOf(application, "bundleID");
        // The home screen never becomes an entry, and an installed application is already in
        // covered.
        if (installed[index] || bundleID == kHomeScreenIdentifier)
            continue;
        ApplicationEntry entry;
        entry.imageAddress = textOf(application, "icon");
        // An icon picked for it now goes out under the app's name of today.
        entry.id = isOwnBundleIdentifier(bundleID) ? kOwnBundleIdentifier : bundleID;
        // A name is what the grid shows under the icon, so an entry without
        // one is named by its identifier rather than left blank.
        entry.title = textOf(application, "title");
        if (entry.title.empty())
            entry.title = bundleID;
        ordered.push_back(std::move(entry));
    }
    // Covered entries were gathered in sorted order; reversing them puts the last sorted one
    // first.
    ordered.insert(ordered.end(), std::make_move_iterator(covered.rbegin()), std::make_move_iterator(covered.rend()));
    ordered.insert(ordered.end(), std::make_move_iterator(others.begin()), std::make_move_iterator(others.end()));
    entries = std::move(ordered);
}
