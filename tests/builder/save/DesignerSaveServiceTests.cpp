// The New Theme form and the edited theme's save against the real local
// theme service.
#include "Classes/builder/save/DesignerSaveViewController.h"
#include "Classes/core/ServiceDocuments.h"
#include "Classes/core/DataSource.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/FixedTextMeasurer.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ButtonPanel.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "tests/shell/ScreenFixture.h"
#include "tests/support/ThemeServiceProcess.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>

using namespace platform;

namespace {

// Hears the answers the form's neighbours ask for.
struct Listener : platform::ViewController, DataSourceDelegate {
    // Unset until the first sign-in answer arrives; tests wait for it to hold a value.
    std::optional<bool> signedIn;
    std::optional<ThemeLists> myThemes;
    std::optional<Json> themeData;
    std::vector<std::string> saves;
    void didGetLoginResponse(bool success, std::optional<std::string> const&) override { signedIn = success; }
    void didGetMyThemes(ThemeLists const& lists) override { myThemes = lists; }
    void didGetThemeJSON(PublishedTheme const& theme) override { themeData = theme.data; }
    void didSaveThemeWithID(std::string const& id) override { saves.push_back(id); }
    // Failures go into the same list as saved ids, so a test compares one sequence of outcomes.
    void didFailSavingTheme() override { saves.push_back("failed"); }
};

// Each test starts a real service process, points the handset's settings at it and signs in as the
// demo user before it builds the window.
class SaveFormAgainstService : public ::testing::Test {
protected:
    testing_support::HandsetFixture handset;
    core_testing::ConnectedPrompts prompts;
    // Members are destroyed in reverse order, so the service process goes down before prompts and
    // handset.
    testing_support::ThemeServiceProcess service;
    std::shared_ptr<Window> window;
    std::shared_ptr<shell_testing::RecordingNavigator> navigator;
    std::shared_ptr<TabBarController> tabs;
    std::unique_ptr<TouchDriver> driver;
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();

    void SetUp() override
    {
        std::string error;
        // A fatal assertion in SetUp stops the test before its body runs.
        ASSERT_TRUE(service.start(&error)) << error;
        ASSERT_TRUE(service.installAppSettings(handset.root(), &error)) << error;
        shell_testing::installScreen(480);
        TextMeasurer::replaceForTesting(std::make_shared<FixedTextMeasurer>(0.5));
        // Both shared objects are reset, so state left by an earlier test does not carry over.
        ButtonPanel::resetForTesting();
        DataSource::resetForTesting();
        source().setDelegate(listener);
        // The call returning true does not mean signed in; the answer arrives through the
        // listener, and the test waits for it.
        ASSERT_TRUE(source().loginWithUsername("demo", "themes"));
        ASSERT_TRUE(waitFor([&] { return listener->signedIn.has_value(); }));
        ASSERT_TRUE(*listener->signedIn);

        window = std::make_shared<Window>(Screen::bounds());
        navigator = std::make_shared<shell_testing::RecordingNavigator>(window);
        // Made current before the tabs are taken from it and put in the window.
        Navigator::setCurrent(navigator);
        tabs = navigator->tabs();
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        driver = std::make_unique<TouchDriver>(window);
    }

    void TearDown() override
    {
        // Only the driver and the current navigator are released here; the rest go with the
        // fixture.
        driver.reset();
        Navigator::setCurrent({});
    }

    static DataSource& source() { return DataSource::sharedDataSource(); }

