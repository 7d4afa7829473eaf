// The real screens in the desktop window, on SDL's dummy video driver, met
// as a person meets them: the mouse clicks, drags and turns the wheel, and
// the keys are typed, each through SDL's queue and the window host's own
// handling. An open alert takes every key; Escape leaves a presented form
// as its Cancel (or Done) does; Tab reaches text boxes too; each field
// starts the on-screen keyboard on its own letters; a paste presses no key; the Transfers
// tab takes a click while it blinks; the comment editor's text fills the
// room the keyboard leaves; the New Theme category picker turns with the
// wheel and follows a drag.

#include "tests/builder/BuilderFixture.h"
#include "tests/builder/save/DesignerSaveFixture.h"
#include "tests/builder/picker/PickerFixture.h"
#include "tests/profiles/ProfilesFixture.h"
#include "tests/store/CommentsFixture.h"
#include "tests/app/TabsFixture.h"

#include "Classes/builder/picker/DesignerPickerView.h"
#include "Classes/builder/DesignerViewController.h"
#include "Classes/profiles/ProfileEdit.h"
#include "Classes/shell/SignInNewViewController.h"
#include "Classes/shell/SignInTextField.h"
#include "Classes/shell/SignUpViewController.h"
#include "Classes/store/BrowseSearchController.h"
#include "app/WindowHost.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardView.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/graphics/Image.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextView.h"
#include "tests/support/WindowEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace platform;
using testing_support::DesktopWindow;

namespace {

std::shared_ptr<View> barButton(ViewController& screen, bool left)
{
    auto const& item = left ? screen.navigationItem().leftBarButtonItem() : screen.navigationItem().rightBarButtonItem();
    return item ? item->view() : nullptr;
}

// --- The comment editor ---

class CommentEditorInAWindow : public store_testing::CommentsFixture {
protected:
    std::shared_ptr<CommentsPostViewController> screen;
    std::unique_ptr<DesktopWindow> desktop;

    void SetUp() override
    {
        CommentsFixture::SetUp();
        openTheme("101");
        showComments(1);
        desktop = std::make_unique<DesktopWindow>(window);
        ASSERT_TRUE(desktop->isOpen());
        // "New comment..." is the list's first row.
        desktop->click(*table().cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
        TouchDriver::wait(0.6);
        screen = editor();
        ASSERT_TRUE(screen);
    }

    void TearDown() override
    {
        screen.reset();
        desktop.reset();
        CommentsFixture::TearDown();
    }

    void clickPost()
    {
        desktop->click(*barButton(*screen, false));
        TouchDriver::wait(Keyboard::kAnimationDuration + 0.1);
    }
    // How far down the window the text reaches.
    double textBottom() const { return screen->textView()->convertRect(screen->textView()->bounds(), nullptr).maxY(); }
};

// While "Posting..." shows the keyboard is down, and the text reaches the
// bottom of the screen instead of leaving an empty band where the keyboard
// stood; back to writing, it ends above the keyboard again.
TEST_F(CommentEditorInAWindow, TheTextFillsTheRoomTheKeyboardLeaves)
{
    double const screenBottom = window->bounds().maxY();
    EXPECT_DOUBLE_EQ(textBottom(), screenBottom - 216) << "typing, the text ends at the keyboard";
    desktop->type("Dusk is here");
    clickPost();
    ASSERT_TRUE(driver->isTextVisible("Posting..."));
    ASSERT_FALSE(Keyboard::shared().isVisible());
    EXPECT_DOUBLE_EQ(textBottom(), screenBottom);

    fail(lastSent("user.theme.comments.post"));
    TouchDriver::wait(0.1);
    desktop->press(SDLK_RETURN);
    TouchDriver::wait(Keyboard::kAnimationDuration + 0.5);
    ASSERT_TRUE(Keyboard::shared().isVisible()) << driver->describeScreen();
    EXPECT_DOUBLE_EQ(textBottom(), screenBottom - 216);
    EXPECT_EQ(screen->textView()->text(), "Dusk is here");
}

// Letters typed while the editor's Error alert is up do not land in the
// comment; Return answers the alert, and typing reaches the comment again.
TEST_F(CommentEditorInAWindow, TheErrorAlertTakesEveryKeyTypedWhileItIsUp)
{
    clickPost();
    auto alerts = TouchDriver::alerts();
    ASSERT_EQ(alerts.size(), 1u) << "a blank comment is refused";
    EXPECT_EQ(alerts[0]->title(), "Error");

    desktop->type("oops");
    desktop->press(SDLK_BACKSPACE);
    desktop->press(SDLK_TAB);
    EXPECT_EQ(screen->textView()->text(), "");
    EXPECT_TRUE(alerts[0]->isVisible());

    desktop->press(SDLK_RETURN);
    TouchDriver::wait(1);
    EXPECT_FALSE(alerts[0]->isVisible()) << "Return pressed its only button";
    EXPECT_TRUE(TouchDriver::alerts().empty());

    clickPost();
    ASSERT_EQ(TouchDriver::alerts().size(), 1u);
    desktop->press(SDLK_ESCAPE);
    TouchDriver::wait(1);
    EXPECT_TRUE(TouchDriver::alerts().empty()) << "Escape pressed its cancel button";
    EXPECT_EQ(editor(), screen) << "and the editor stays";

    desktop->type("Fine now");
    EXPECT_EQ(screen->textView()->text(), "Fine now");
}

// --- The Transfers tab's blink ---

class TabsInAWindow : public app_testing::TabsFixture {
protected:
    std::unique_ptr<DesktopWindow> desktop;

