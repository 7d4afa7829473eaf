/*
 * Checks how the builder lists a handset's installed applications: which bundles are left out, how
 * the rest are sorted, which picture each gets, and how the data of the theme being edited pulls
 * its applications to the top. Before each test the fixture points the global settings at a
 * temporary handset folder with a screen scale of 2. Most tests then write bundles there and call
 * installedApplications, sort or putThemeApplicationsFirst. The theme-order tests build their
 * entries in memory and need no files on disk.
 */
#include "tests/builder/BuilderFixture.h"

#include "Classes/builder/apps/BuilderApplicationList.h"
#include "platform/foundation/Settings.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <set>

using namespace builder_testing;
using platform::Json;

namespace {

// Each test gets its own temporary handset folder through the fixture member, so bundles written
// by one test never show up in another.
class BuilderApplicationListTest : public ::testing::Test {
protected:
    // Temporary folder the tests write bundles under; SetUp installs its path as the handset root.
    testing_support::HandsetFixture handset;

    // A scale of 2 makes a 59-point icon come out at 118 pixels in every test below. The icon test
    // later swaps only the root and keeps this scale.
    void SetUp() override
    {
        platform::Settings settings;
        settings.handsetRoot = handset.root();
        settings.screenScale = 2;
        platform::Settings::install(settings);
    }

    // A handset with every kind of application the list must sort or leave
    // out.
    static void buildHandset()
    {
        HandsetBundles::application(HandsetBundles::systemBundle("MobileSafari"), "com.apple.mobilesafari", "Safari");
        HandsetBundles::application(HandsetBundles::systemBundle("Preferences"), "com.apple.Preferences", "Settings");
        HandsetBundles::application(HandsetBundles::systemBundle("SpringBoard"), "com.apple.springboard", "SpringBoard");
        HandsetBundles::application(HandsetBundles::systemBundle("Hidden"), "com.apple.DataActivation", "Activation", { "hidden" });
        HandsetBundles::application(HandsetBundles::systemBundle("WebClip"), "com.apple.webapp.news", "News Clip");
        HandsetBundles::application(HandsetBundles::systemBundle("Quorvalent"), "com.quorvalent.Quorvalent2", "Theme Store");
        HandsetBundles::application(HandsetBundles::storeBundle("Zebra"), "com.example.zebra", "Zebra");
        HandsetBundles::application(HandsetBundles::storeBundle("EclairUpper"), "com.example.eclair1", "Eclair");
        HandsetBundles::application(HandsetBundles::storeBundle("EclairAccent"), "com.example.eclair2", "éclair");
        HandsetBundles::application(HandsetBundles::storeBundle("Apple"), "com.example.apple", "apple");
        HandsetBundles::application(HandsetBundles::storeBundle("Edge"), "com.example.edge", "Edge");
        HandsetBundles::application(HandsetBundles::storeBundle("Tagged"), "com.example.tagged", "Tagged", { "Hidden-ish", "games" });
    }

    // The listing and the sort are separate calls, so tests that check the order must go through
    // this helper.
    static std::vector<ApplicationEntry> sortedList()
    {
        auto entries = BuilderApplicationList::installedApplications();
        BuilderApplicationList::sort(entries);
        return entries;
    }

