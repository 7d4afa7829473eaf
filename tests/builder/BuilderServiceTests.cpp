// The builder's document and loading against the real local theme service.
#include "BuilderFixture.h"

#include "Classes/builder/BuilderLoader.h"
#include "Classes/core/ServiceDocuments.h"
#include "Classes/core/DataSource.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ButtonPanel.h"
#include "platform/ui/ViewController.h"
#include "tests/core/RecordingPrompts.h"
#include "tests/support/ThemeServiceProcess.h"

#include <httplib.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <map>
#include <set>

using namespace builder_testing;
using platform::Json;

namespace {

// The builder screen's part in saving and loading: it sends the requests and
// hands the answers on.
class BuilderScreen : public platform::ViewController, public DataSourceDelegate {
public:
    std::shared_ptr<BuilderLoader> loader;
    std::vector<std::string> saved;
    int failures = 0;

    explicit BuilderScreen(std::optional<std::string> editingTheme)
        : loader(std::make_shared<BuilderLoader>(std::move(editingTheme)))
    {
    }

    void didGetThemeJSON(PublishedTheme const& theme) override { loader->didGetThemeJSON(theme); }
    void didFailGettingThemeJSON(std::string const& message) override { loader->didFailGettingThemeJSON(message); }
    // Collects the ids from save answers; `save()` clears this list first and returns its last
    // entry.
    void didSaveThemeWithID(std::string const& themeID) override { saved.push_back(themeID); }
    void didFailSavingTheme() override { ++failures; }
};

// Prints with a decimal comma when a German locale can be made here: the
// test then runs the C library's formatting under it too, not only the C++
// streams'.
bool prepareCommaLocale(std::filesystem::path const& folder)
{
    std::filesystem::create_directories(folder);
    // `localedef` compiles the de_DE locale into `folder`, with its output discarded. A nonzero
    // exit, for instance when the tool is absent, skips the C-library check rather than failing
    // it.
    std::string const command = "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (testing_support::runShell(command) != 0)
        return false;
    // `LOCPATH` makes later `setlocale` calls look in this folder; the final 1 overwrites any
    // earlier value.
    return setenv("LOCPATH", folder.c_str(), 1) == 0;
}

class BuilderAgainstService : public ::testing::Test {
protected:
    // Created in `SetUpTestSuite` and deleted in `TearDownTestSuite`, so the compiled locale stays
    // on disk for every test of the suite.
    static inline testing_support::TemporaryFolder* s_locales = nullptr;
    static inline bool s_haveCommaLocale = false;

    static void SetUpTestSuite()
    {
        // Before any thread of ours reads the environment.
        s_locales = new testing_support::TemporaryFolder();
        s_haveCommaLocale = prepareCommaLocale(s_locales->path() / "locales");
    }
    static void TearDownTestSuite()
    {
        delete s_locales;
        s_locales = nullptr;
    }

    // Members are built in declaration order (handset, prompts, service) before `SetUp` runs, and
    // destroyed in reverse.
    testing_support::HandsetFixture handset;
    core_testing::ConnectedPrompts prompts;
    testing_support::ThemeServiceProcess service;
    std::filesystem::path notesBundle;

    void SetUp() override
    {
        std::string error;
        // Any start or install error text is streamed into the failure message.
        ASSERT_TRUE(service.start(&error)) << error;
        ASSERT_TRUE(service.installAppSettings(handset.root(), &error)) << error;
        platform::ButtonPanel::resetForTesting();
        // Resets alerts and the shared data source, so no session or delegate from an earlier test
        // remains.
        DataSource::resetForTesting();

        // Notes is written as XML, with URL types and icon files; its identifier differs from its
        // folder name. These values reappear in the saved "device.app-bundles".
        notesBundle = HandsetBundles::write(HandsetBundles::storeBundle("Notes"),
            dictionary({ { "CFBundleIdentifier", "com.example.notes.pro" }, { "CFBundleDisplayName", "Notes" },
                { "CFBundleURLTypes", PlistValue::Array { urlType({ "notes" }) } }, { "CFBundleIconFiles", texts({ "Icon.png", "Icon@2x.png" }) } }));
        HandsetBundles::application(HandsetBundles::systemBundle("MobileMail"), "com.apple.mobilemail", "Mail");
        HandsetBundles::application(HandsetBundles::storeBundle("Atlas"), "com.example.atlas", "Atlas");
        // Signing in before any builder opens keeps an edited theme from stopping at the sign-in
        // ask.
        signInAsDemo();
    }

