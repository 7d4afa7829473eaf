/*
 * Tests `BuilderLoader` against requests that the data source fixture records in `sent`. Each test
 * opens a stub builder screen, checks the request it sent, and feeds back an answer or a failure.
 * It then checks whether the grid was shown, which alerts appeared and in what order the icon list
 * came out. `BuilderScreen` sits between the data source and the loader: it forwards the
 * theme-data callbacks and counts the loader's `onFinishLoading` and `onCancel` calls. `SetUp`
 * writes one system bundle and three store bundles for the loader to list.
 */
#include "BuilderFixture.h"

#include "Classes/builder/BuilderLoader.h"
#include "tests/core/CoreFixture.h"

using namespace builder_testing;
using namespace core_testing;
using platform::Json;

namespace {

// The part of the builder screen that loading needs: it is the sender of the
// data request and hands the answers on.
class BuilderScreen : public platform::ViewController, public DataSourceDelegate {
public:
    std::shared_ptr<BuilderLoader> loader;
    // Counts `onFinishLoading` calls; the tests expect at most one per load, so a second call
    // would mean the grid was built twice.
    int gridsShown = 0;
    int cancels = 0;

    explicit BuilderScreen(std::optional<std::string> editingTheme)
        : loader(std::make_shared<BuilderLoader>(std::move(editingTheme)))
    {
        // The lambdas capture `this`, so the counters they bump can be read back on the screen
        // after `load` returns.
        loader->onFinishLoading = [this] { ++gridsShown; };
        loader->onCancel = [this] { ++cancels; };
    }

    // The screen is the sender passed to `load`, so the theme-data answers reach the loader only
    // through these two overrides.
    void didGetThemeJSON(PublishedTheme const& theme) override { loader->didGetThemeJSON(theme); }
    void didFailGettingThemeJSON(std::string const& message) override { loader->didFailGettingThemeJSON(message); }
};

class BuilderLoaderTest : public DataSourceFixture {
protected:
    void SetUp() override
    {
        DataSourceFixture::SetUp();
        HandsetBundles::application(HandsetBundles::systemBundle("MobileSMS"), "com.apple.MobileSMS", "Messages");
        // Bravo is written before Alpha, so the alphabetical result in `sortedIdentifiers` shows
        // sorting rather than write order.
        HandsetBundles::application(HandsetBundles::storeBundle("Bravo"), "com.example.bravo", "Bravo");
        HandsetBundles::application(HandsetBundles::storeBundle("Alpha"), "com.example.alpha", "Alpha");
        HandsetBundles::application(HandsetBundles::storeBundle("Charlie"), "com.example.charlie", "Charlie");
    }

    std::shared_ptr<BuilderScreen> openBuilder(std::optional<std::string> editingTheme)
    {
        auto screen = std::make_shared<BuilderScreen>(std::move(editingTheme));
        // The screen is passed as the sender; the sign-in ask records it as its caller, as the
        // signed-out test checks.
        screen->loader->load(screen);
        return screen;
    }

    static std::vector<std::string> sortedIdentifiers()
    {
        // The expected order for a theme with no data: all installed ids ascending, with system
        // and store applications mixed ("com.apple" sorts before "com.example").
        return { "com.apple.MobileSMS", "com.example.alpha", "com.example.bravo", "com.example.charlie" };
    }
};

TEST_F(BuilderLoaderTest, ANewThemeSendsNothingAndShowsTheGridAtOnce)
{
    signIn();
    auto screen = openBuilder(std::nullopt);
    // A new theme needs no theme data, so no request goes out and the grid appears within `load`
    // itself.
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(screen->loader->isLoaded());
    EXPECT_EQ(screen->gridsShown, 1);
    EXPECT_EQ(identifiers(screen->loader->iconsList()), sortedIdentifiers());
}

TEST_F(BuilderLoaderTest, AnEditedThemeWaitsForItsDataThenPutsItsApplicationsFirst)
{
    signIn();
    auto screen = openBuilder("77");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(ownFields(*sent[0]), (Pairs { { "action", "user.theme.json" }, { "theme", "77" } }));
    // Icons are read at once from the handset; only the theme data is still pending.
    EXPECT_TRUE(screen->loader->didLoadIcons());
    EXPECT_FALSE(screen->loader->didLoadData());
    EXPECT_EQ(screen->gridsShown, 0);

    answer(sent[0], R"({"data": {"homescreen": {"dock-bg": "http://i/dock.png", "icons-bundles": {"com.example.bravo": "http://i/b.png"}},
        "device": {"bundles-info": [{"bundleID": "com.example.alpha", "icon": "http://i/a.png", "title": "Alpha"},
                                    {"bundleID": "com.example.charlie", "icon": "http://i/c.png", "title": "Charlie"},
                                    {"bundleID": "com.example.gone", "icon": "http://i/g.png", "title": "Gone"}]}}})");
    EXPECT_TRUE(screen->loader->didLoadData());
    EXPECT_TRUE(screen->loader->isLoaded());
    EXPECT_EQ(screen->gridsShown, 1);
    // "bundles-info" lists alpha, charlie, gone, and the result starts with gone, charlie, alpha,
    // reversing that listing. Gone is not installed but still appears. The installed rest follows
    // in sorted order: MobileSMS, then bravo. Bravo has an icon in "icons-bundles" but is not in
    // "bundles-info", so it keeps its sorted place.
    EXPECT_EQ(identifiers(screen->loader->iconsList()),
        (std::vector<std::string> { "com.example.gone", "com.example.charlie", "com.example.alpha", "com.apple.MobileSMS", "com.example.bravo" }));
    EXPECT_EQ(screen->loader->document().themePropertyAtKeyPath("homescreen.dock-bg"), "http://i/dock.png");
    EXPECT_EQ(screen->loader->document().shownAppIcon("com.example.bravo"), "http://i/b.png");
    // A theme that has just loaded carries no unsaved edits, so saving stays off.
    EXPECT_FALSE(screen->loader->document().isSaveEnabled());
    EXPECT_TRUE(alertTexts().empty());
}