    // Keeps the list's order, so tests can compare whole sequences of titles.
    static std::vector<std::string> titles(std::vector<ApplicationEntry> const& entries)
    {
        std::vector<std::string> found;
        for (auto const& entry : entries)
            found.push_back(entry.title);
        return found;
    }
};

TEST_F(BuilderApplicationListTest, SystemApplicationsComeFirstAndAccentsAndCaseSortTogether)
{
    buildHandset();
    auto const all = titles(sortedList());
    // 12 bundles are written, minus the home screen, the bundle tagged "hidden" and the web clip,
    // which leaves 9: 3 system and 6 store applications.
    ASSERT_EQ(all.size(), 9u);
    // The system applications by title, then the others; the two spellings
    // of "eclair" stand side by side between "apple" and "Edge".
    std::vector<std::string> const systemTitles(all.begin(), all.begin() + 3);
    // The system block is sorted by title as well.
    EXPECT_EQ(systemTitles, (std::vector<std::string> { "Safari", "Settings", "Theme Store" }));
    std::vector<std::string> const others(all.begin() + 3, all.end());
    ASSERT_EQ(others.size(), 6u);
    // In byte order 'a' (97) sorts after 'E' (69), so "apple" heading the store block shows that
    // case is ignored.
    EXPECT_EQ(others[0], "apple");
    // A set is used because the sort treats the two spellings alike, so which of them comes first
    // is left open.
    EXPECT_EQ((std::set<std::string> { others[1], others[2] }), (std::set<std::string> { "Eclair", "éclair" }));
    EXPECT_EQ(others[3], "Edge");
    EXPECT_EQ(others[4], "Tagged");
    EXPECT_EQ(others[5], "Zebra");
}

TEST_F(BuilderApplicationListTest, HiddenWebAndHomeScreenApplicationsAreLeftOut)
{
    buildHandset();
    auto const ids = identifiers(sortedList());
    // Each of the three identifiers, for the home screen, a hidden-tagged bundle and a web clip,
    // must be counted zero times.
    for (auto const* left : { "com.apple.springboard", "com.apple.DataActivation", "com.apple.webapp.news" })
        EXPECT_EQ(std::count(ids.begin(), ids.end(), left), 0) << left;
    // A tag that merely contains the word hides nothing.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "com.example.tagged"), 1);
}

TEST_F(BuilderApplicationListTest, EntriesCarryWhatTheGridAndTheIconWriterRead)
{
    buildHandset();
    HandsetBundles::icon(HandsetBundles::storeBundle("Zebra"), "Icon@2x.png", 114);
    auto const entries = sortedList();
    // Copies out the entry with the given id. Every id asked for below is written by buildHandset,
    // so find_if always hits.
    auto const find = [&](std::string const& id) { return *std::find_if(entries.begin(), entries.end(), [&](auto const& e) { return e.id == id; }); };

    auto const own = find("com.quorvalent.Quorvalent2");
    EXPECT_EQ(own.titleAlt, "Quorvalent");
    // System bundles carry "1" and store bundles "2". The own bundle also gets the alternative
    // title "Quorvalent", while its title stays the plist's "Theme Store".
    EXPECT_EQ(own.system, "1");
    EXPECT_EQ(own.path, HandsetBundles::systemBundle("Quorvalent"));

    auto const zebra = find("com.example.zebra");
    EXPECT_EQ(zebra.title, "Zebra");
    EXPECT_EQ(zebra.system, "2");
    EXPECT_EQ(zebra.titleAlt, std::nullopt);
    EXPECT_EQ(zebra.path, HandsetBundles::storeBundle("Zebra"));
    ASSERT_TRUE(zebra.image);
    // The 114-pixel file is scaled to 59 points × 2 = 118 pixels, so the entry's picture has a
    // fixed size whatever the source file's size.
    EXPECT_EQ(zebra.image->pixelWidth(), 118);
    EXPECT_EQ(zebra.image->size().width, 59);
    // A bundle without an icon file has no picture rather than a broken one.
    EXPECT_FALSE(find("com.example.edge").image);
}

// Which picture of the bundle becomes the entry's icon, always 59 points.
TEST_F(BuilderApplicationListTest, TheIconIsTheSharpestPictureTheInfoPlistNames)
{
    // One bundle per case: its Info.plist, the picture files written into it, and the expected
    // pixel width.
    struct Case {
        char const* name;
        PlistValue info;
        std::vector<std::pair<char const*, int>> files;
        int expectedPixels; // 0: no picture
    };
    // The nested CFBundleIcons → CFBundlePrimaryIcon → CFBundleIconFiles layout, naming its file
    // without an extension.
    auto const primary = dictionary({ { "CFBundlePrimaryIcon", dictionary({ { "CFBundleIconFiles", texts({ "AppIcon57x57" }) } }) } });
    std::vector<Case> const cases {
        { "primary name without extension, sharper variant", dictionary({ { "CFBundleIcons", primary } }),
            { { "AppIcon57x57.png", 57 }, { "AppIcon57x57@2x.png", 114 } }, 118 },
        { "one named file", dictionary({ { "CFBundleIconFile", "Single.png" } }), { { "Single.png", 57 } }, 118 },
        { "the customary name", dictionary({}), { { "Icon.png", 29 } }, 118 },
        { "named but missing", dictionary({ { "CFBundleIconFiles", texts({ "Gone.png" }) } }), {}, 0 },
        { "a name that climbs out", dictionary({ { "CFBundleIconFile", "../Outside.png" } }), {}, 0 },
        { "a file that is no picture", dictionary({ { "CFBundleIconFile", "Broken.png" } }), { { "Broken.png", -1 } }, 0 },
    };
    // In every case that finds a picture the expected width is 118, whether the source is 57, 114
    // or 29 pixels wide. The width therefore tells only whether a picture was found.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // A handset of its own for each case, with the same screen.
        testing_support::TemporaryFolder freshRoot;
        // Copies the installed settings so SetUp's scale of 2 stays, and changes only the root.
        // Earlier cases' bundles are then not listed, which the single-entry check below relies
        // on.
        auto settings = platform::Settings::shared();
        settings.handsetRoot = freshRoot.path();
        platform::Settings::install(settings);
        auto info = c.info;
        // Every case shares this identifier; the plist differs only in what it says about
        // pictures.
        info.dictionary()->set("CFBundleIdentifier", "com.example.pictured");
        auto const bundle = HandsetBundles::write(HandsetBundles::storeBundle("Pictured"), info);
        // Outside.png sits beside the bundle, so in the "climbs out" case the file the name leads
        // to does exist. The expected 0 therefore shows that a name leaving the bundle is refused,
        // not merely not found.
        HandsetBundles::icon(bundle.parent_path(), "Outside.png", 57);
        for (auto const& [file, side] : c.files) {
            // A negative side marks a file that holds text instead of image data.
            if (side < 0)
                ASSERT_TRUE(platform::files::writeAtomically(bundle / file, "not a picture"));
            else
                HandsetBundles::icon(bundle, file, side);
        }
        auto const entries = BuilderApplicationList::installedApplications();
        ASSERT_EQ(entries.size(), 1u);
        // 0 stands for "no picture", matching expectedPixels.
        EXPECT_EQ(entries[0].image ? entries[0].image->pixelWidth() : 0, c.expectedPixels);
        if (entries[0].image) {
            EXPECT_EQ(entries[0].image->size().width, 59);
        }
    }
}