    void SetUp() override
    {
        TabsFixture::SetUp();
        desktop = std::make_unique<DesktopWindow>(window);
        ASSERT_TRUE(desktop->isOpen());
    }

    void TearDown() override
    {
        desktop.reset();
        TabsFixture::TearDown();
    }
};

// The blink after the last transfer changes only how the tab looks: a quick
// click or a held press at any moment of it chooses Transfers.
TEST_F(TabsInAWindow, TheTransfersTabTakesAClickAtAnyMomentOfItsBlink)
{
    struct Case {
        double after;
        double hold;
    };
    Case const cases[] { { 0.05, 0 }, { 0.5, 0 }, { 0.5, 0.4 }, { 1.6, 0 }, { 2.5, 0.2 } };
    for (auto const& test : cases) {
        desktop->click(tabButtonCentre(1));
        TouchDriver::wait(0.5);
        ASSERT_EQ(tabs->selectedIndex(), 1u);
        bar()->flashTransfersIcon();
        TouchDriver::wait(test.after);
        desktop->click(tabButtonCentre(2), test.hold);
        EXPECT_EQ(tabs->selectedIndex(), 2u) << test.after << " s into the blink, held " << test.hold << " s";
        TouchDriver::wait(4);
    }
}

// --- Escape on presented forms ---

class SignUpInAWindow : public TabsInAWindow {
protected:
    std::shared_ptr<SignUpViewController> screen;

    void SetUp() override
    {
        TabsInAWindow::SetUp();
        Keyboard::resetForTesting();
        screen = std::make_shared<SignUpViewController>();
        tabs->present(NavigationController::withRoot(screen), false);
        TouchDriver::wait(0.5);
    }