    static DataSource& source() { return DataSource::sharedDataSource(); }

    std::shared_ptr<BuilderScreen> openBuilder(std::optional<std::string> editingTheme)
    {
        auto screen = std::make_shared<BuilderScreen>(std::move(editingTheme));
        screen->loader->load(screen);
        // Allows 60 seconds, because loading may wait for the real service's answer.
        EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return screen->loader->isLoaded(); }, 60));
        return screen;
    }

    static ApplicationEntry const& entryOf(BuilderLoader const& loader, std::string const& id)
    {
        auto const& list = loader.iconsList();
        // Linear search by id in the loader's current icon list.
        auto found = std::find_if(list.begin(), list.end(), [&](ApplicationEntry const& entry) { return entry.id == id; });
        EXPECT_NE(found, list.end()) << id;
        return *found;
    }

    // The `theme_data` of the last "builder.save" the service got, parsed.
    Json lastSavedThemeData()
    {
        // The local service's "/test/journal" lists the requests it received, each with its form
        // fields.
        httplib::Client client(service.host(), service.port());
        auto result = client.Get("/test/journal");
        // A missing or unreadable journal becomes an empty `Json`, so `found` stays null and the
        // comparison fails.
        auto journal = result ? platform::parseJson(result->body).value_or(Json()) : Json();
        Json found;
        for (auto const& request : journal.value("requests", Json::array())) {
            std::map<std::string, std::string> fields;
            for (auto const& field : request.value("fields", Json::array()))
                fields[field.value("name", "")] = field.value("value", "");
            // Later matches overwrite earlier ones, so the last "builder.save" wins. Unparsable
            // theme data is kept as an "unreadable: …" string, which then shows in the mismatch.
            if (fields["action"] == "builder.save")
                found = platform::parseJson(fields["theme_data"]).value_or(Json("unreadable: " + fields["theme_data"]));
        }
        return found;
    }

    std::string save(std::shared_ptr<BuilderScreen> const& screen)
    {
        screen->saved.clear();
        // Sends only the document's edits, not the whole theme.
        source().saveThemeWithData(ThemeEdits { screen->loader->document().edits() }, screen);
        // Stops on either callback, success or failure, within 60 seconds.
        EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return !screen->saved.empty() || screen->failures; }, 60));
        EXPECT_EQ(screen->failures, 0);
        // An empty string stands for a failed or missing save.
        return screen->saved.empty() ? std::string() : screen->saved.back();
    }
};

TEST_F(BuilderAgainstService, TheComposedThemeReachesTheServiceAsOneObjectUnderAnyLocale)
{
    // A numpunct facet with a comma as decimal point, so C++ streams under the global locale print
    // "0,5".
    struct CommaDecimals : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    for (bool commaLocale : { false, true }) {
        SCOPED_TRACE(commaLocale ? "decimal comma" : "C locale");
        // The C++ global locale is swapped for this pass; the previous one is restored before the
        // comparison.
        std::locale const previous = std::locale::global(commaLocale ? std::locale(std::locale::classic(), new CommaDecimals) : std::locale::classic());
        // The C-library side runs only if `localedef` succeeded. The `snprintf` check confirms
        // that "%f" really prints a comma before the save runs.
        if (commaLocale && s_haveCommaLocale) {
            ASSERT_TRUE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"));
            char printed[32];
            std::snprintf(printed, sizeof printed, "%f", 0.5);
            ASSERT_STREQ(printed, "0,500000");
        }

        auto screen = openBuilder(std::nullopt);
        auto& document = screen->loader->document();
        document.setPickedImage("http://i/wall.png", ThemeEditsDocument::HomeScreenWallpaper, nullptr);
        document.setPickedImage("http://i/notes.png", ThemeEditsDocument::ApplicationIcon, &entryOf(*screen->loader, "com.example.notes.pro"));
        // Transparency 0.5 must reach the service as "0.500000" under both locales.
        document.setIconOption(ThemeEditsDocument::IconTransparency, ThemeEditsDocument::transparencyText(0.5f));
        document.setMeta(Json { { "title", "Half Clear" }, { "description", "Mine" }, { "category", "Abstract" }, { "public", "1" } });
        EXPECT_FALSE(save(screen).empty());

        // The C and C++ locales are restored first, so parsing the expected JSON runs under the C
        // locale.
        std::setlocale(LC_NUMERIC, "C");
        std::locale::global(previous);
        // Only Notes, the application with a picked icon, appears under "device.app-bundles";
        // Atlas and Mail are absent. The wallpaper is stored under "background".
        EXPECT_EQ(lastSavedThemeData(), platform::parseJson(R"({
            "homescreen": {"background": "http://i/wall.png", "icons-bundles": {"com.example.notes.pro": "http://i/notes.png"},
                           "icon-transparency": "0.500000"},
            "device": {"app-bundles": {"com.example.notes.pro": {"displayName": "Notes", "urlSchemes": ["notes"],
                                                                 "iconFiles": ["Icon.png", "Icon@2x.png"]}}},
            "meta": {"title": "Half Clear", "description": "Mine", "category": "Abstract", "public": "1"}})")
                                            .value());
    }
}