#ifdef QV_DEMO_APPS_BINARY
// Built only when the demo binary's path is defined. The binary fills the fixture's handset with
// the demo's bundles.
TEST_F(BuilderApplicationListTest, TheDemoHandsetsApplicationsAllReachTheIconsTab)
{
    // Both paths are wrapped in single quotes so that spaces in them survive the shell; the
    // command must exit with 0.
    ASSERT_EQ(testing_support::runShell(std::string("'") + QV_DEMO_APPS_BINARY + "' '" + handset.root().string() + "'"), 0);
    auto const entries = sortedList();
    ASSERT_GE(entries.size(), 30u);
    // After the first entry not marked "1", every entry must be "2", so the system applications
    // form one block at the head.
    auto const firstStore = std::find_if(entries.begin(), entries.end(), [](ApplicationEntry const& e) { return e.system != "1"; });
    EXPECT_TRUE(std::all_of(firstStore, entries.end(), [](ApplicationEntry const& e) { return e.system == "2"; }));
    for (auto const& entry : entries) {
        SCOPED_TRACE(entry.id);
        ASSERT_TRUE(entry.image);
        EXPECT_EQ(entry.image->pixelWidth(), 118);
        // Every entry needs a 118-pixel picture and must not be the home screen; this is the
        // condition for reaching the icons tab.
        EXPECT_NE(entry.id, BuilderApplicationList::kHomeScreenIdentifier);
    }
    auto const own = std::find_if(entries.begin(), entries.end(), [](ApplicationEntry const& e) { return e.id == BuilderApplicationList::kOwnBundleIdentifier; });
    ASSERT_NE(own, entries.end());
    EXPECT_EQ(own->titleAlt, "Quorvalent");
}
#endif

