/*
 * Exercises the New Theme form on the recorded-request fixture: how it opens, how it checks
 * entries before saving, how the category picker and the keyboard share the bottom of the screen,
 * the length rule for both texts, what a save sends, and how the form behaves on success, failure
 * and sign-out. No service answers; tests answer or fail the recorded requests with answer and
 * fail, and move the touch driver's clock so slides, alerts and the delayed close run. A second
 * fixture covers DesignerSaveProgress saving an already published theme from the builder's own
 * buttons and overlay.
 */
#include "DesignerSaveFixture.h"

#include "Classes/builder/save/DesignerSaveProgress.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/PickerView.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace builder_testing;

namespace {

using Form = DesignerSaveViewController;

// Gives the single alert as "title: message"; any other count becomes, for example, "(0 alerts)",
// so a mismatch shows in the failure output.
std::string alertShown()
{
    auto alerts = TouchDriver::alerts();
    if (alerts.size() != 1)
        return "(" + std::to_string(alerts.size()) + " alerts)";
    return alerts[0]->title() + ": " + alerts[0]->message();
}

class DesignerSaveForm : public DesignerSaveFixture { };

TEST_F(DesignerSaveForm, OpensWithAnEmptyTitleThePlaceholderChooseAndPublicOn)
{
    EXPECT_EQ(form->title(), "New Theme");
    EXPECT_TRUE(driver->isTextVisible("Back"));
    EXPECT_TRUE(driver->isTextVisible("Save"));
    ASSERT_EQ(form->infoTableView()->numberOfRowsInSection(0), 3);
    struct Case {
        int row;
        double height;
    };
    // The first row holds both the title and the description, so it is 180 tall; the category and
    // public rows are 64.
    for (auto const& c : { Case { 0, 180 }, Case { 1, 64 }, Case { 2, 64 } }) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(form->infoTableView()->rectForRowAtIndexPath(IndexPath::forRow(c.row, 0)).height(), c.height);
        ASSERT_TRUE(row(c.row));
        EXPECT_EQ(row(c.row)->reuseIdentifier(), "Cell");
        // Each cell's type equals its row index.
        EXPECT_EQ(row(c.row)->cellType(), c.row);
        // Each row shows only its own entries.
        EXPECT_EQ(row(c.row)->titleTextField()->isHidden(), c.row != 0);
        EXPECT_EQ(row(c.row)->descriptionTextView()->isHidden(), c.row != 0);
        EXPECT_EQ(row(c.row)->publicSwitch()->isHidden(), c.row != 2);
    }
    EXPECT_EQ(titleField().text(), "");
    EXPECT_EQ(titleField().placeholder(), "Title");
    EXPECT_EQ(descriptionText().text(), "Description of your theme...");
    EXPECT_EQ(categoryShown(), "Choose");
    EXPECT_TRUE(publicSwitch().isOn());
    // No category is held until the picker has been opened.
    EXPECT_FALSE(form->category());
    EXPECT_TRUE(formIsUsable());
    // The overlay's text is set up front, while it is still hidden.
    EXPECT_EQ(form->progressHUD()->labelText(), "Saving...");
}

TEST_F(DesignerSaveForm, OnlyTheFirstMissingEntryIsReportedAndNothingIsSent)
{
    struct Case {
        char const* name;
        char const* title;
        char const* description; // null: the placeholder untouched
        bool emptiedAgain;
        bool chooseCategory;
        char const* message;
    };
    // All cases run in order on the same form, so whatever one case leaves carries into the next;
    // the title and description are set anew each time.
    Case const cases[] = {
        // No category can be chosen yet: once chosen, it stays.
        { "nothing given", "", nullptr, false, false, Form::kTitleMessage },
        { "no category", "Dusk", "Calm", false, false, Form::kCategoryMessage },
        { "a title of spaces passes", "   ", "Calm", false, false, Form::kCategoryMessage },
        { "no title, the rest given", "", "Calm", false, true, Form::kTitleMessage },
        { "placeholder untouched", "Dusk", nullptr, false, true, Form::kDescriptionMessage },
        { "description emptied again", "Dusk", nullptr, true, true, Form::kDescriptionMessage },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        titleField().setText(c.title);
        // Null puts the placeholder text back, which the form treats as no description.
        descriptionText().setText(c.description ? c.description : DesignerSaveTableViewCell::kDescriptionPlaceholder);
        if (c.emptiedAgain) {
            // Touching the placeholder empties it; resigning with nothing typed brings it back.
            touch(descriptionText());
            EXPECT_EQ(descriptionText().text(), "");
            descriptionText().resignFirstResponder();
            EXPECT_EQ(descriptionText().text(), "Description of your theme...");
        }
        // The category is chosen only on the first case that needs it.
        if (c.chooseCategory && !form->category())
            tapCategoryRow();
        pressSave();
        // Each press shows one alert; a missing title is reported before anything else, and a
        // title of only spaces counts as given.
        EXPECT_EQ(alertShown(), std::string("Error: ") + c.message);
        EXPECT_FALSE(lastSent("builder.save"));
        // A failed check writes no meta into the document.
        EXPECT_FALSE(document->edits().contains("meta"));
        EXPECT_FALSE(form->progressHUD()->isShowing());
        TouchDriver::pressAlertButton("OK");
    }
}

