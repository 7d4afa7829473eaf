// The desktop's Escape key in every kind of place it reaches, pressed as a
// person presses it: through SDL's queue and the window host's own key
// handling, over the real screens. Escape does no more than a tap on a
// control the person sees: it never picks a choice with a lasting effect,
// does nothing while an overlay blocks every touch, ends the editing of a
// field before anything else, and never leaves a form that would drop what
// was typed.

#include "tests/app/TabsFixture.h"

#include "Classes/core/AppSync.h"
#include "Classes/core/Prompts.h"
#include "Classes/core/TransferQueue.h"
#include "Classes/profiles/ProfileEdit.h"
#include "Classes/shell/QVShareController.h"
#include "Classes/shell/QVViewController.h"
#include "Classes/shell/SignUpViewController.h"
#include "Classes/store/CommentsPostViewController.h"
#include "app/WindowHost.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextView.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

using namespace platform;
using testing_support::DesktopWindow;

namespace {

// Declared ahead so that EscapePlace can hold steps that take the fixture by reference, even
// though the fixture is itself parameterised by EscapePlace.
class EscapeKeyPlaces;

// A place Escape reaches: how a person gets there, how many times they press
// Escape, and what they see then.
struct EscapePlace {
    // Shown in failure output through PrintTo and turned into the test's name suffix by placeName,
    // so entries need names that stay distinct once every character other than a letter or digit
    // becomes an underscore.
    std::string name;
    // Runs before any Escape; a failed ASSERT inside it only returns from the lambda, which is why
    // the test body checks HasFatalFailure before pressing the key.
    std::function<void(EscapeKeyPlaces&)> reach;
    // Escapes sent by the test body, each followed by a one-second wait; two where the first only
    // ends a field's editing or puts the keyboard down.
    int presses;
    // Runs after the presses and may press keys or click buttons itself, to show what stays
    // reachable and what the form still holds.
    std::function<void(EscapeKeyPlaces&)> check;
};

// Each entry of kPlaces runs as its own instance, so every place starts from a fresh screen, a
// signed-in account and a reset keyboard.
class EscapeKeyPlaces : public app_testing::TabsFixture, public testing::WithParamInterface<EscapePlace> {
public:
    // The places' steps are the fixture's own.
    using TabsFixture::answer;
    using TabsFixture::countSent;
    using TabsFixture::driver;
    using TabsFixture::fail;
    using TabsFixture::lastSent;
    using TabsFixture::sent;
    using TabsFixture::tabs;

    // Wraps the fixture's window; it is reset in TearDown before TabsFixture's own teardown runs,
    // while the window still exists.
    std::unique_ptr<DesktopWindow> desktop;
    // Used only by installTheme, but stopped in every TearDown.
    testing_support::LoopbackServer server;
    // Mounted at the server's root; installTheme builds and zips the theme here.
    testing_support::TemporaryFolder served;
    // Becomes the bundle path in Settings and holds a link to the system unzip, so unpacking a
    // downloaded theme finds it there.
    testing_support::TemporaryFolder tools;

    void SetUp() override
    {
        setUpScreen(480);
        signInWithoutAvatar();
        // Reset before the desktop window is made, so no keyboard state from an earlier test
        // carries over.
        Keyboard::resetForTesting();
        desktop = std::make_unique<DesktopWindow>(window);
        ASSERT_TRUE(desktop->isOpen());
    }

    void TearDown() override
    {
        // Order: the server stops, the desktop window goes, then the fixture tears down its
        // screens, and the keyboard is reset last.
        server.stop();
        desktop.reset();
        TabsFixture::TearDown();
        Keyboard::resetForTesting();
    }

    void present(std::shared_ptr<ViewController> const& screen)
    {
        // Wrapped in a navigation stack so presentedScreen finds it as the top controller; shown
        // without animation, and the wait plus layoutTree bring frames up to date before anything
        // is clicked.
        tabs->present(NavigationController::withRoot(screen), false);
        TouchDriver::wait(0.5);
        window->layoutTree();
    }
    // Null when the selected tab is not a navigation stack.
    std::shared_ptr<NavigationController> frontStack() const { return std::dynamic_pointer_cast<NavigationController>(tabs->selectedViewController()); }
    std::shared_ptr<ViewController> presentedScreen() const
    {
        // Null when nothing is presented, so checks that expect a form to be gone compare against
        // null.
        auto navigation = std::dynamic_pointer_cast<NavigationController>(tabs->presentedViewController());
        return navigation ? navigation->topViewController() : nullptr;
    }
    // Also null when the top presented screen is of another type.
    template <typename Screen>
    std::shared_ptr<Screen> presentedAs() const { return std::dynamic_pointer_cast<Screen>(presentedScreen()); }