// With no bundles written, the fixture's empty folder yields an empty list, and sorting leaves it
// empty.
TEST_F(BuilderApplicationListTest, AHandsetWithoutApplicationsGivesAnEmptyList)
{
    EXPECT_TRUE(sortedList().empty());
}

// Installed A (sorts first), B, C and D; what the edited theme's data names.
TEST_F(BuilderApplicationListTest, TheEditedThemesApplicationsComeFirst)
{
    // Each case gives the published data and the order of ids expected after the call.
    struct Case {
        char const* name;
        char const* publishedData;
        std::vector<std::string> order;
    };
    // The expected orders follow one rule. Installed applications the data names move to the
    // front, and the one later in the current list ends first: a and c give c, a in either naming
    // order. Names not installed are added ahead of them, last named first: x, b, y give y, x, b.
    // Repeats, the home screen and elements without a text bundleID are passed by. Data without a
    // device.bundles-info list leaves the order untouched.
    std::vector<Case> const cases {
        { "no device", R"({"homescreen": {}})", { "a", "b", "c", "d" } },
        { "no list", R"({"device": {"app-bundles": {}}})", { "a", "b", "c", "d" } },
        { "list that is a map", R"({"device": {"bundles-info": {"bundleID": "c"}}})", { "a", "b", "c", "d" } },
        { "data that is an empty list", "[]", { "a", "b", "c", "d" } },
        { "two installed, last sorted first",
            R"({"device": {"bundles-info": [{"bundleID": "a", "icon": "ia", "title": "A"}, {"bundleID": "c", "icon": "ic", "title": "C"}]}})",
            { "c", "a", "b", "d" } },
        { "named in any order",
            R"({"device": {"bundles-info": [{"bundleID": "c"}, {"bundleID": "a"}]}})", { "c", "a", "b", "d" } },
        { "not installed comes first, last named first",
            R"({"device": {"bundles-info": [{"bundleID": "x", "icon": "ix", "title": "X"}, {"bundleID": "b"},
                                             {"bundleID": "y", "icon": "iy", "title": "Y"}]}})",
            { "y", "x", "b", "a", "c", "d" } },
        { "home screen is passed by",
            R"({"device": {"bundles-info": [{"bundleID": "com.apple.springboard", "icon": "i", "title": "SpringBoard"}, {"bundleID": "d"}]}})",
            { "d", "a", "b", "c" } },
        { "elements that are no records",
            R"({"device": {"bundles-info": ["a", 5, null, [], {"bundleID": 7}, {"icon": "i"}, {"bundleID": "b"}]}})",
            { "b", "a", "c", "d" } },
        { "the same application twice",
            R"({"device": {"bundles-info": [{"bundleID": "d"}, {"bundleID": "d", "icon": "other"}]}})", { "d", "a", "b", "c" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Four installed entries, a to d, already in sorted order. A fresh copy is made for each
        // case because the call reorders in place.
        std::vector<ApplicationEntry> entries;
        for (auto const* id : { "a", "b", "c", "d" })
            entries.push_back(entry(id, id, "/Applications/x.app", "2"));
        // value() throws if a literal fails to parse, so each case's text must be valid JSON.
        BuilderApplicationList::putThemeApplicationsFirst(entries, platform::parseJson(c.publishedData).value());
        EXPECT_EQ(identifiers(entries), c.order);
    }
}