    void TearDown() override
    {
        screen.reset();
        TabsInAWindow::TearDown();
        Keyboard::resetForTesting();
    }
};

// The on-screen keyboard, clicked key by key with the mouse.
class OnScreenKeys {
public:
    explicit OnScreenKeys(DesktopWindow& desktop)
        : m_desktop(desktop)
    {
    }
    static std::shared_ptr<KeyboardView> view() { return Keyboard::shared().view(); }
    // The keys' values along the bottom row, left to right.
    static std::vector<std::string> bottomRow()
    {
        std::vector<std::string> row;
        auto keys = view()->keys();
        double const bottom = std::ranges::max(keys, {}, [](auto const& key) { return key.frame.y(); }).frame.y();
        std::ranges::sort(keys, {}, [](auto const& key) { return key.frame.x(); });
        for (auto const& key : keys) {
            if (key.frame.y() == bottom)
                row.push_back(key.value);
        }
        return row;
    }
    void click(std::string const& value)
    {
        auto keyboard = view();
        ASSERT_TRUE(keyboard);
        for (auto const& key : keyboard->keys()) {
            if (key.value != value)
                continue;
            Rect const shown = keyboard->convertRect(key.frame, nullptr);
            m_desktop.click({ shown.midX(), shown.midY() });
            return;
        }
        FAIL() << "no key " << value;
    }

private:
    DesktopWindow& m_desktop;
};

// The e-mail fields bring the keyboard with "@" and "." beside the space
// bar, and every field the focus moves to starts on letters: a password
// typed on the digits leaves the next field on letters.
TEST_F(SignUpInAWindow, EachFieldStartsOnLettersAndTheEmailFieldsHaveTheirOwnKeys)
{
    OnScreenKeys keys(*desktop);
    desktop->click(*screen->passwordTextField());
    TouchDriver::wait(0.5);
    ASSERT_TRUE(OnScreenKeys::view());
    EXPECT_EQ(OnScreenKeys::bottomRow(), (std::vector<std::string> { KeyboardView::kNumbers, " ", "\n" }));
    keys.click(KeyboardView::kNumbers);
    keys.click("4");
    keys.click("2");
    EXPECT_EQ(screen->passwordTextField()->text(), "42");
    ASSERT_EQ(OnScreenKeys::view()->layout(), KeyboardView::Layout::Numbers);

    desktop->press(SDLK_TAB);
    TouchDriver::wait(0.3);
    EXPECT_EQ(OnScreenKeys::view()->layout(), KeyboardView::Layout::Letters) << "the confirmation starts on letters";
    keys.click(KeyboardView::kNumbers);
    desktop->press(SDLK_TAB);
    TouchDriver::wait(0.3);
    ASSERT_EQ(driver->firstResponder(), screen->emailTextField());
    EXPECT_EQ(OnScreenKeys::view()->layout(), KeyboardView::Layout::Letters);
    EXPECT_EQ(OnScreenKeys::bottomRow(), (std::vector<std::string> { KeyboardView::kNumbers, " ", "@", ".", "\n" }));
    for (auto const* key : { "k", "@", "x", ".", "o", "r", "g" })
        keys.click(key);
    EXPECT_EQ(screen->emailTextField()->text(), "k@x.org");
    desktop->press(SDLK_TAB);
    TouchDriver::wait(0.3);
    EXPECT_EQ(OnScreenKeys::bottomRow(), (std::vector<std::string> { KeyboardView::kNumbers, " ", "@", ".", "\n" })) << "the confirmation's too";
}

// Pasted text presses no key: a line break in it does not move on or send
// from a one-line field, where it becomes a space, and a text box keeps it.
TEST_F(TabsInAWindow, APastedLineBreakPressesNoReturn)
{
    struct Case {
        char const* place;
        std::function<std::shared_ptr<View>()> open;
        char const* pasted;
        char const* field;
    };
    std::shared_ptr<SignInNewViewController> signIn;
    std::shared_ptr<CommentsPostViewController> editor;
    Case const cases[] {
        { "sign-in's user name", [&]() -> std::shared_ptr<View> {
             signIn = std::make_shared<SignInNewViewController>();
             tabs->present(signIn, false);
             TouchDriver::wait(1);
             return signIn->usernameField(); }, "kim\nsecret", "kim secret" },
        { "Search", [&]() -> std::shared_ptr<View> {
             auto page = std::make_shared<BrowseSearchController>();
             std::dynamic_pointer_cast<NavigationController>(tabs->selectedViewController())->pushViewController(page, false);
             TouchDriver::wait(1);
             return page->sBar()->searchFieldView(); }, "dark\r\nthemes\n", "dark themes " },
        { "a comment", [&]() -> std::shared_ptr<View> {
             editor = std::make_shared<CommentsPostViewController>();
             editor->setThemeID("101");
             tabs->present(NavigationController::withRoot(editor), false);
             TouchDriver::wait(1);
             return editor->textView(); }, "Line one\r\nLine two", "Line one\nLine two" },
    };
    signInWithoutAvatar();
    for (auto const& test : cases) {
        auto field = test.open();
        ASSERT_TRUE(field) << test.place;
        desktop->click(*field);
        TouchDriver::wait(0.3);
        ASSERT_EQ(driver->firstResponder(), field) << test.place;
        sent.clear();
        Pasteboard::general().setString(test.pasted);
        desktop->press(SDLK_v, KMOD_CTRL);
        TouchDriver::wait(0.5);
        auto const input = std::dynamic_pointer_cast<TextField>(field);
        auto const box = std::dynamic_pointer_cast<TextView>(field);
        EXPECT_EQ(input ? input->text() : box->text(), test.field) << test.place;
        EXPECT_EQ(driver->firstResponder(), field) << test.place << ": the focus stays";
        EXPECT_TRUE(sent.empty()) << test.place << ": nothing was sent";
        if (tabs->presentedViewController()) {
            tabs->dismiss(false);
            TouchDriver::wait(1);
        }
    }
    EXPECT_EQ(signIn->passwordField()->text(), "");
}

// Tab walks the form's fields in reading order, one section to the next.
TEST_F(SignUpInAWindow, TabWalksEveryFieldInOrder)
{
    std::vector<std::shared_ptr<TextField>> const fields { screen->userNameTextField(), screen->passwordTextField(),
        screen->confirmPasswordTextField(), screen->emailTextField(), screen->confirmEmailTextField() };
    desktop->click(*fields[0]);
    for (std::size_t step = 1; step < fields.size(); ++step) {
        desktop->press(SDLK_TAB);
        TouchDriver::wait(0.3);
        auto const focused = std::ranges::find(fields, driver->firstResponder());
        EXPECT_EQ(focused - fields.begin(), std::ptrdiff_t(step)) << "after " << step << " presses of Tab";
    }
}

class ProfileEditorInAWindow : public profiles_testing::ProfilesFixture {
protected:
    std::shared_ptr<ProfileEdit> editor;
    std::unique_ptr<DesktopWindow> desktop;