TEST_F(DesignerSaveForm, OpeningThePickerChoosesAbstractAndReopeningShowsTheChosenRow)
{
    tapCategoryRow();
    ASSERT_TRUE(form->pickerView());
    // Opening the picker chooses its first row, Abstract, straight away.
    EXPECT_EQ(form->category(), "Abstract");
    EXPECT_EQ(categoryShown(), "Abstract");
    EXPECT_TRUE(row(Form::CategoryRow)->cellView()->selected());
    Rect const area = form->view()->bounds();
    // The picker is 216 tall on the bottom edge, and the table shrinks by the same 216.
    EXPECT_EQ(form->pickerView()->frame(), (Rect { 0, area.height() - 216, area.width(), 216 }));
    EXPECT_EQ(tableHeight(), area.height() - 216);
    EXPECT_EQ(form->pickerView()->numberOfRowsInComponent(0), 13);
    EXPECT_EQ(form->pickerView()->titleForRow(7), "Movies & TV");
    EXPECT_EQ(form->pickerView()->titleForRow(12), "Uncategorized");

    // Calls the delegate directly, as if the wheel stopped on row 10.
    form->didSelectRow(*form->pickerView(), 10, 0);
    EXPECT_EQ(categoryShown(), "Science & Technology");

    // A second tap on the row closes the picker.
    tapCategoryRow();
    EXPECT_FALSE(form->pickerView());
    EXPECT_EQ(tableHeight(), area.height());
    EXPECT_FALSE(row(Form::CategoryRow)->cellView()->selected());

    tapCategoryRow();
    ASSERT_TRUE(form->pickerView());
    // Reopening restores row 10 rather than going back to Abstract.
    EXPECT_EQ(form->pickerView()->selectedRowInComponent(0), 10);
    EXPECT_EQ(form->category(), "Science & Technology");
}

TEST_F(DesignerSaveForm, TheKeyboardAndThePickerNeverShowTogether)
{
    Rect const area = form->view()->bounds();
    touch(descriptionText());
    EXPECT_TRUE(Keyboard::shared().isVisible());
    TouchDriver::wait(0.3);
    // The keyboard shrinks the table by the same 216 as the picker.
    EXPECT_EQ(tableHeight(), area.height() - 216);

    tapCategoryRow();
    // Opening the picker resigns the keyboard; the untouched description gets its placeholder
    // back.
    EXPECT_EQ(driver->firstResponder(), nullptr);
    ASSERT_TRUE(form->pickerView());
    EXPECT_EQ(descriptionText().text(), "Description of your theme...");

    // The category row sits at the top now; scroll back to the title.
    form->infoTableView()->setContentOffset({ 0, 0 }, false);
    TouchDriver::wait(0.05);
    touch(titleField());
    TouchDriver::wait(0.3);
    // Touching a text entry closes the picker, and the table stays short for the keyboard.
    EXPECT_FALSE(form->pickerView());
    EXPECT_EQ(driver->firstResponder().get(), &titleField());
    EXPECT_EQ(tableHeight(), area.height() - 216);
}

TEST_F(DesignerSaveForm, ReturnInTheTitleMovesOnToTheDescription)
{
    typeInto(titleField(), "Dusk");
    driver->pressReturn();
    EXPECT_EQ(driver->firstResponder().get(), &descriptionText());
    // Focus moves to the description, and its placeholder is cleared on focus.
    EXPECT_EQ(descriptionText().text(), "");
}