// An entry made only from theme data has no folder, no system mark and no picture of its own, only
// the theme's icon address and title.
TEST_F(BuilderApplicationListTest, AnApplicationThatIsNotInstalledShowsTheThemesIconAndTitle)
{
    std::vector<ApplicationEntry> entries { entry("a", "A", "/Applications/A.app", "1") };
    BuilderApplicationList::putThemeApplicationsFirst(entries, platform::parseJson(R"({"device": {"bundles-info": [
        {"bundleID": "com.example.gone", "icon": "http://i/gone.png", "title": "Gone"},
        {"bundleID": "com.example.nameless", "icon": 3, "title": ["x"]}]}})")
                                                                   .value());
    ASSERT_EQ(entries.size(), 3u);
    // "nameless" was named last, so it stands first. Its non-text icon and title give an empty
    // address and the id as its title.
    EXPECT_EQ(entries[0].id, "com.example.nameless");
    EXPECT_EQ(entries[0].title, "com.example.nameless");
    EXPECT_EQ(entries[0].imageAddress, "");
    EXPECT_EQ(entries[1].id, "com.example.gone");
    EXPECT_EQ(entries[1].title, "Gone");
    EXPECT_EQ(entries[1].imageAddress, "http://i/gone.png");
    EXPECT_FALSE(entries[1].image);
    EXPECT_EQ(entries[1].path, std::nullopt);
    EXPECT_EQ(entries[1].system, std::nullopt);
    EXPECT_EQ(entries[2].id, "a");
}

// Themes saved while the app was called com.quorvalent.app name it so in
// their `bundles-info`: that is the app itself, installed or not.
TEST_F(BuilderApplicationListTest, AThemeSavedUnderTheAppsEarlierNameFindsTheAppItself)
{
    // Whether the app's own entry is installed, the published data, and the expected order.
    struct Case {
        char const* name;
        bool ownInstalled;
        char const* publishedData;
        std::vector<std::string> order;
    };
    std::string const own = BuilderApplicationList::kOwnBundleIdentifier;
    // In "both names" the two names count as one application, so own and b move up like any two
    // installed entries, with b ending first as the later one in the list. "Merely begins alike"
    // shows that only the exact earlier name counts; the other id is added as not installed.
    std::vector<Case> const cases {
        { "earlier name, app installed", true,
            R"({"device": {"bundles-info": [{"bundleID": "com.quorvalent.app", "icon": "http://i/own.png", "title": "Quorvalent"}]}})",
            { own, "a", "b" } },
        { "name of today", true,
            R"({"device": {"bundles-info": [{"bundleID": "com.quorvalent.Quorvalent2", "icon": "http://i/own.png"}]}})",
            { own, "a", "b" } },
        { "both names", true,
            R"({"device": {"bundles-info": [{"bundleID": "com.quorvalent.app"}, {"bundleID": "b"}, {"bundleID": "com.quorvalent.Quorvalent2"}]}})",
            { "b", own, "a" } },
        { "earlier name, app not on the list", false,
            R"({"device": {"bundles-info": [{"bundleID": "com.quorvalent.app", "icon": "http://i/own.png", "title": "Quorvalent"}]}})",
            { own, "a", "b" } },
        { "a name that merely begins alike", true,
            R"({"device": {"bundles-info": [{"bundleID": "com.quorvalent.application", "icon": "i", "title": "Other"}]}})",
            { "com.quorvalent.application", "a", own, "b" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ApplicationEntry> entries { entry("a", "A", "/Applications/A.app", "1") };
        // When installed, the own entry sits between a and b, so moving it to the front can be
        // seen in the order.
        if (c.ownInstalled)
            entries.push_back(entry(own, "Quorvalent", "/Applications/Quorvalent.app", "1"));
        entries.push_back(entry("b", "B", "/Applications/B.app", "2"));
        BuilderApplicationList::putThemeApplicationsFirst(entries, platform::parseJson(c.publishedData).value());
        EXPECT_EQ(identifiers(entries), c.order);
        auto const found = std::find_if(entries.begin(), entries.end(), [&](auto const& e) { return e.id == own; });
        ASSERT_NE(found, entries.end());
        // The installed app keeps its own picture and folder; the one only the
        // theme names brings the theme's icon.
        EXPECT_EQ(found->path.has_value(), c.ownInstalled);
        // Not installed, it is added from the theme's record and so brings that record's icon
        // address.
        if (!c.ownInstalled) {
            EXPECT_EQ(found->imageAddress, "http://i/own.png");
        }
    }
    // Pins the current identifier that the expected orders above are built from.
    EXPECT_EQ(own, "com.quorvalent.Quorvalent2");
}

}