    void SetUp() override
    {
        ProfilesFixture::SetUp();
        desktop = std::make_unique<DesktopWindow>(window);
        ASSERT_TRUE(desktop->isOpen());
        page = std::make_shared<ProfileViewerController>();
        navigator->stack()->pushViewController(page, false);
        TouchDriver::wait(0.1);
        showProfile(profiles_testing::userRecord({ { "id", "42" }, { "username", "kim" }, { "fullname", "Kim K" }, { "bio", "Dark themes." } }));
        desktop->click(*page->barButton());
        TouchDriver::wait(1);
        auto navigation = std::dynamic_pointer_cast<NavigationController>(presented());
        ASSERT_TRUE(navigation);
        editor = std::dynamic_pointer_cast<ProfileEdit>(navigation->topViewController());
        ASSERT_TRUE(editor);
        window->layoutTree();
        sent.clear();
    }

    void TearDown() override
    {
        editor.reset();
        desktop.reset();
        ProfilesFixture::TearDown();
    }
};

// Tab reaches About Me, the editor's text box, and typing goes there.
TEST_F(ProfileEditorInAWindow, TabReachesAboutMe)
{
    desktop->click(*editor->fullname());
    ASSERT_EQ(driver->firstResponder(), editor->fullname());
    bool reached = false;
    for (int step = 0; step < 8 && !reached; ++step) {
        desktop->press(SDLK_TAB);
        TouchDriver::wait(0.3);
        reached = driver->firstResponder() == editor->aboutMe();
    }
    ASSERT_TRUE(reached);
    desktop->type(" And light.");
    EXPECT_EQ(editor->aboutMe()->text(), "Dark themes. And light.");
}

// --- The builder and its image picker ---

class BuilderInAWindow : public app_testing::TabsFixture {
protected:
    std::shared_ptr<DesignerViewController> builder;
    std::unique_ptr<DesktopWindow> desktop;

    void SetUp() override
    {
        setUpScreen(480);
        signInWithoutAvatar();
        builder_testing::HandsetBundles::application(builder_testing::HandsetBundles::storeBundle("Alpha"), "com.example.Alpha", "Alpha");
        builder = std::make_shared<DesignerViewController>();
        tabs->present(NavigationController::withRoot(builder), false);
        TouchDriver::wait(0.5);
        builder->collectionView()->layoutIfNeeded();
        desktop = std::make_unique<DesktopWindow>(window);
        ASSERT_TRUE(desktop->isOpen());
    }