    // The New Theme form for `document`, over the tabs in a navigation
    // stack of its own, as the builder pushes it.
    std::shared_ptr<DesignerSaveViewController> openForm(std::shared_ptr<ThemeEditsDocument> const& document)
    {
        auto navigation = std::make_shared<NavigationController>();
        // An empty screen under the form, as in the builder, gives Back somewhere to pop to.
        navigation->pushViewController(std::make_shared<ViewController>(), false);
        tabs->present(navigation, false);
        auto form = std::make_shared<DesignerSaveViewController>();
        form->setThemeData(document);
        navigation->pushViewController(form, false);
        TouchDriver::wait(0.1);
        form->view()->layoutIfNeeded();
        form->infoTableView()->layoutIfNeeded();
        return form;
    }
    // Types the title and description and picks the fourth category.
    void fillIn(DesignerSaveViewController& form, std::string const& title, std::string const& description)
    {
        auto entries = form.cellAtRow(DesignerSaveViewController::TitleRow);
        driver->tap(*entries->titleTextField());
        driver->type(title);
        driver->tap(*entries->descriptionTextView());
        driver->type(description);
        // Touching the category row opens the picker; after its slide, row 3 of component 0 is
        // chosen directly, the fourth category.
        driver->tap(*form.cellAtRow(DesignerSaveViewController::CategoryRow));
        TouchDriver::wait(0.5);
        form.didSelectRow(*form.pickerView(), 3, 0);
    }

    Json control(std::string const& path, Json const& body)
    {
        // A new client per call posts a JSON body to a control path on the same service.
        httplib::Client client(service.host(), service.port());
        auto result = client.Post(path.c_str(), writeJson(body), "application/json");
        // Empty Json when there is no response or the body does not parse, so callers checking
        // is_object fail.
        return result ? parseJson(result->body).value_or(Json()) : Json();
    }

    // Lets the service answer while the handset's clock moves on.
    static bool waitFor(std::function<bool()> const& done, double realSeconds = 15)
    {
        // The deadline is in real time because the service runs in another process; the handset's
        // clock moves separately.
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // Each pass runs the main loop for 0.02 s so network answers are handled, then moves
            // the handset clock 0.05 s; the condition never ends the run early.
            RunLoop::main().runUntil([] { return false; }, 0.02);
            TouchDriver::wait(0.05);
        }
        return true;
    }

    std::vector<Theme> createdThemes()
    {
        // Reset before asking, so an earlier answer is not taken for this one.
        listener->myThemes.reset();
        source().getMyThemes(listener, "1", "20", 1);
        EXPECT_TRUE(waitFor([&] { return listener->myThemes.has_value(); }));
        // Empty when no answer came, after the failed expectation is recorded.
        return listener->myThemes ? listener->myThemes->created.items : std::vector<Theme> {};
    }
    static std::optional<std::string> idOfTheme(std::vector<Theme> const& themes, std::string const& name)
    {
        for (auto const& theme : themes) {
            if (theme.name == name)
                return theme.id;
        }
        return std::nullopt;
    }
    Json themeData(std::string const& id)
    {
        listener->themeData.reset();
        source().getThemeJSON(listener, id);
        EXPECT_TRUE(waitFor([&] { return listener->themeData.has_value(); }));
        // An empty object when no answer came, so lookups in it yield null.
        return listener->themeData.value_or(Json::object());
    }
};