TEST_F(DesignerSaveForm, BothTextsKeepToTheLengthRuleAndNeverCutInsideACharacter)
{
    std::string const emoji = "\xF0\x9F\x98\x80"; // two units on the handset
    struct Case {
        char const* name;
        std::string before;
        std::string after;
    };
    // Units are counted as on the handset: up to 100 units a key is taken, while at 101 the text
    // is cut to 99 and the key dropped. 98 letters plus the two-unit emoji plus "b" make 101, and
    // a cut at 99 would split the emoji, so it goes; 97 letters plus the emoji end at 99, so the
    // emoji stays.
    Case const cases[] = {
        { "99 takes one more", std::string(99, 'a'), std::string(99, 'a') + "x" },
        { "100 takes one more", std::string(100, 'a'), std::string(100, 'a') + "x" },
        { "101 is cut to 99 and the key dropped", std::string(101, 'a'), std::string(99, 'a') },
        { "an emoji across the cut goes whole", std::string(98, 'a') + emoji + "b", std::string(98, 'a') },
        { "an emoji before the cut stays whole", std::string(97, 'a') + emoji + "bb", std::string(97, 'a') + emoji },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        titleField().setText(c.before);
        typeInto(titleField(), "x");
        EXPECT_EQ(titleField().text(), c.after);

        descriptionText().setText(c.before);
        touch(descriptionText());
        // The description is touched and then given text by insertText, the path a key takes into
        // a text view.
        descriptionText().insertText("x");
        EXPECT_EQ(descriptionText().text(), c.after);
    }
}

TEST_F(DesignerSaveForm, SavingSendsTheDocumentWithItsMetaAndThePublicChoice)
{
    struct Case {
        bool publicOn;
        char const* sent;
    };
    // The public choice is sent as "1" when the switch is on and "2" when it is off.
    for (auto const& c : { Case { true, "1" }, Case { false, "2" } }) {
        SCOPED_TRACE(c.sent);
        // Cleared so lastSent finds only this round's requests.
        sent.clear();
        // Filled in only on the first round; the failed save below keeps the entries for the
        // second.
        if (!form->category())
            fillIn("  Dusk ", "Dark\nand calm");
        if (publicSwitch().isOn() != c.publicOn)
            touch(publicSwitch());
        int const looks = countSent("my.themes");
        pressSave();
        // After a save whose answer never came, the user's created themes
        // are looked through first; the theme is not there, so it is sent.
        if (countSent("my.themes") > looks)
            answer(lastSent("my.themes"), R"({"created":{"themes":[],"page":"1","more":"0"}})");
        // The title and description go out untrimmed, spaces and newline included, beside the one
        // picked wallpaper.
        EXPECT_EQ(sentThemeData(), (Json { { "homescreen", { { "background", "http://i/wall.png" } } }, { "meta", { { "title", "  Dusk " }, { "description", "Dark\nand calm" }, { "category", "Abstract" }, { "public", c.sent } } } }));
        // The form waits for the answer behind its overlay.
        EXPECT_TRUE(form->progressHUD()->isShowing());
        EXPECT_FALSE(form->backBarButton()->isEnabled());
        EXPECT_FALSE(form->saveBarButton()->isEnabled());
        EXPECT_FALSE(form->infoTableView()->isUserInteractionEnabled());
        EXPECT_EQ(driver->firstResponder(), nullptr);
        // Failing the save ends the round with an alert, and pressing OK gives the form back for
        // the next round.
        fail(lastSent("builder.save"));
        TouchDriver::pressAlertButton("OK");
        TouchDriver::wait(0.5);
    }
}

TEST_F(DesignerSaveForm, SavingWithThePickerUpClosesIt)
{
    fillIn();
    ASSERT_TRUE(form->pickerView());
    pressSave();
    EXPECT_FALSE(form->pickerView());
    EXPECT_TRUE(lastSent("builder.save"));
}