    void TearDown() override
    {
        builder.reset();
        desktop.reset();
        HttpClient::resetSharedForTesting();
        TabsFixture::TearDown();
    }

    static void settle() { TouchDriver::wait(DesignerViewController::kPickerPresentedDelay + 0.1); }
    void openPicker()
    {
        builder->collectionView()->layoutIfNeeded();
        auto cell = builder->collectionView()->cellForItemAtIndexPath(IndexPath::forItem(0, 0));
        ASSERT_TRUE(cell);
        desktop->click(*cell);
        settle();
        ASSERT_TRUE(builder->pickerController());
    }
    bool builderShown() const { return tabs->presentedViewController() != nullptr; }
};

// Escape leaves the image picker as its Done does, then the builder as its
// Cancel does: at once while nothing was edited, and after asking once it
// has edits, where Escape also answers the question with its Cancel.
TEST_F(BuilderInAWindow, EscapeLeavesThePickerThenTheBuilderAskingFirstWhenItHasEdits)
{
    openPicker();
    desktop->press(SDLK_ESCAPE);
    settle();
    EXPECT_FALSE(builder->pickerController()) << "the picker's Done";
    EXPECT_TRUE(builderShown());

    // A preset chosen: the builder has an edit.
    openPicker();
    auto request = lastSent("builder.presets");
    ASSERT_TRUE(request);
    answer(request, picker_testing::listAnswer("1", picker_testing::items(1, 3)));
    auto& pickerGrid = *builder->pickerController()->collectionView();
    pickerGrid.layoutIfNeeded();
    desktop->click(*pickerGrid.cellForItemAtIndexPath(IndexPath::forItem(0, 0)));
    TouchDriver::wait(DesignerPickerView::kChoiceDelay);
    settle();
    ASSERT_FALSE(builder->pickerController());
    ASSERT_FALSE(builder->themeEdits().isEmpty());

    desktop->press(SDLK_ESCAPE);
    auto sheets = TouchDriver::sheets();
    ASSERT_EQ(sheets.size(), 1u) << "Escape asks first, as Cancel does";
    EXPECT_EQ(sheets[0]->tag(), DesignerViewController::kDiscardSheetTag);
    desktop->press(SDLK_ESCAPE);
    TouchDriver::wait(1);
    EXPECT_TRUE(TouchDriver::sheets().empty());
    EXPECT_TRUE(builderShown()) << "the sheet's Cancel keeps the builder";

    desktop->press(SDLK_ESCAPE);
    ASSERT_TRUE(TouchDriver::pressAlertButton("Discard Changes"));
    TouchDriver::wait(1);
    EXPECT_FALSE(builderShown());
}

// --- The New Theme form ---

class NewThemeInAWindow : public builder_testing::DesignerSaveFixture {
protected:
    std::unique_ptr<DesktopWindow> desktop;

    void SetUp() override
    {
        DesignerSaveFixture::SetUp();
        desktop = std::make_unique<DesktopWindow>(window);
        ASSERT_TRUE(desktop->isOpen());
    }

    void TearDown() override
    {
        desktop.reset();
        DesignerSaveFixture::TearDown();
    }