    void typeInto(View const& field, char const* text)
    {
        // The click gives the field the focus as a finger would; the short wait lets that settle
        // before the keys arrive.
        desktop->click(field);
        TouchDriver::wait(0.3);
        desktop->type(text);
    }
    void clickBarButton(ViewController& screen, bool left)
    {
        // The left item or else the right one; the Posting place passes false to reach the button
        // that sends the comment.
        auto const& item = left ? screen.navigationItem().leftBarButtonItem() : screen.navigationItem().rightBarButtonItem();
        ASSERT_TRUE(item && item->view());
        desktop->click(*item->view());
        TouchDriver::wait(0.5);
    }
    void clickPanelButton(std::string const& title)
    {
        // Only the newest open panel is searched, since that is the one a click reaches; the
        // button assertion catches a title it does not carry.
        auto panels = ButtonPanel::openPanels();
        ASSERT_FALSE(panels.empty());
        auto button = panels.back()->buttonView(panels.back()->indexOfButton(title));
        ASSERT_TRUE(button) << title;
        desktop->click(*button);
        TouchDriver::wait(1);
    }

    static std::vector<std::string> panelTitles()
    {
        std::vector<std::string> titles;
        // Hidden panels are left out; an untitled panel is listed by its first button's title in
        // brackets, so an untitled sheet whose first button is "Share" would read "[Share]".
        for (auto const& panel : ButtonPanel::openPanels()) {
            if (panel->isVisible())
                titles.push_back(panel->title().empty() ? "[" + panel->buttonTitleAtIndex(0) + "]" : panel->title());
        }
        return titles;
    }

    // A theme downloaded and unpacked for real, from an archive made with
    // zip and served on loopback, until the queue offers to apply it.
    void installTheme()
    {
        // Makes a Dusk.theme folder with an Info.plist and an icon, then zips it as dusk.zip in
        // the served folder; status 0 means every step of the && chain succeeded.
        ASSERT_EQ(testing_support::runShell("cd '" + served.path().string() + "' && mkdir -p Dusk.theme/IconBundles && echo '<plist/>' > Dusk.theme/Info.plist"
                      + " && echo png > Dusk.theme/IconBundles/icon.png && zip -qr dusk.zip Dusk.theme"),
            0);
        ASSERT_TRUE(server.server().set_mount_point("/", served.path().string()));
        server.start();
        std::filesystem::create_symlink("/usr/bin/unzip", tools / "unzip");
        auto settings = Settings::shared();
        settings.bundlePath = tools.path();
        Settings::install(settings);
        // The themes folder must exist before the download is unpacked into it.
        ASSERT_TRUE(files::createFolder(handsetPath(DataSource::kThemesFolder)));
        ASSERT_TRUE(frontStack());
        // The queue sends user.theme.download; the answer names the theme and points its download
        // at the loopback archive, after which the queue fetches, unpacks and raises an alert,
        // waited for up to a limit of 20.
        TransferQueue::shared().transferThemeWithID("101", "Dusk", "");
        auto request = lastSent("user.theme.download");
        ASSERT_TRUE(request);
        answer(request, writeJson(Json { { "theme", { { "id", "101" }, { "name", "Dusk" }, { "description", "Warm" }, { "category", "Nature" }, { "creator", { { "id", "7" }, { "username", "kim" } } }, { "created", "1330837567" } } }, { "download", server.url("/dusk.zip") } }));
        ASSERT_TRUE(RunLoop::main().runUntil([] { return !AlertView::visibleAlerts().empty(); }, 20));
    }