TEST_F(DesignerSaveForm, ASavedThemeClosesTheBuilderOntoMyThemesAfterAMoment)
{
    int created = 0;
    auto token = std::make_shared<int>(0);
    NotificationCenter::shared().addObserver(token, Form::kCreatedThemeNotification, [&](Notification const&) { ++created; });
    // The builder was opened from the second tab.
    navigator->tabs()->setSelectedIndex(1);

    fillIn();
    pressSave();
    answer(lastSent("builder.save"), R"({"success":"777"})");
    // At 1.4 s nothing has happened yet; by 1.6 s the notification is posted and tab 0 is
    // selected, and by 2.2 s the form is dismissed.
    TouchDriver::wait(1.4);
    EXPECT_EQ(created, 0);
    EXPECT_TRUE(form->progressHUD()->isShowing());
    EXPECT_EQ(presented(), navigation);

    TouchDriver::wait(0.2);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(navigator->tabs()->selectedIndex(), 0u);
    TouchDriver::wait(0.6);
    EXPECT_EQ(presented(), nullptr);
    EXPECT_TRUE(TouchDriver::alerts().empty());
}

TEST_F(DesignerSaveForm, AFailedSaveGivesTheFormBackWithItsEntriesAndKeepsTheMeta)
{
    struct Case {
        char const* name;
        char const* body; // null: no connection
        char const* message;
    };
    // All cases fail the same filled-in form in turn; an error_code answer still leaves the user
    // signed in.
    Case const cases[] = {
        { "an error answer", R"({"error":"Titles must be unique."})", "Titles must be unique." },
        { "an ended session does not sign out here", R"({"error":"Expired","error_code":"102"})", "Expired" },
        { "no connection", nullptr, DataSource::kConnectionFailedMessage },
    };
    fillIn();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        pressSave();
        auto request = lastSent("builder.save");
        ASSERT_TRUE(request);
        if (c.body)
            answer(request, c.body);
        else
            fail(request);
        EXPECT_EQ(alertShown(), std::string("Error: ") + c.message);
        TouchDriver::pressAlertButton("OK");
        TouchDriver::wait(0.5);
        EXPECT_TRUE(formIsUsable());
        EXPECT_EQ(titleField().text(), "Dusk");
        EXPECT_EQ(categoryShown(), "Abstract");
        EXPECT_EQ(document->edits()["meta"]["title"], "Dusk");
        EXPECT_TRUE(source().isLoggedIn());
        // Cleared so the next round's lastSent finds the new request.
        sent.clear();
    }
    // Back leaves the document as the failed save left it.
    touch(*form->backBarButton());
    TouchDriver::wait(0.5);
    EXPECT_EQ(navigation->topViewController(), builder);
    EXPECT_EQ(document->edits()["meta"]["category"], "Abstract");
}

TEST_F(DesignerSaveForm, ASaveWhileSignedOutLeavesTheFormUsableAndIsNotResent)
{
    fillIn();
    source().signOut();
    // Cleared after the sign-out, so any save sent after it would show.
    sent.clear();
    pressSave();
    EXPECT_FALSE(lastSent("builder.save"));
    TouchDriver::wait(0.5);
    EXPECT_TRUE(formIsUsable());

    // Signing in again sends nothing by itself.
    signInWithoutAvatar();
    // Two seconds of clock pass with no retry of the save.
    TouchDriver::wait(2);
    EXPECT_FALSE(lastSent("builder.save"));
}

TEST_F(DesignerSaveForm, BackPopsTheFormAndLeavesTheDocumentAlone)
{
    typeInto(titleField(), "Dusk");
    touch(*form->backBarButton());
    TouchDriver::wait(0.5);
    EXPECT_EQ(navigation->topViewController(), builder);
    // Back writes no meta and sends nothing.
    EXPECT_FALSE(document->edits().contains("meta"));
    EXPECT_FALSE(lastSent("builder.save"));
}

// The builder's own Save for a theme the user published before.
class EditedThemeSave : public DesignerSaveFixture {
protected:
    // Records each save outcome as text, in the order heard.
    struct BuilderScreen : platform::ViewController, DataSourceDelegate {
        std::vector<std::string> heard;
        void didSaveThemeWithID(std::string const& id) override { heard.push_back("saved " + id); }
        void didFailSavingTheme() override { heard.push_back("failed"); }
    };
    std::shared_ptr<BuilderScreen> screen = std::make_shared<BuilderScreen>();
    std::shared_ptr<platform::Button> cancel = std::make_shared<platform::Button>();
    std::shared_ptr<platform::Button> save = std::make_shared<platform::Button>();
    // The overlay is sized to the screen and added to the window in SetUp.
    std::shared_ptr<ProgressOverlay> overlay = DesignerSaveProgress::makeOverlay(Screen::bounds());
    // During a save the progress disables the listed buttons and shows the overlay.
    DesignerSaveProgress progress { { cancel, save }, overlay };

