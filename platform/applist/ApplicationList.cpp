/*
 * Lists the applications installed on the handset by scanning the system applications folder, and
 * one level inside each container, for ".app" bundles, then reading each bundle's Info.plist into
 * an InstalledApplication. installedApplications rescans the disk on every call, and the name map
 * and single lookup both go through it. A bundle counts only if it is a folder with a dictionary
 * Info.plist and a non-empty CFBundleIdentifier. When two bundles share an identifier the first
 * one scanned wins, and system bundles are scanned before containers.
 */
#include "ApplicationList.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"

#include <set>

namespace platform {

namespace {

// Gives an empty string when the key is missing or not a string, which callers treat as absent.
std::string textMember(PlistValue const& plist, std::string_view key)
{
    auto const* value = plist.member(key);
    return value && value->string() ? *value->string() : std::string();
}

// Accepts a single string or an array of strings, skipping non-string elements; a null list adds
// nothing.
void addTexts(std::vector<std::string>& names, PlistValue const* list)
{
    if (!list)
        return;
    if (list->string())
        names.push_back(*list->string());
    if (!list->array())
        return;
    for (auto const& name : *list->array()) {
        if (name.string())
            names.push_back(*name.string());
    }
}

// A name without an extension means its PNG, and handsets with the sharper
// screen look for the "@2x" variant beside it first.
std::filesystem::path iconFile(PlistValue const& info, std::filesystem::path const& bundle)
{
    // Candidates are tried in this order: the primary icon's file list, CFBundleIconFiles,
    // CFBundleIconFile, and then the plain names "Icon" and "icon".
    std::vector<std::string> names;
    if (auto const* icons = info.member("CFBundleIcons"))
        if (auto const* primary = icons->member("CFBundlePrimaryIcon"))
            addTexts(names, primary->member("CFBundleIconFiles"));
    addTexts(names, info.member("CFBundleIconFiles"));
    addTexts(names, info.member("CFBundleIconFile"));
    names.insert(names.end(), { "Icon", "icon" });
    for (auto name : names) {
        // Skips any name that would not name a file directly inside the bundle folder.
        if (name.empty() || name.find('/') != std::string::npos || name.starts_with(".."))
            continue;
        auto stem = std::filesystem::path(name).stem().string();
        auto extension = std::filesystem::path(name).extension().string();
        if (extension.empty())
            extension = ".png";
        for (auto const& candidate : { stem + "@2x" + extension, stem + extension }) {
            if (files::isRegularFile(bundle / candidate))
                return bundle / candidate;
        }
    }
    // An empty path means no candidate file existed.
    return {};
}

std::optional<InstalledApplication> readApplication(std::filesystem::path const& bundle, bool system)
{
    if (!files::isFolder(bundle))
        return std::nullopt;
    auto plist = readPropertyList(bundle / "Info.plist");
    if (!plist || !plist.value->dictionary())
        return std::nullopt;
    InstalledApplication application;
    application.displayIdentifier = textMember(*plist.value, "CFBundleIdentifier");
    if (application.displayIdentifier.empty())
        return std::nullopt;
    application.displayName = textMember(*plist.value, "CFBundleDisplayName");
    // The name falls back to CFBundleName, then to the folder's stem, so "Maps.app" becomes
    // "Maps".
    if (application.displayName.empty())
        application.displayName = textMember(*plist.value, "CFBundleName");
    if (application.displayName.empty())
        application.displayName = bundle.stem().string();
    // Non-string tags are dropped, and a missing or non-array SBAppTags leaves the tags empty.
    if (auto const* tags = plist.value->member("SBAppTags"); tags && tags->array()) {
        for (auto const& tag : *tags->array()) {
            if (tag.string())
                application.tags.push_back(*tag.string());
        }
    }
    application.bundlePath = bundle;
    application.iconFile = iconFile(*plist.value, bundle);
    application.isSystemApplication = system;
    application.isWebApplication = application.displayIdentifier.starts_with("com.apple.webapp");
    return application;
}

// The length check rejects a folder named just ".app".
bool isBundleName(std::string const& name) { return name.size() > 4 && name.ends_with(".app"); }

}

ApplicationList& ApplicationList::sharedInstance()
{
    static ApplicationList list;
    return list;
}

std::vector<InstalledApplication> ApplicationList::installedApplications() const
{
    std::vector<InstalledApplication> found;
    std::set<std::string> identifiers;
    auto add = [&](std::filesystem::path const& bundle, bool system) {
        auto application = readApplication(bundle, system);
        // `insert` reports false on a repeated identifier, so only the first bundle with that
        // identifier is kept.
        if (application && identifiers.insert(application->displayIdentifier).second)
            found.push_back(std::move(*application));
    };

    auto const systemFolder = handsetPath(kSystemApplicationsFolder);
    // A missing or unreadable folder lists as empty instead of failing the scan.
    for (auto const& name : files::listFolder(systemFolder).value_or(std::vector<std::string> {})) {
        if (isBundleName(name))
            add(systemFolder / name, true);
    }
    auto const containers = handsetPath(kContainersFolder);
    for (auto const& container : files::listFolder(containers).value_or(std::vector<std::string> {})) {
        for (auto const& name : files::listFolder(containers / container).value_or(std::vector<std::string> {})) {
            if (isBundleName(name))
                add(containers / container / name, false);
        }
    }
    return found;
}

std::map<std::string, std::string> ApplicationList::applications() const
{
    std::map<std::string, std::string> names;
    // Identifiers are already unique here, so `emplace` never meets a key twice.
    for (auto const& application : installedApplications())
        names.emplace(application.displayIdentifier, application.displayName);
    return names;
}

std::optional<InstalledApplication> ApplicationList::application(std::string const& displayIdentifier) const
{
    // Each lookup does a full fresh scan and returns the first match.
    for (auto& application : installedApplications()) {
        if (application.displayIdentifier == displayIdentifier)
            return application;
    }
    return std::nullopt;
}

}