    std::shared_ptr<PickerView> picker()
    {
        auto pickers = driver->viewsOfClass<PickerView>();
        return pickers.empty() ? nullptr : pickers.back();
    }
    void openCategories()
    {
        form->infoTableView()->scrollToRowAtIndexPath(IndexPath::forRow(DesignerSaveViewController::CategoryRow, 0),
            TableViewScrollPosition::None, false);
        desktop->click(*row(DesignerSaveViewController::CategoryRow));
        TouchDriver::wait(DesignerSaveViewController::kSlideDuration + 0.4);
        ASSERT_TRUE(picker());
    }
};

// Tab goes from the title to the description, a text box, and round again.
TEST_F(NewThemeInAWindow, TabReachesTheDescription)
{
    desktop->click(titleField());
    desktop->type("Dusk");
    desktop->press(SDLK_TAB);
    TouchDriver::wait(0.3);
    EXPECT_EQ(driver->firstResponder().get(), static_cast<View*>(&descriptionText()));
    desktop->type("Warm and low.");
    EXPECT_EQ(descriptionText().text(), "Warm and low.");
    EXPECT_EQ(titleField().text(), "Dusk");
    desktop->press(SDLK_TAB);
    TouchDriver::wait(0.3);
    EXPECT_EQ(driver->firstResponder().get(), static_cast<View*>(&titleField()));
}

// The category wheel turns a row a notch with the mouse wheel, towards the
// user bringing later rows up as any list scrolls down; a drag moves its
// rows with the pointer.
TEST_F(NewThemeInAWindow, TheCategoryPickerTurnsWithTheWheelAndFollowsADrag)
{
    openCategories();
    auto const& names = DesignerSaveViewController::categoryList();
    ASSERT_EQ(categoryShown(), names[0]);
    Rect const wheelArea = picker()->convertRect(picker()->bounds(), nullptr);
    Point const middle { wheelArea.midX(), wheelArea.midY() };

    desktop->wheel(middle, -1);
    desktop->wheel(middle, -1);
    TouchDriver::wait(0.3);
    EXPECT_EQ(categoryShown(), names[2]) << "two notches towards the user";
    desktop->wheel(middle, 1);
    TouchDriver::wait(0.3);
    EXPECT_EQ(categoryShown(), names[1]) << "one back";

    // Rows dragged up two rows' height bring the row two below to the middle.
    double const rows = 2 * PickerView::kRowHeight;
    desktop->mouse().drag({ middle.x, middle.y + rows / 2 }, { middle.x, middle.y - rows / 2 }, 4);
    TouchDriver::wait(0.3);
    EXPECT_EQ(categoryShown(), names[3]);
    desktop->mouse().drag({ middle.x, middle.y - rows / 4 }, { middle.x, middle.y + rows / 4 }, 4);
    TouchDriver::wait(0.3);
    EXPECT_EQ(categoryShown(), names[2]) << "dragged down a row";

    // A quick click below the middle still brings the next row up.
    desktop->click({ middle.x, middle.y + PickerView::kRowHeight });
    TouchDriver::wait(0.3);
    EXPECT_EQ(categoryShown(), names[3]);
}

}

namespace {

// The darkest dip, in summed red, green and blue, of a pixel row below the
// rows either side of it, down the middle of `area` (window points) in the
// window drawn at `scale`: a seam where two pictures fail to meet.
int deepestSeam(Window& window, Rect const& area, double scale)
{
    auto const picture = Renderer::render(window, scale);
    if (!picture)
        return -1;
    auto brightness = [&](int y) {
        int sum = 0;
        int const left = int(area.x() * scale) + 4, right = int(area.maxX() * scale) - 4;
        for (int x = left; x < right; ++x) {
            auto const pixel = picture->pixelAt(x, y);
            sum += pixel.red + pixel.green + pixel.blue;
        }
        return sum / std::max(1, right - left);
    };
    int deepest = 0;
    int const top = int(area.y() * scale) + 1, bottom = std::min(int(area.maxY() * scale), picture->pixelHeight() - 2);
    for (int y = top; y <= bottom; ++y)
        deepest = std::max(deepest, std::min(brightness(y - 1), brightness(y + 1)) - brightness(y));
    return deepest;
}

}

// Drawn at a fraction of pixels a point, the wells of Full Name and
// Location show no dark seam where the parts of their stretched picture
// meet, as at two pixels a point.
TEST_F(ProfileEditorInAWindow, NoSeamRunsUnderTheFieldsAtAnyScale)
{
    window->layoutTree();
    for (auto const& field : { editor->fullname(), editor->location() }) {
        ASSERT_TRUE(field);
        // The lower half of the field's well, right of its short text and
        // above its bottom edge: where the well's stretched middle meets
        // its bottom.
        Rect const shown = field->convertRect(field->bounds(), nullptr);
        Rect const below { shown.x() + shown.width() * 0.6, shown.midY(), shown.width() * 0.4 - 8, shown.height() / 2 - 2 };
        for (double scale : { 2.0, 1.35, 1.5, 1.2, 1.0 })
            EXPECT_LT(deepestSeam(*window, below, scale), 25) << "at " << scale << " pixels a point, under " << field->text();
    }
}
