/*
 * Keeps the edits and the published data as two JSON objects. Writers create the nested
 * dictionaries they need in m_edits as they go. Readers walk a list of keys through the edits
 * first, then the published data. Only themePropertyAtKeyPath splits a path on dots; icon lookups
 * pass the bundle identifier as one key, so its dots never split it.
 */
#include "ThemeEditsDocument.h"

#include "Classes/builder/apps/BuilderApplicationList.h"

#include "Classes/core/ApplicationRecord.h"
#include "platform/foundation/Text.h"

#include <cmath>
#include <initializer_list>
#include <vector>

using platform::Json;

namespace {

// The dictionary under `key`, made when it is missing; the dictionary's other
// entries stay as they were.
Json& dictionaryAt(Json& parent, std::string const& key)
{
    // operator[] adds a null member for a missing key; that null, or any value that is no object,
    // is replaced by an empty object so the caller can index into it.
    auto& member = parent[key];
    if (!member.is_object())
        member = Json::object();
    return member;
}

// Goes one dictionary down per key and makes each level when it is absent: { "homescreen",
// "icons-bundles" } yields the icons dictionary under homescreen.
Json& dictionaryPath(Json& root, std::initializer_list<char const*> keys)
{
    Json* current = &root;
    for (auto const* key : keys)
        current = &dictionaryAt(*current, key);
    return *current;
}

// Splits on every dot: "homescreen.dock-bg" gives two keys, a path without a dot gives itself, and
// "a..b" gives an empty key between "a" and "b".
std::vector<std::string_view> keysOf(std::string_view keyPath)
{
    std::vector<std::string_view> keys;
    for (;;) {
        auto const dot = keyPath.find('.');
        keys.push_back(keyPath.substr(0, dot));
        if (dot == std::string_view::npos)
            return keys;
        keyPath.remove_prefix(dot + 1);
    }
}

// Null as soon as jsonMember finds no member for a key.
Json const* follow(Json const& root, std::vector<std::string_view> const& keys)
{
    Json const* current = &root;
    for (auto key : keys) {
        current = platform::jsonMember(*current, key);
        if (!current)
            return nullptr;
    }
    return current;
}

std::optional<std::string> textAt(Json const& root, std::vector<std::string_view> const& keys)
{
    auto const* value = follow(root, keys);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

}

void ThemeEditsDocument::setPublishedData(Json const& data) { m_publishedData = data.is_object() ? data : Json::object(); }

// The home-screen wallpaper refreshes only the Backgrounds grid's first item, while the
// lock-screen wallpaper and the dock background refresh all of it; the empty Refresh means Icons
// with nothing to redraw.
ThemeEditsDocument::Refresh ThemeEditsDocument::setPickedImage(std::string const& address, int type, ApplicationEntry const* application)
{
    switch (type) {
    case ApplicationIcon:
        if (!application)
            return {};
        setApplicationIcon(*application, address);
        return { Tab::Icons, GridRefresh::PickedItem };
    case HomeScreenWallpaper:
        dictionaryAt(m_edits, "homescreen")["background"] = address;
        return { Tab::Backgrounds, GridRefresh::FirstItem };
    case LockScreenWallpaper:
        dictionaryAt(m_edits, "lockscreen")["background"] = address;
        return { Tab::Backgrounds, GridRefresh::WholeGrid };
    case DockBackground:
        dictionaryAt(m_edits, "homescreen")["dock-bg"] = address;
        return { Tab::Backgrounds, GridRefresh::WholeGrid };
    default:
        return {};
    }
}

void ThemeEditsDocument::setApplicationIcon(ApplicationEntry const& application, std::string const& address)
{
    // The icon address and the application's record go under the same bundle identifier in two
    // dictionaries.
    dictionaryPath(m_edits, { "homescreen", "icons-bundles" })[application.id] = address;
    dictionaryPath(m_edits, { "device", "app-bundles" })[application.id] = applicationRecord(application);
}

void ThemeEditsDocument::setIconOption(int tag, std::string const& value)
{
    // Made before the switch, so an unknown tag still leaves a homescreen dictionary and turns
    // isSaveEnabled true.
    auto& homescreen = dictionaryAt(m_edits, "homescreen");
    switch (tag) {
    case IconTransparency:
        homescreen["icon-transparency"] = value;
        break;
    case UndockedLabelColor:
        dictionaryPath(homescreen, { "label-style", "undocked" })["color"] = value;
        break;
    case DockedLabelColor:
        dictionaryPath(homescreen, { "label-style", "docked" })["color"] = value;
        break;
    default:
        break;
    }
}

void ThemeEditsDocument::setMeta(Json meta) { m_edits["meta"] = meta.is_object() ? std::move(meta) : Json::object(); }

void ThemeEditsDocument::setMetaEditing(std::string const& themeID) { setMeta(Json { { "editing", themeID } }); }

std::optional<std::string> ThemeEditsDocument::themePropertyAtKeyPath(std::string_view keyPath) const
{
    auto const keys = keysOf(keyPath);
    if (auto value = textAt(m_edits, keys))
        return value;
    return textAt(m_publishedData, keys);
}

std::optional<std::string> ThemeEditsDocument::customAppIconWithIdentifier(std::string const& bundleID) const
{
    std::vector<std::string_view> identifiers { bundleID };
    // A theme saved while the app had its earlier name holds the app's icon
    // under that name; the name of today wins where a document has both.
    if (bundleID == BuilderApplicationList::kOwnBundleIdentifier)
        identifiers.push_back(BuilderApplicationList::kEarlierOwnBundleIdentifier);
    // Documents form the outer loop: an edit under either identifier beats published data under
    // both. Within one document, today's identifier is tried first.
    for (auto const* document : { &m_edits, &m_publishedData }) {
        for (auto identifier : identifiers) {
            if (auto value = textAt(*document, { "homescreen", "icons-bundles", identifier }))
                return value;
        }
    }
    return std::nullopt;
}

std::optional<std::string> ThemeEditsDocument::shownAppIcon(std::string const& bundleID) const
{
    auto icon = customAppIconWithIdentifier(bundleID);
    if (!icon || *icon == kNoImage)
        return std::nullopt;
    return icon;
}

Json ThemeEditsDocument::applicationRecord(ApplicationEntry const& application)
{
    // Entries that only a theme names carry no path, so their record holds just the title.
    if (!application.path)
        return ApplicationRecord::withoutBundle(application.title);
    return ApplicationRecord::read(*application.path, application.title, ApplicationRecord::IconFilesRule::PrimaryListOnly);
}

std::string ThemeEditsDocument::transparencyText(float sliderValue)
{
    // The hundredths are taken in single precision, as the slider gives its
    // value, so 0.735 lands on 0.74 as the user sees it.
    float const hundredths = sliderValue * 100.0f;
    // A slider at 0.125 gives exactly 12.5 hundredths, which std::round takes up to 13, so the
    // text is 0.13 with six decimals.
    return platform::sixDecimalText(std::round(hundredths) / 100.0);
}
