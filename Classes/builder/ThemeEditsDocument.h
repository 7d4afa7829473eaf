#pragma once

#include "Classes/builder/apps/ApplicationEntry.h"

#include "platform/foundation/Json.h"

#include <optional>
#include <string>
#include <string_view>

// Every change the user made in the builder, at fixed key paths, beside the
// published theme's own data when a theme is being edited. Reads prefer the
// edits; the published data is never written nor sent. The document holds
// only texts, lists of texts and dictionaries, and is sent whole as one JSON
// object in `theme_data`.
class ThemeEditsDocument {
public:
    using Json = platform::Json;

    // DesignerImageType: the kind of an image slot.
    enum ImageType { ApplicationIcon = 0,
        HomeScreenWallpaper = 1,
        LockScreenWallpaper = 2,
        DockBackground = 3 };
    // The icon options, by the tag the icon options card reports.
    enum IconOption { IconTransparency = 1,
        UndockedLabelColor = 2,
        DockedLabelColor = 3 };

    // The builder's two tabs, and what of the grid a pick shows anew while
    // that tab is the one shown.
    enum class Tab { Icons,
        Backgrounds };
    enum class GridRefresh { Nothing,
        PickedItem,
        FirstItem,
        WholeGrid };
    struct Refresh {
        Tab tab { Tab::Icons };
        GridRefresh grid { GridRefresh::Nothing };
        bool operator==(Refresh const&) const = default;
    };

    // The text that marks an image slot as holding no image.
    static constexpr char const* kNoImage = "none";

    Json const& edits() const { return m_edits; }
    Json const& publishedData() const { return m_publishedData; }
    // Takes exactly the published theme's entries, dropping what was there.
    // Anything but a JSON object (some encoders send an empty one as `[]`)
    // counts as a theme with no data.
    void setPublishedData(Json const& data);

    // Writes a picked image into its slot and answers what of the grid shows
    // it. An application icon needs the application it was picked for; with
    // none, or for an unknown type, nothing is written.
    Refresh setPickedImage(std::string const& address, int type, ApplicationEntry const* application);
    // Writes an icon option; an unknown tag writes no value but still makes
    // the home-screen dictionary.
    void setIconOption(int tag, std::string const& value);
    // `meta`, replacing the one an earlier save attempt left.
    void setMeta(Json meta);
    void setMetaEditing(std::string const& themeID);

    // The Save rule: the builder's Save is enabled once anything is written.
    bool isSaveEnabled() const { return !m_edits.empty(); }
    bool isEmpty() const { return m_edits.empty(); }

    // The text at a dotted key path ("homescreen.dock-bg"): from the edits
    // when they have it, even "none", else from the published data. A value
    // that is no text counts as absent.
    std::optional<std::string> themePropertyAtKeyPath(std::string_view keyPath) const;
    // The new icon of the application with this bundle identifier, which is
    // one key however many dots it has; edits first, then the published data.
    std::optional<std::string> customAppIconWithIdentifier(std::string const& bundleID) const;
    // What the grid shows for an application: its new icon unless there is
    // none or it is "none".
    std::optional<std::string> shownAppIcon(std::string const& bundleID) const;

    // The record sent beside an application's new icon, from the Info.plist
    // in its bundle folder; an application without one keeps its title.
    static Json applicationRecord(ApplicationEntry const& application);
    // The transparency option's text for a slider at `sliderValue` (0 to 1):
    // rounded to hundredths, halves away from zero, with six decimals and a
    // full stop under any locale ("0.730000").
    static std::string transparencyText(float sliderValue);

    // The answer to the "Discard Changes" sheet: only its first button
    // closes the builder and drops the document.
    static bool discardSheetClosesBuilder(int buttonIndex) { return buttonIndex == 0; }

private:
    void setApplicationIcon(ApplicationEntry const& application, std::string const& address);

    Json m_edits = Json::object();
    Json m_publishedData = Json::object();
};