// How each answer to the data request leaves the builder.
TEST_F(BuilderLoaderTest, EachAnswerToTheDataRequestEitherShowsTheGridOrTheError)
{
    std::string const offline = "(offline)";
    struct Case {
        std::string answer;
        bool gridShown;
        std::vector<std::string> alerts;
    };
    // In the first four cases the data is missing or has the wrong shape, and the builder still
    // shows the grid with the sorted default list.
    std::vector<Case> const cases {
        { R"({"data": []})", true, {} },
        { R"({"data": {}})", true, {} },
        { R"({"data": "nothing"})", true, {} },
        { R"({"data": {"device": {"bundles-info": "com.example.alpha"}}})", true, {} },
        // Neither the data nor an error: the builder must not wait for good.
        { R"({"success": "1"})", false, { std::string("Error|") + DataSource::kUnreadableAnswerMessage + "|[OK]" } },
        { R"({"error": "You can only edit themes that you created.", "error_code": "105"})", false,
            { "Error|You can only edit themes that you created.|[OK]" } },
        { R"({"error": "Please sign in again.", "error_code": "102"})", false, { "Error|Please sign in again.|[OK]" } },
        { offline, false, { std::string("Error|") + DataSource::kConnectionFailedMessage + "|[OK]" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.answer);
        // Each case resets the alert panel and the data source, so alerts and requests from the
        // previous case do not carry over.
        platform::ButtonPanel::resetForTesting();
        freshDataSource();
        signIn();
        auto screen = openBuilder("77");
        ASSERT_EQ(sent.size(), 1u);
        // The "(offline)" marker makes the request fail instead of being answered with text.
        if (c.answer == offline)
            fail(sent[0]);
        else
            answer(sent[0], c.answer);
        EXPECT_EQ(screen->loader->isLoaded(), c.gridShown);
        EXPECT_EQ(screen->gridsShown, c.gridShown ? 1 : 0);
        EXPECT_EQ(alertTexts(), c.alerts);
        if (c.gridShown) {
            EXPECT_EQ(identifiers(screen->loader->iconsList()), sortedIdentifiers());
        }
        // Every load-error alert carries this tag; the next test relies on it to tell the loader's
        // alert apart from others.
        for (auto const& alert : platform::AlertView::visibleAlerts())
            EXPECT_EQ(alert->tag(), BuilderLoader::kLoadErrorAlertTag);
        // An error alert on its own never cancels; only dismissing it does.
        EXPECT_EQ(screen->cancels, 0);
    }
}

TEST_F(BuilderLoaderTest, DismissingTheLoadErrorClosesTheBuilder)
{
    signIn();
    auto screen = openBuilder("77");
    ASSERT_EQ(sent.size(), 1u);
    fail(sent[0]);
    ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
    // Pressing the only button of the load-error alert calls `onCancel` once, and the loader stays
    // unloaded.
    platform::AlertView::visibleAlerts()[0]->pressButtonAtIndex(0);
    EXPECT_EQ(screen->cancels, 1);
    EXPECT_FALSE(screen->loader->isLoaded());

    // Only the load-error alert closes it.
    auto other = std::make_shared<platform::AlertView>("Other", "", screen->loader, "OK");
    other->setTag(2);
    other->show();
    other->pressButtonAtIndex(0);
    EXPECT_EQ(screen->cancels, 1);
}

TEST_F(BuilderLoaderTest, WhileNobodyIsSignedInTheBuilderWaitsForTheSignIn)
{
    // With no one signed in, no data request is sent; a single sign-in ask goes out instead.
    auto screen = openBuilder("77");
    EXPECT_TRUE(sent.empty());
    auto const asks = core_testing::signInAsks();
    ASSERT_EQ(asks.size(), 1u);
    // The caller is held weakly (`lock()`), and it must resolve to this screen.
    EXPECT_EQ(asks[0].caller.lock(), screen);
    EXPECT_FALSE(screen->loader->isLoaded());
    EXPECT_EQ(screen->gridsShown, 0);
}

}