TEST_F(BuilderAgainstService, ASavedThemeOpensAgainWithItsApplicationsFirstAndItsValuesShown)
{
    auto created = openBuilder(std::nullopt);
    auto& document = created->loader->document();
    document.setPickedImage("http://i/dock.png", ThemeEditsDocument::DockBackground, nullptr);
    document.setPickedImage("http://i/atlas.png", ThemeEditsDocument::ApplicationIcon, &entryOf(*created->loader, "com.example.atlas"));
    document.setPickedImage("http://i/notes.png", ThemeEditsDocument::ApplicationIcon, &entryOf(*created->loader, "com.example.notes.pro"));
    document.setIconOption(ThemeEditsDocument::DockedLabelColor, "#12AB34");
    document.setMeta(Json { { "title", "Reopened" }, { "description", "" }, { "category", "Abstract" }, { "public", "2" } });
    auto const themeID = save(created);
    ASSERT_FALSE(themeID.empty());

    auto edited = openBuilder(themeID);
    auto const& loader = *edited->loader;
    auto const ids = identifiers(loader.iconsList());
    // The three installed applications are Notes, Atlas and Mail.
    ASSERT_EQ(ids.size(), 3u);
    // Both covered applications lead, Mail (a system application) follows.
    EXPECT_EQ((std::set<std::string> { ids[0], ids[1] }), (std::set<std::string> { "com.example.atlas", "com.example.notes.pro" }));
    EXPECT_EQ(ids[2], "com.apple.mobilemail");
    EXPECT_EQ(loader.document().themePropertyAtKeyPath("homescreen.dock-bg"), "http://i/dock.png");
    EXPECT_EQ(loader.document().themePropertyAtKeyPath("homescreen.label-style.docked.color"), "#12AB34");
    EXPECT_EQ(loader.document().shownAppIcon("com.example.notes.pro"), "http://i/notes.png");
    EXPECT_FALSE(loader.document().isSaveEnabled());

    // Saving changes sends only what changed and names the theme.
    edited->loader->document().setPickedImage(ThemeEditsDocument::kNoImage, ThemeEditsDocument::DockBackground, nullptr);
    // Naming the theme being edited makes the save answer the same id.
    edited->loader->document().setMetaEditing(themeID);
    EXPECT_EQ(save(edited), themeID);
    // Only the changed "dock-bg" and "meta.editing" are sent; values loaded from the saved theme
    // and left unchanged are not sent.
    EXPECT_EQ(lastSavedThemeData(), (Json { { "homescreen", { { "dock-bg", "none" } } }, { "meta", { { "editing", themeID } } } }));
}

TEST_F(BuilderAgainstService, AThemeOfSomeoneElseShowsTheErrorAndClosesTheBuilder)
{
    // The local service answers theme "101" with the ownership error for the demo user.
    auto screen = std::make_shared<BuilderScreen>("101");
    int cancels = 0;
    screen->loader->onCancel = [&] { ++cancels; };
    screen->loader->load(screen);
    // Waits for the alert rather than for loading, because a failed load never finishes.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }, 60));
    auto alert = platform::AlertView::visibleAlerts()[0];
    EXPECT_EQ(alert->title(), "Error");
    EXPECT_EQ(alert->message(), "You can only edit themes that you created.");
    EXPECT_EQ(alert->tag(), BuilderLoader::kLoadErrorAlertTag);
    EXPECT_FALSE(screen->loader->isLoaded());
    alert->pressButtonAtIndex(0);
    EXPECT_EQ(cancels, 1);
}

}
