/*
 * Exercises the theme edits document on its own, with no screen. It checks which keys each picked
 * image, icon option and meta call writes, how an application's record is built from its
 * Info.plist, and how reads merge the edits over the published theme. It also covers wrongly typed
 * or non-text input and the fallback from the builder's earlier identifier. The fixture gives each
 * test a scratch handset and one document. Tests with several cases make a fresh document per
 * case, so no edit carries over from the previous one.
 */
#include "BuilderFixture.h"

#include "Classes/builder/apps/BuilderApplicationList.h"
#include "Classes/builder/ThemeEditsDocument.h"
#include "tests/support/TestSupport.h"

using namespace builder_testing;
using platform::Json;

namespace {

// Turns an expected-value JSON literal into a Json value for comparison.
Json parsed(char const* text) { return platform::parseJson(text).value(); }

class ThemeEditsDocumentTest : public ::testing::Test {
protected:
    // The scratch handset whose root also serves as the base of a path that does not exist.
    testing_support::HandsetFixture handset;
    ThemeEditsDocument document;

    // An installed application whose Info.plist is `info`.
    static ApplicationEntry installed(std::string const& id, std::string const& title, PlistValue const& info, PlistFormat format = PlistFormat::Xml)
    {
        ApplicationEntry entry;
        entry.id = id;
        entry.title = title;
        // Writes a store bundle with this Info.plist in the chosen format, and records its path so
        // that applicationRecord can read it back.
        entry.path = HandsetBundles::write(HandsetBundles::storeBundle(title), info, format);
        entry.system = "2";
        return entry;
    }
};

// No pick leaves Save off; a single wallpaper is the whole document, under homescreen.background.
TEST_F(ThemeEditsDocumentTest, AWallpaperAloneIsTheWholeDocumentAndEnablesSave)
{
    EXPECT_FALSE(document.isSaveEnabled());
    document.setPickedImage("http://i/wall.png", ThemeEditsDocument::HomeScreenWallpaper, nullptr);
    EXPECT_EQ(document.edits(), parsed(R"({"homescreen":{"background":"http://i/wall.png"}})"));
    EXPECT_TRUE(document.isSaveEnabled());
}

TEST_F(ThemeEditsDocumentTest, AWallpaperAnIconAndHalfTransparencyComposeTheExpectedDocument)
{
    // The display name "Notes" differs from the title "Notes Pro", so the record shows that the
    // name comes from the plist.
    auto const app = installed("com.example.notes.pro", "Notes Pro",
        dictionary({ { "CFBundleIdentifier", "com.example.notes.pro" }, { "CFBundleDisplayName", "Notes" },
            { "CFBundleURLTypes", PlistValue::Array { urlType({ "notes" }) } }, { "CFBundleIconFiles", texts({ "Icon.png", "Icon@2x.png" }) } }));
    document.setPickedImage("http://i/wall.png", ThemeEditsDocument::HomeScreenWallpaper, nullptr);
    document.setPickedImage("http://i/notes.png", ThemeEditsDocument::ApplicationIcon, &app);
    // transparencyText(0.5) gives "0.500000", stored as text, not as a number.
    document.setIconOption(ThemeEditsDocument::IconTransparency, ThemeEditsDocument::transparencyText(0.5f));

    // Icons go under homescreen.icons-bundles keyed by identifier, and the picked application also
    // gets a record under device.app-bundles.
    EXPECT_EQ(document.edits(), parsed(R"({
        "homescreen": {"background": "http://i/wall.png", "icons-bundles": {"com.example.notes.pro": "http://i/notes.png"},
                       "icon-transparency": "0.500000"},
        "device": {"app-bundles": {"com.example.notes.pro": {"displayName": "Notes", "urlSchemes": ["notes"],
                                                             "iconFiles": ["Icon.png", "Icon@2x.png"]}}}})"));
}

TEST_F(ThemeEditsDocumentTest, PickingAnIconTwiceKeepsTheSecondAddressAndARecordReadAfresh)
{
    auto app = installed("com.example.maps", "Maps", dictionary({ { "CFBundleDisplayName", "Old Maps" } }));
    document.setPickedImage("http://i/first.png", ThemeEditsDocument::ApplicationIcon, &app);
    // Rewrites the plist between the two picks. The record says "New Maps", so it is built afresh
    // at each pick instead of being kept from the first.
    HandsetBundles::write(*app.path, dictionary({ { "CFBundleDisplayName", "New Maps" } }));
    document.setPickedImage("http://i/second.png", ThemeEditsDocument::ApplicationIcon, &app);

    EXPECT_EQ(document.edits()["homescreen"]["icons-bundles"], parsed(R"({"com.example.maps": "http://i/second.png"})"));
    EXPECT_EQ(document.edits()["device"]["app-bundles"],
        parsed(R"({"com.example.maps": {"displayName": "New Maps", "urlSchemes": [], "iconFiles": []}})"));
}

TEST_F(ThemeEditsDocumentTest, TheApplicationRecordFollowsTheInfoPlistRules)
{
    struct Case {
        char const* name;
        PlistValue info;
        PlistFormat format;
        char const* record;
    };
    // Icon files nested under the primary icon dictionary of CFBundleIcons.
    auto const primary = dictionary({ { "CFBundlePrimaryIcon", dictionary({ { "CFBundleIconFiles", texts({ "AppIcon57x57", "AppIcon60x60" }) } }) } });
    // A primary icon list beats CFBundleIconFiles. Any CFBundleIcons key, even one without a
    // primary list or one that is plain text, leaves the icon files empty. CFBundleIconFiles beats
    // the single CFBundleIconFile. A missing or empty display name keeps the entry's title.
    // Schemes from all URL types are joined in order with duplicates kept, wrongly typed values
    // are skipped, and a root that is no dictionary yields the title alone.
    std::vector<Case> const cases {
        { "primary icon list wins", dictionary({ { "CFBundleIcons", primary }, { "CFBundleIconFiles", texts({ "Old.png" }) } }), PlistFormat::Xml,
            R"({"displayName": "Title", "urlSchemes": [], "iconFiles": ["AppIcon57x57", "AppIcon60x60"]})" },
        { "icons without a primary list", dictionary({ { "CFBundleIcons", dictionary({}) }, { "CFBundleIconFiles", texts({ "Old.png" }) } }),
            PlistFormat::Xml, R"({"displayName": "Title", "urlSchemes": [], "iconFiles": []})" },
        { "icon files alone", dictionary({ { "CFBundleIconFiles", texts({ "Icon.png", "Icon@2x.png" }) }, { "CFBundleIconFile", "Single.png" } }),
            PlistFormat::Xml, R"({"displayName": "Title", "urlSchemes": [], "iconFiles": ["Icon.png", "Icon@2x.png"]})" },
        { "one icon file", dictionary({ { "CFBundleIconFile", "Single.png" } }), PlistFormat::Xml,
            R"({"displayName": "Title", "urlSchemes": [], "iconFiles": ["Single.png"]})" },
        { "no icon keys", dictionary({ { "CFBundleDisplayName", "Shown" } }), PlistFormat::Xml,
            R"({"displayName": "Shown", "urlSchemes": [], "iconFiles": []})" },
        { "binary list", dictionary({ { "CFBundleDisplayName", "Binary" }, { "CFBundleIconFile", "B.png" } }), PlistFormat::Binary,
            R"({"displayName": "Binary", "urlSchemes": [], "iconFiles": ["B.png"]})" },
        { "one scheme under two URL types",
            dictionary({ { "CFBundleURLTypes", PlistValue::Array { urlType({ "fb", "fbauth" }), urlType({ "fb" }) } } }), PlistFormat::Xml,
            R"({"displayName": "Title", "urlSchemes": ["fb", "fbauth", "fb"], "iconFiles": []})" },
        { "no display name keeps the title", dictionary({ { "CFBundleName", "Internal" } }), PlistFormat::Binary,
            R"({"displayName": "Title", "urlSchemes": [], "iconFiles": []})" },
        { "an empty display name keeps the title", dictionary({ { "CFBundleDisplayName", "" } }), PlistFormat::Xml,
            R"({"displayName": "Title", "urlSchemes": [], "iconFiles": []})" },
        { "values of the wrong types are passed by",
            dictionary({ { "CFBundleDisplayName", 7 }, { "CFBundleURLTypes", PlistValue::Array { "fb", urlType({ "ok" }) } },
                { "CFBundleIconFiles", texts({ "A.png" }) }, { "CFBundleIcons", "none" } }),
            PlistFormat::Xml, R"({"displayName": "Title", "urlSchemes": ["ok"], "iconFiles": []})" },
        { "a list that is no dictionary", texts({ "CFBundleDisplayName", "Wrong" }), PlistFormat::Xml,
            R"({"displayName": "Title", "urlSchemes": [], "iconFiles": []})" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case installs afresh under the same id and title, so the record reflects only that
        // case's plist.
        auto const app = installed("com.example.app", "Title", c.info, c.format);
        EXPECT_EQ(ThemeEditsDocument::applicationRecord(app), parsed(c.record));
    }
}

TEST_F(ThemeEditsDocumentTest, AnApplicationWithoutAReadableInfoPlistKeepsItsTitle)
{
    // Three ways to lack a readable plist: no bundle path, a path that does not exist, and a plist
    // cut off mid-dictionary.
    ApplicationEntry notInstalled = entry("com.example.gone", "Gone");
    ApplicationEntry missingFile = entry("com.example.empty", "Empty", handset.root() / "nowhere.app");
    ApplicationEntry unreadable = installed("com.example.broken", "Broken", dictionary({}));
    // Overwrites the written plist with truncated XML so that it cannot be parsed.
    ASSERT_TRUE(platform::files::writeAtomically(*unreadable.path / "Info.plist", "<?xml version=\"1.0\"?><plist><dict><key>"));
    for (auto const* app : { &notInstalled, &missingFile, &unreadable }) {
        SCOPED_TRACE(app->id);
        // Every one of them falls back to the title with empty scheme and icon lists.
        EXPECT_EQ(ThemeEditsDocument::applicationRecord(*app),
            (Json { { "displayName", app->title }, { "urlSchemes", Json::array() }, { "iconFiles", Json::array() } }));
    }
}

TEST_F(ThemeEditsDocumentTest, EachImageTypeWritesItsSlotAndNamesWhatTheGridShowsAnew)
{
    using Tab = ThemeEditsDocument::Tab;
    using Grid = ThemeEditsDocument::GridRefresh;
    // An entry without a bundle path, so its record falls back to the title "App".
    ApplicationEntry const app = entry("com.example.app", "App");
    struct Case {
        int type;
        ApplicationEntry const* application;
        char const* edits;
        ThemeEditsDocument::Refresh refresh;
    };
    // Type 0 writes an application icon, 1 the home screen wallpaper, 2 the lock screen wallpaper
    // and 3 the dock background. Each result names its tab and how much of that grid to reload:
    // the picked item, the first card, or the whole grid. Type 0 without an application, type 4
    // and type -1 write nothing and reload nothing.
    std::vector<Case> const cases {
        { 0, &app,
            R"({"homescreen": {"icons-bundles": {"com.example.app": "A"}},
                "device": {"app-bundles": {"com.example.app": {"displayName": "App", "urlSchemes": [], "iconFiles": []}}}})",
            { Tab::Icons, Grid::PickedItem } },
        { 0, nullptr, "{}", { Tab::Icons, Grid::Nothing } },
        { 1, nullptr, R"({"homescreen": {"background": "A"}})", { Tab::Backgrounds, Grid::FirstItem } },
        { 2, nullptr, R"({"lockscreen": {"background": "A"}})", { Tab::Backgrounds, Grid::WholeGrid } },
        { 3, nullptr, R"({"homescreen": {"dock-bg": "A"}})", { Tab::Backgrounds, Grid::WholeGrid } },
        { 4, &app, "{}", { Tab::Icons, Grid::Nothing } },
        { -1, nullptr, "{}", { Tab::Icons, Grid::Nothing } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.type);
        ThemeEditsDocument fresh;
        // setPickedImage returns the refresh it asks for, compared here with the expected pair.
        EXPECT_EQ(fresh.setPickedImage("A", c.type, c.application), c.refresh);
        EXPECT_EQ(fresh.edits(), parsed(c.edits));
        // Save is enabled exactly when something was written.
        EXPECT_EQ(fresh.isSaveEnabled(), !fresh.edits().empty());
    }
}

TEST_F(ThemeEditsDocumentTest, IconOptionsGoUnderTheirKeysAndKeepWhatIsThere)
{
    struct Case {
        int tag;
        char const* edits;
    };
    // Tag 1 writes the transparency, tag 2 the undocked label colour and tag 3 the docked one. Tag
    // 9 writes nothing, and in every case the background written first stays.
    std::vector<Case> const cases {
        { 1, R"({"homescreen": {"background": "W", "icon-transparency": "0.300000"}})" },
        { 2, R"({"homescreen": {"background": "W", "label-style": {"undocked": {"color": "#A1B2C3"}}}})" },
        { 3, R"({"homescreen": {"background": "W", "label-style": {"docked": {"color": "#A1B2C3"}}}})" },
        { 9, R"({"homescreen": {"background": "W"}})" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.tag);
        ThemeEditsDocument fresh;
        fresh.setPickedImage("W", ThemeEditsDocument::HomeScreenWallpaper, nullptr);
        // Tag 1 gets a transparency text; the other tags get a colour.
        fresh.setIconOption(c.tag, c.tag == 1 ? "0.300000" : "#A1B2C3");
        EXPECT_EQ(fresh.edits(), parsed(c.edits));
    }

    ThemeEditsDocument both;
    // Two colour calls leave both styles side by side under label-style.
    both.setIconOption(2, "#000000");
    both.setIconOption(3, "#FFFFFF");
    EXPECT_EQ(both.edits(), parsed(R"({"homescreen": {"label-style": {"undocked": {"color": "#000000"}, "docked": {"color": "#FFFFFF"}}}})"));

    ThemeEditsDocument unknown;
    // Tag 0 writes no option, yet leaves an empty homescreen object. Since that makes the document
    // non-empty, Save turns on.
    unknown.setIconOption(0, "x");
    EXPECT_EQ(unknown.edits(), parsed(R"({"homescreen": {}})"));
    EXPECT_TRUE(unknown.isSaveEnabled());
}

TEST_F(ThemeEditsDocumentTest, TheTransparencyIsRoundedToHundredthsWithSixDecimals)
{
    struct Case {
        float slider;
        char const* text;
    };
    // Rounds to the nearest hundredth and prints six decimals: 0.734 gives "0.730000", 0.735 gives
    // "0.740000", and 0.005 gives "0.010000".
    for (auto const& c : std::vector<Case> { { 0.734f, "0.730000" }, { 0.735f, "0.740000" }, { 0.0f, "0.000000" }, { 1.0f, "1.000000" },
             { 0.5f, "0.500000" }, { 0.005f, "0.010000" } }) {
        EXPECT_EQ(ThemeEditsDocument::transparencyText(c.slider), c.text) << c.slider;
    }
}

TEST_F(ThemeEditsDocumentTest, ReadingBackPrefersTheEditsOverThePublishedTheme)
{
    // Published data is only read back; it is never written into the edits.
    document.setPublishedData(parsed(R"({
        "homescreen": {"dock-bg": "http://i/published-dock.png", "icon-transparency": "0.400000",
                       "icons-bundles": {"com.example.deep.app.name": "http://i/published-icon.png", "com.example.other": "http://i/o.png"}},
        "lockscreen": {"background": "http://i/published-lock.png"}})"));

    EXPECT_EQ(document.themePropertyAtKeyPath("homescreen.dock-bg"), "http://i/published-dock.png");
    EXPECT_EQ(document.themePropertyAtKeyPath("lockscreen.background"), "http://i/published-lock.png");
    EXPECT_EQ(document.themePropertyAtKeyPath("homescreen.background"), std::nullopt);
    EXPECT_EQ(document.customAppIconWithIdentifier("com.example.deep.app.name"), "http://i/published-icon.png");
    // Published data alone leaves Save off.
    EXPECT_FALSE(document.isSaveEnabled());

    // kNoImage stores "none" in the dock slot, which then reads back over the published dock; keys
    // left untouched still come from the published data.
    document.setPickedImage(ThemeEditsDocument::kNoImage, ThemeEditsDocument::DockBackground, nullptr);
    EXPECT_EQ(document.themePropertyAtKeyPath("homescreen.dock-bg"), "none");
    EXPECT_EQ(document.themePropertyAtKeyPath("homescreen.icon-transparency"), "0.400000");

    ApplicationEntry const app = entry("com.example.deep.app.name", "Deep");
    document.setPickedImage("http://i/mine.png", ThemeEditsDocument::ApplicationIcon, &app);
    // A picked icon overrides the published one for its identifier only. Other identifiers still
    // read from the published data, and a shorter prefix of an identifier matches nothing.
    EXPECT_EQ(document.customAppIconWithIdentifier("com.example.deep.app.name"), "http://i/mine.png");
    EXPECT_EQ(document.customAppIconWithIdentifier("com.example.other"), "http://i/o.png");
    EXPECT_EQ(document.customAppIconWithIdentifier("com.example"), std::nullopt);
    // Dotted identifiers are one key, never a path into the dictionary.
    EXPECT_EQ(document.themePropertyAtKeyPath("homescreen.icons-bundles.com.example.other"), std::nullopt);

    // Clearing an icon makes customAppIconWithIdentifier report "none", while shownAppIcon reports
    // nothing for that identifier.
    document.setPickedImage(ThemeEditsDocument::kNoImage, ThemeEditsDocument::ApplicationIcon, &app);
    EXPECT_EQ(document.customAppIconWithIdentifier("com.example.deep.app.name"), "none");
    EXPECT_EQ(document.shownAppIcon("com.example.deep.app.name"), std::nullopt);
    EXPECT_EQ(document.shownAppIcon("com.example.other"), "http://i/o.png");
}

// Values of the wrong type from the service or the document count as absent;
// nothing throws.
TEST_F(ThemeEditsDocumentTest, PublishedValuesOfTheWrongTypeCountAsAbsent)
{
    // Each case breaks the path somewhere: a root that is no object, a non-object under
    // homescreen, or a number, array or object where text is expected. The key paths include empty
    // and dot-only ones, and every lookup must come back empty.
    struct Case {
        char const* published;
        char const* keyPath;
        char const* bundleID;
    };
    std::vector<Case> const cases {
        { "[]", "homescreen.background", "com.a" },
        { R"("text")", "homescreen.background", "com.a" },
        { "null", "homescreen.background", "com.a" },
        { R"({"homescreen": []})", "homescreen.background", "com.a" },
        { R"({"homescreen": "x"})", "homescreen.background", "com.a" },
        { R"({"homescreen": {"icon-transparency": 0.5}})", "homescreen.icon-transparency", "com.a" },
        { R"({"homescreen": {"label-style": {"docked": {"color": ["#FFFFFF"]}}}})", "homescreen.label-style.docked.color", "com.a" },
        { R"({"homescreen": {"label-style": {"docked": {"color": {"r": 1}}}}})", "homescreen.label-style.docked", "com.a" },
        { R"({"homescreen": {"icons-bundles": {"com.a": 12}}})", "", "com.a" },
        { R"({"homescreen": {"icons-bundles": ["com.a"]}})", ".", "com.a" },
        { R"({"homescreen": {"icons-bundles": {"com.a": null}}})", "homescreen..", "com.a" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.published);
        ThemeEditsDocument fresh;
        fresh.setPublishedData(parsed(c.published));
        EXPECT_EQ(fresh.themePropertyAtKeyPath(c.keyPath), std::nullopt);
        EXPECT_EQ(fresh.customAppIconWithIdentifier(c.bundleID), std::nullopt);
        // Even a published root such as "[]", text or null is kept as an object.
        EXPECT_TRUE(fresh.publishedData().is_object());
    }
}

TEST_F(ThemeEditsDocumentTest, NewPublishedDataReplacesTheOldAndIsNeverSent)
{
    document.setPublishedData(parsed(R"({"homescreen": {"background": "old"}, "lockscreen": {"background": "lock"}})"));
    // The second call replaces the published data whole, so the lockscreen value from the first
    // call is gone.
    document.setPublishedData(parsed(R"({"homescreen": {"dock-bg": "dock"}})"));
    EXPECT_EQ(document.themePropertyAtKeyPath("lockscreen.background"), std::nullopt);
    EXPECT_EQ(document.themePropertyAtKeyPath("homescreen.dock-bg"), "dock");
    EXPECT_TRUE(document.edits().empty());
}

TEST_F(ThemeEditsDocumentTest, BytesThatAreNoTextStillMakeAJsonObject)
{
    // Bytes that are not valid UTF-8 in the name and the address. After writing and reading back,
    // each bad byte becomes U+FFFD and the result is still a JSON object.
    auto const app = entry("com.example.bytes", "Bad \xFF\xFE name");
    document.setPickedImage("http://i/\xC3", ThemeEditsDocument::ApplicationIcon, &app);
    auto const text = platform::writeJson(document.edits());
    auto const reread = platform::parseJsonObject(text);
    ASSERT_TRUE(reread);
    EXPECT_EQ((*reread)["device"]["app-bundles"]["com.example.bytes"]["displayName"], "Bad \uFFFD\uFFFD name");
    EXPECT_EQ((*reread)["homescreen"]["icons-bundles"]["com.example.bytes"], "http://i/\uFFFD");
}

TEST_F(ThemeEditsDocumentTest, SavingReplacesMetaAndOnlyTheFirstSheetButtonDiscards)
{
    document.setPickedImage("W", ThemeEditsDocument::LockScreenWallpaper, nullptr);
    // setMetaEditing replaces all of meta with the editing id alone, dropping the title, category
    // and other fields that setMeta wrote.
    document.setMeta(Json { { "title", "Mine" }, { "description", "" }, { "category", "Dark" }, { "public", "1" } });
    document.setMetaEditing("77");
    EXPECT_EQ(document.edits(), parsed(R"({"lockscreen": {"background": "W"}, "meta": {"editing": "77"}})"));

    // Only button 0 of the discard sheet closes the builder; 1 and -1 do not.
    EXPECT_TRUE(ThemeEditsDocument::discardSheetClosesBuilder(0));
    EXPECT_FALSE(ThemeEditsDocument::discardSheetClosesBuilder(1));
    EXPECT_FALSE(ThemeEditsDocument::discardSheetClosesBuilder(-1));
}

// The app's icon in a theme saved under its earlier name still shows as the
// app's, until an icon under today's name takes its place.
TEST_F(ThemeEditsDocumentTest, TheAppsIconSavedUnderItsEarlierNameIsTheAppsOwn)
{
    // The builder's own identifier, the only one that gets the fallback to its earlier name.
    std::string const own = BuilderApplicationList::kOwnBundleIdentifier;
    struct Case {
        char const* name;
        char const* published;
        char const* picked; // picked now for the app, or none
        std::optional<std::string> icon;
    };
    // An icon under the earlier identifier counts for the app when none sits under today's.
    // Today's identifier wins when both are present, and a pick wins over the earlier name. An
    // earlier value that is no text, or an unrelated identifier, gives nothing.
    std::vector<Case> const cases {
        { "earlier name only", R"({"homescreen": {"icons-bundles": {"com.quorvalent.app": "http://i/old.png"}}})", nullptr,
            "http://i/old.png" },
        { "both names: today's wins", R"({"homescreen": {"icons-bundles": {"com.quorvalent.app": "http://i/old.png",
            "com.quorvalent.Quorvalent2": "http://i/new.png"}}})",
            nullptr, "http://i/new.png" },
        { "a pick wins over the earlier name", R"({"homescreen": {"icons-bundles": {"com.quorvalent.app": "http://i/old.png"}}})",
            "http://i/picked.png", "http://i/picked.png" },
        { "earlier name that is no text", R"({"homescreen": {"icons-bundles": {"com.quorvalent.app": 4}}})", nullptr, std::nullopt },
        { "neither", R"({"homescreen": {"icons-bundles": {"com.quorvalent": "http://i/x.png"}}})", nullptr, std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ThemeEditsDocument theme;
        theme.setPublishedData(parsed(c.published));
        if (c.picked) {
            ApplicationEntry const app = entry(own, "Quorvalent");
            theme.setPickedImage(c.picked, ThemeEditsDocument::ApplicationIcon, &app);
            // The pick is written under today's identifier, never the earlier one.
            EXPECT_TRUE(theme.edits()["homescreen"]["icons-bundles"].contains(own)) << "a pick goes out under today's name";
        }
        EXPECT_EQ(theme.customAppIconWithIdentifier(own), c.icon);
        // shownAppIcon agrees with customAppIconWithIdentifier in every case.
        EXPECT_EQ(theme.shownAppIcon(own), c.icon);
    }
    // Any other application is looked up by its own name only.
    ThemeEditsDocument other;
    // For any identifier but the builder's own, the earlier name's icon is not looked at.
    other.setPublishedData(parsed(R"({"homescreen": {"icons-bundles": {"com.quorvalent.app": "http://i/old.png"}}})"));
    EXPECT_EQ(other.customAppIconWithIdentifier("com.example.app"), std::nullopt);
}

}