    void SetUp() override
    {
        DesignerSaveFixture::SetUp();
        window->addSubview(overlay);
        // The published base has an old background and a transparency; the edits are the wallpaper
        // picked in the base SetUp and a docked label colour.
        document->setPublishedData(Json { { "homescreen", { { "background", "http://i/old.png" }, { "icon-transparency", "0.500000" } } } });
        document->setIconOption(ThemeEditsDocument::DockedLabelColor, "#FF0000");
    }
    bool builderIsUsable() { return cancel->isEnabled() && save->isEnabled() && !overlay->isShowing(); }
};

TEST_F(EditedThemeSave, SendsOnlyTheChangesAndTheEditedThemeWithoutAnyNotification)
{
    int created = 0;
    auto token = std::make_shared<int>(0);
    NotificationCenter::shared().addObserver(token, Form::kCreatedThemeNotification, [&](Notification const&) { ++created; });
    document->setMeta(Json { { "title", "left by an earlier try" } });

    EXPECT_TRUE(progress.saveEditedTheme(*document, "55", screen));
    // Only the changed keys are sent, without the unchanged transparency; meta holds just the
    // edited id, and the earlier title is dropped.
    EXPECT_EQ(sentThemeData(), (Json { { "homescreen", { { "background", "http://i/wall.png" }, { "label-style", { { "docked", { { "color", "#FF0000" } } } } } } }, { "meta", { { "editing", "55" } } } }));
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(overlay->isShowing());

    answer(lastSent("builder.save"), R"({"success":"55"})");
    TouchDriver::wait(2);
    // The builder hears the id once, and no created-theme notification is posted for an edit.
    EXPECT_EQ(screen->heard, std::vector<std::string> { "saved 55" });
    EXPECT_EQ(created, 0);
}

TEST_F(EditedThemeSave, AFailureOrAMissingSessionGivesTheBuilderBack)
{
    EXPECT_TRUE(progress.saveEditedTheme(*document, "55", screen));
    fail(lastSent("builder.save"));
    TouchDriver::pressAlertButton("OK");
    // The failure is heard after the alert's OK; end then gives the buttons back.
    ASSERT_EQ(screen->heard, std::vector<std::string> { "failed" });
    progress.end();
    TouchDriver::wait(0.5);
    EXPECT_TRUE(builderIsUsable());

    source().signOut();
    sent.clear();
    // Signed out, the save returns false, sends nothing and leaves the builder usable.
    EXPECT_FALSE(progress.saveEditedTheme(*document, "55", screen));
    EXPECT_FALSE(lastSent("builder.save"));
    TouchDriver::wait(0.5);
    EXPECT_TRUE(builderIsUsable());
}

}

// Typed words read as text, not in the placeholder's darker grey, and the
// grey comes back with the placeholder.
TEST_F(DesignerSaveForm, TypedDescriptionTextIsNotThePlaceholdersGrey)
{
    // Read while the placeholder is still showing.
    Color const placeholderGrey = descriptionText().textColor();
    touch(descriptionText());
    ASSERT_TRUE(descriptionText().isFirstResponder());
    driver->type("Built on the way home");
    EXPECT_NE(descriptionText().textColor(), placeholderGrey);
    EXPECT_EQ(descriptionText().textColor(), titleField().textColor()) << "as the title is typed";
    // Emptying the text and resigning brings back both the placeholder and its grey.
    descriptionText().setText("");
    descriptionText().resignFirstResponder();
    EXPECT_EQ(descriptionText().text(), "Description of your theme...");
    EXPECT_EQ(descriptionText().textColor(), placeholderGrey);
}

// The chosen category stays readable on the pressed row's blue.
TEST_F(DesignerSaveForm, ThePressedCategoryRowShowsItsCategoryInWhite)
{
    auto categoryRow = row(DesignerSaveViewController::CategoryRow);
    ASSERT_TRUE(categoryRow);
    auto& label = *categoryRow->categoryLabel();
    Color const resting = label.textColor();
    // Highlighting the row highlights its label, whose highlighted colour is white.
    categoryRow->setHighlighted(true);
    EXPECT_TRUE(label.isHighlighted());
    EXPECT_EQ(label.highlightedTextColor(), Color::whiteColor());
    categoryRow->setHighlighted(false);
    EXPECT_FALSE(label.isHighlighted());
    // Unhighlighting returns the label to its resting colour.
    EXPECT_EQ(label.textColor(), resting);
}