TEST_F(SaveFormAgainstService, ANewThemeFromTheFormIsCreatedAndThenTakesItsChanges)
{
    auto document = std::make_shared<ThemeEditsDocument>();
    document->setPickedImage(service.address() + "/catalogue/wallpapers/1.png", ThemeEditsDocument::HomeScreenWallpaper, nullptr);
    // The text made for 0.25 is what the service later returns as "0.250000".
    document->setIconOption(ThemeEditsDocument::IconTransparency, ThemeEditsDocument::transparencyText(0.25f));
    auto form = openForm(document);
    fillIn(*form, "Form Made", "Saved through the form");
    // The switch starts on, so this tap saves the theme as not public.
    driver->tap(*form->cellAtRow(DesignerSaveViewController::PublicRow)->publicSwitch());
    driver->tap(*form->saveBarButton());

    // On success the form's navigation is dismissed from the tabs; on timeout the message gives
    // the alert count.
    ASSERT_TRUE(waitFor([&] { return !tabs->presentedViewController(); })) << TouchDriver::alerts().size() << " alerts";
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_TRUE(TouchDriver::alerts().empty());

    auto const id = idOfTheme(createdThemes(), "Form Made");
    ASSERT_TRUE(id);
    auto data = themeData(*id);
    EXPECT_EQ(data["homescreen"]["icon-transparency"], "0.250000");

    // Saving the changes to it from the builder merges them into the theme.
    ThemeEditsDocument changes;
    // The published data becomes the base, so only the changed transparency is new.
    changes.setPublishedData(data);
    changes.setIconOption(ThemeEditsDocument::IconTransparency, ThemeEditsDocument::transparencyText(0.8f));
    auto cancel = std::make_shared<Button>();
    // A progress with just a cancel button and no overlay.
    DesignerSaveProgress progress { { cancel }, nullptr };
    ASSERT_TRUE(progress.saveEditedTheme(changes, *id, listener));
    ASSERT_TRUE(waitFor([&] { return !listener->saves.empty(); }));
    EXPECT_EQ(listener->saves, std::vector<std::string> { *id });
    data = themeData(*id);
    EXPECT_EQ(data["homescreen"]["icon-transparency"], "0.800000");
    // The background set by the first save survives the edit.
    EXPECT_EQ(data["homescreen"]["background"], service.address() + "/catalogue/wallpapers/1.png");
    // Still one theme of that name: the edit made no new one.
    auto const themes = createdThemes();
    EXPECT_EQ(std::count_if(themes.begin(), themes.end(), [](Theme const& theme) { return theme.name == "Form Made"; }), 1);
}

TEST_F(SaveFormAgainstService, AFormWhoseSaveFailsStaysOpenWithWhatWasTypedUntilTheServiceTakesIt)
{
    auto document = std::make_shared<ThemeEditsDocument>();
    document->setPickedImage(service.address() + "/catalogue/wallpapers/2.png", ThemeEditsDocument::HomeScreenWallpaper, nullptr);
    auto form = openForm(document);
    auto navigation = form->navigationController();
    fillIn(*form, "Kept Typing", "Still here after a failed save");
    auto entries = form->cellAtRow(DesignerSaveViewController::TitleRow);

    // Faults that store nothing: the save may be tried again as it stands.
    struct Fault {
        char const* name;
        Json body;
    } const faults[] = {
        { "the connection dropped", { { "count", 1 }, { "mode", "close" } } },
        { "status 500", { { "count", 1 }, { "mode", "500" } } },
        { "JSON that is no object", { { "count", 1 }, { "mode", "list" } } },
    };
    // Each fault is posted to the service's /test/fail control before one save attempt; the form
    // stays open through all of them.
    for (auto const& fault : faults) {
        SCOPED_TRACE(fault.name);
        // Waits until no request is unanswered before the fault is armed.
        ASSERT_TRUE(waitFor([] { return !HttpClient::shared().hasUnansweredRequests(); }));
        // The control answers with an object when it takes the fault.
        ASSERT_TRUE(control("/test/fail", fault.body).is_object());
        driver->tap(*form->saveBarButton());
        ASSERT_TRUE(waitFor([] { return !TouchDriver::alerts().empty(); }));
        // Exactly one alert, not one per retry.
        EXPECT_EQ(TouchDriver::alerts().size(), 1u);
        TouchDriver::pressAlertButton("OK");
        TouchDriver::wait(0.5);
        EXPECT_EQ(tabs->presentedViewController(), navigation) << "the form is still up";
        EXPECT_EQ(navigation->topViewController(), form);
        EXPECT_EQ(entries->titleTextField()->text(), "Kept Typing");
        // The failed save leaves the document's picked background as it was.
        EXPECT_EQ(document->themePropertyAtKeyPath("homescreen.background"), service.address() + "/catalogue/wallpapers/2.png");
        EXPECT_FALSE(idOfTheme(createdThemes(), "Kept Typing")) << "nothing was stored";
    }

    // No fault is armed now, so this save goes through and the form is dismissed.
    driver->tap(*form->saveBarButton());
    ASSERT_TRUE(waitFor([&] { return !tabs->presentedViewController(); })) << TouchDriver::alerts().size() << " alerts";
    EXPECT_TRUE(idOfTheme(createdThemes(), "Kept Typing"));
}

}
