/*
 * Reads an application's Info.plist into the record the service keeps: display name, URL schemes
 * and icon file names. read starts from withoutBundle's fallback record and overwrites its fields
 * only when the plist reads as a dictionary. textList is the shared filter that keeps only the
 * text entries of an array, and takesThemeIcon decides which installed applications get a record.
 */
#include "ApplicationRecord.h"

#include "platform/applist/ApplicationList.h"
#include "platform/foundation/PropertyList.h"

#include <algorithm>

using platform::Json;
using platform::PlistValue;

namespace {

// The schemes of every URL type are joined in order and duplicates are kept; a type with no
// schemes array adds none.
Json urlSchemes(PlistValue const& info)
{
    Json schemes = Json::array();
    auto const* types = info.member("CFBundleURLTypes");
    if (!types || !types->array())
        return schemes;
    for (auto const& type : *types->array()) {
        for (auto const& scheme : ApplicationRecord::textList(type.member("CFBundleURLSchemes")))
            schemes.push_back(scheme);
    }
    return schemes;
}

// A CFBundleIconFiles array under the primary icon wins even when it is empty. Otherwise
// PrimaryListOnly stops with an empty list, while the other rule falls through to the top-level
// CFBundleIconFiles, then to a non-empty CFBundleIconFile given as a one-name list.
Json iconFiles(PlistValue const& info, ApplicationRecord::IconFilesRule rule)
{
    if (auto const* icons = info.member("CFBundleIcons")) {
        PlistValue const* primaryList = nullptr;
        if (auto const* primary = icons->member("CFBundlePrimaryIcon"))
            primaryList = primary->member("CFBundleIconFiles");
        if (primaryList && primaryList->array())
            return ApplicationRecord::textList(primaryList);
        if (rule == ApplicationRecord::IconFilesRule::PrimaryListOnly)
            return Json::array();
    }
    if (auto const* list = info.member("CFBundleIconFiles"); list && list->array())
        return ApplicationRecord::textList(list);
    if (auto const* single = info.member("CFBundleIconFile"); single && single->string() && !single->string()->empty())
        return Json::array({ *single->string() });
    return Json::array();
}

}

Json ApplicationRecord::textList(PlistValue const* list)
{
    Json texts = Json::array();
    if (!list || !list->array())
        return texts;
    for (auto const& entry : *list->array()) {
        if (entry.string())
            texts.push_back(*entry.string());
    }
    return texts;
}

Json ApplicationRecord::withoutBundle(std::string const& name)
{
    return Json { { "displayName", name }, { "urlSchemes", Json::array() }, { "iconFiles", Json::array() } };
}

Json ApplicationRecord::read(std::filesystem::path const& bundleFolder, std::string const& fallbackName, IconFilesRule rule)
{
    Json record = withoutBundle(fallbackName);
    if (bundleFolder.empty())
        return record;
    auto info = platform::readPropertyList(bundleFolder / "Info.plist");
    if (!info || !info.value->dictionary())
        return record;
    // Unlike the folder scan, CFBundleName is never consulted here; without display text the
    // fallback name stays.
    if (auto const* name = info.value->member("CFBundleDisplayName"); name && name->string() && !name->string()->empty())
        record["displayName"] = *name->string();
    record["urlSchemes"] = urlSchemes(*info.value);
    record["iconFiles"] = iconFiles(*info.value, rule);
    return record;
}

bool ApplicationRecord::takesThemeIcon(platform::InstalledApplication const& application)
{
    if (application.isWebApplication || application.displayIdentifier == "com.apple.springboard")
        return false;
    // Exact, case-sensitive match: an entry tagged "Hidden" still takes an icon.
    return std::find(application.tags.begin(), application.tags.end(), "hidden") == application.tags.end();
}