    std::shared_ptr<CommentsPostViewController> openCommentEditor()
    {
        auto editor = std::make_shared<CommentsPostViewController>();
        // The same theme id that installTheme uses.
        editor->setThemeID("101");
        present(editor);
        return editor;
    }
    std::shared_ptr<ProfileEdit> openProfileEditor()
    {
        auto editor = std::make_shared<ProfileEdit>();
        // The full name given here is the text that the "keeps what was typed" place appends " Jr"
        // to.
        auto user = std::make_shared<User>();
        user->id = "42";
        user->username = "kim";
        user->fullName = "Kim K";
        editor->setUserData(user);
        present(editor);
        return editor;
    }
};

// Lets gtest print a place by its name in failure messages instead of as raw bytes.
void PrintTo(EscapePlace const& place, std::ostream* out) { *out << place.name; }

std::string placeName(testing::TestParamInfo<EscapePlace> const& info)
{
    std::string name;
    // The cast keeps isalnum defined for bytes above 127; "a message closes" becomes
    // "a_message_closes".
    for (char c : info.param.name)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

TEST_P(EscapeKeyPlaces, EscapeDoesNoMoreThanATapOnAVisibleControl)
{
    auto const& place = GetParam();
    place.reach(*this);
    // Stops here when reach failed fatally, so no Escape is pressed on a half-built place.
    ASSERT_FALSE(HasFatalFailure());
    for (int press = 0; press < place.presses; ++press) {
        // Sent through SDL's queue and the window host, not through Window::pressEscape directly.
        desktop->press(SDLK_ESCAPE);
        TouchDriver::wait(1);
    }
    place.check(*this);
}

using F = EscapeKeyPlaces;

std::vector<EscapePlace> const kPlaces {
    // --- Alerts: only a cancel button that just closes is pressed. ---
    { "Theme Installed keeps offering Apply", [](F& f) { f.installTheme(); }, 1,
        [](F& f) {
            // One Escape leaves the alert up, since no cancel button there only closes it; the
            // defaults key staying false shows no button that sets it was pressed, and the Close
            // click then shows a tap still closes it.
            EXPECT_EQ(F::panelTitles(), std::vector<std::string> { "Theme Installed" }) << "\"Don't Show Again\" is no key's to press";
            EXPECT_FALSE(UserDefaults::standard().boolean("ask_winterboard"));
            f.clickPanelButton("Close");
            EXPECT_TRUE(F::panelTitles().empty()) << "a click on Close closes it";
            EXPECT_FALSE(UserDefaults::standard().boolean("ask_winterboard"));
        } },
    { "a transfer's Error keeps its job", [](F& f) {
         TransferQueue::shared().transferThemeWithID("102", "Ember", "");
         // The failed download raises Error; its Cancel would drop the job, so after Escape both
         // the alert and the one queued transfer must remain.
         f.fail(f.lastSent("user.theme.download"));
         TouchDriver::wait(0.5);
         ASSERT_EQ(F::panelTitles(), std::vector<std::string> { "Error" }); }, 1,
        [](F&) {
            EXPECT_EQ(F::panelTitles(), std::vector<std::string> { "Error" }) << "its Cancel drops the theme";
            EXPECT_EQ(TransferQueue::shared().transferList().size(), 1u);
        } },
    { "App Syncing waits for an answer", [](F&) {
         // An account never asked yet.
         DataSource::sharedDataSource().setSyncAppsAsked(false);
         AppSync::shared().initiateSync();
         ASSERT_EQ(F::panelTitles(), std::vector<std::string> { AppSync::kPromptTitle }); }, 1,
        [](F&) { EXPECT_EQ(F::panelTitles(), std::vector<std::string> { AppSync::kPromptTitle }) << "\"Don't Allow\" is an answer kept for good"; } },
    { "a message closes", [](F&) { Prompts::current()->showMessage("Error", "It failed."); }, 1,
        [](F&) { EXPECT_TRUE(F::panelTitles().empty()); } },
    { "sign-up Success closes with the form", [](F& f) {
         auto form = std::make_shared<SignUpViewController>();
         f.present(form);
         // The same text in all five fields makes each confirmation match its original.
         for (auto const& field : { form->userNameTextField(), form->passwordTextField(), form->confirmPasswordTextField(), form->emailTextField(), form->confirmEmailTextField() })
             field->setText("kim@x.org");
         form->signUpButtonAction();
         // A success reply raises Success, whose OK only closes it and also closes the form, so
         // Escape may press it.
         f.answer(f.lastSent("register"), R"({"success":"Welcome aboard!"})");
         ASSERT_EQ(F::panelTitles(), std::vector<std::string> { "Success" }); }, 1,
        [](F& f) {
            EXPECT_TRUE(F::panelTitles().empty());
            EXPECT_EQ(f.tabs->presentedViewController(), nullptr) << "as its OK closes the form";
        } },
    // --- Sheets: Cancel closes them, and nothing else happens. ---
    { "the account sheet closes, signed in still", [](F& f) {
         auto page = std::make_shared<QVViewController>();
         f.frontStack()->pushViewController(page, false);
         TouchDriver::wait(0.5);
         // Cleared so the check sees only requests made after the account sheet opens.
         f.sent.clear();
         page->profileAction();
         TouchDriver::wait(0.5);
         ASSERT_EQ(F::panelTitles().size(), 1u); }, 1,
        [](F& f) {
            EXPECT_TRUE(F::panelTitles().empty());
            EXPECT_TRUE(DataSource::sharedDataSource().isLoggedIn());
            EXPECT_TRUE(f.sent.empty());
        } },
    { "the share sheet closes, nothing copied", [](F& f) {
         // Seeded so that any copy made by the sheet would show as a change.
         Pasteboard::general().setString("before");
         QVShareController::shareController().shareURL("http://127.0.0.1:9/themes/101", f.frontStack()->topViewController());
         TouchDriver::wait(0.5);
         ASSERT_EQ(F::panelTitles(), std::vector<std::string> { "Share" }); }, 1,
        [](F&) {
            EXPECT_TRUE(F::panelTitles().empty());
            EXPECT_EQ(Pasteboard::general().string(), "before");
        } },
    // --- Presented forms, with and without what the person typed. ---
    { "sign-up, nothing typed, closes", [](F& f) { f.present(std::make_shared<SignUpViewController>()); }, 1,
        [](F& f) { EXPECT_EQ(f.tabs->presentedViewController(), nullptr); } },
    { "sign-up keeps what was typed", [](F& f) {
         auto form = std::make_shared<SignUpViewController>();
         f.present(form);
         f.typeInto(*form->userNameTextField(), "kim"); }, 1,
        [](F& f) {
            auto form = f.presentedAs<SignUpViewController>();
            ASSERT_TRUE(form) << "still on the form";
            EXPECT_EQ(form->userNameTextField()->text(), "kim");
            // The first Escape only ended the editing; the second press below must leave the typed
            // form presented.
            EXPECT_FALSE(f.driver->firstResponder()) << "the first Escape ends the editing";
            f.desktop->press(SDLK_ESCAPE);
            TouchDriver::wait(1);
            EXPECT_EQ(f.presentedAs<SignUpViewController>(), form) << "and the next leaves the typed form alone";
        } },
    { "Edit Profile, unchanged, closes", [](F& f) { f.openProfileEditor(); }, 1,
        [](F& f) { EXPECT_EQ(f.tabs->presentedViewController(), nullptr); } },
    { "Edit Profile keeps what was typed", [](F& f) {
         auto editor = f.openProfileEditor();
         ASSERT_TRUE(editor->fullname());
         // Typed at the end of the existing full name; the two presses end the editing, then would
         // reach Cancel, which must not run.
         f.typeInto(*editor->fullname(), " Jr"); }, 2,
        [](F& f) {
            auto editor = f.presentedAs<ProfileEdit>();
            ASSERT_TRUE(editor) << "Cancel would drop it without asking";
            EXPECT_EQ(editor->fullname()->text(), "Kim K Jr");
            EXPECT_FALSE(f.driver->firstResponder());
            // No profile edit request may have been sent.
            EXPECT_FALSE(f.lastSent("my.profile.edit"));
        } },
    { "the comment editor, empty, closes", [](F& f) { f.openCommentEditor(); }, 2,
        [](F& f) { EXPECT_EQ(f.tabs->presentedViewController(), nullptr) << "the first Escape puts the keyboard down, the second closes"; } },
    { "the comment editor keeps its comment", [](F& f) {
         f.openCommentEditor();
         // Typed without a click: the editor's text view already holds the focus once presented.
         f.desktop->type("Lovely colours"); }, 2,
        [](F& f) {
            auto editor = f.presentedAs<CommentsPostViewController>();
            ASSERT_TRUE(editor);
            EXPECT_EQ(editor->textView()->text(), "Lovely colours");
        } },
    // --- Overlays that block every touch. ---
    { "Posting... holds the comment editor", [](F& f) {
         auto editor = f.openCommentEditor();
         f.desktop->type("Lovely colours");
         // The right bar button sends the comment and shows the overlay that blocks every touch.
         f.clickBarButton(*editor, false);
         ASSERT_TRUE(editor->progressOverlay()->isShowing()); }, 2,
        [](F& f) {
            auto editor = f.presentedAs<CommentsPostViewController>();
            ASSERT_TRUE(editor) << "the overlay is hidden only by the answer";
            EXPECT_TRUE(editor->progressOverlay()->isShowing());
            // No other key reaches the text under the overlay either.
            f.desktop->type(" and more");
            // Under the overlay, Backspace, Tab and Return must change nothing and send nothing
            // more.
            for (auto const key : { SDLK_BACKSPACE, SDLK_TAB, SDLK_RETURN })
                f.desktop->press(key);
            EXPECT_EQ(editor->textView()->text(), "Lovely colours");
            EXPECT_EQ(f.countSent("user.theme.comments.post"), 1) << "Return sends nothing again";
            // Failing the post hides the overlay and raises an alert whose OK returns to the
            // editor.
            f.fail(f.lastSent("user.theme.comments.post"));
            TouchDriver::wait(0.5);
            f.clickPanelButton("OK");
            EXPECT_EQ(f.presentedAs<CommentsPostViewController>(), editor);
            EXPECT_EQ(editor->textView()->text(), "Lovely colours") << "a failure gives the text back";
        } },
};

// placeName gives each instance a readable suffix built from its place's name.
INSTANTIATE_TEST_SUITE_P(EveryPlace, EscapeKeyPlaces, testing::ValuesIn(kPlaces), placeName);

}
