/*
 * Tests text entry. It covers UTF-16 range arithmetic on UTF-8 strings, field edits a delegate can
 * refuse, and secure entry. It also covers the shared on-screen keyboard's show and hide
 * notifications and key layouts, focus kept per window, caret drawing and blinking, text view
 * sizing and link detection, and search bar behaviour and styling. The fixture puts one TextField
 * in a visible window with a FieldLog delegate and records the field's text after each
 * EditingChanged action in edits. Tests type through TouchDriver or call KeyInput methods
 * directly, and advance ui.clock() or TouchDriver::wait so animations and blinking move on.
 */
#include "UiFixture.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/ImageCanvas.h"
#include "platform/ui/Button.h"
#include "platform/ui/Caret.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchBarButtonAppearance.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <any>
#include <cstdlib>
#include <functional>

using namespace platform;

namespace {

class FieldLog final : public TextFieldDelegate {
public:
    std::vector<std::string> events;
    std::vector<TextRange> ranges;
    // Largest text, in UTF-16 units, that shouldChangeCharactersInRange accepts.
    std::size_t limit { 100 };
    // The answer textFieldShouldReturn gives after logging "return".
    bool returns { true };

    void textFieldDidBeginEditing(TextField&) override { events.push_back("began"); }
    void textFieldDidEndEditing(TextField&) override { events.push_back("ended"); }
    // The length after the edit is the current length minus the replaced units plus the
    // replacement's units. For example, "ab" (2) plus an emoji taking 2 units gives 4, which a
    // limit of 3 refuses.
    bool shouldChangeCharactersInRange(TextField& field, TextRange range, std::string const& replacement) override
    {
        ranges.push_back(range);
        std::size_t after = TextRange::utf16Length(field.text()) - range.length + TextRange::utf16Length(replacement);
        return after <= limit;
    }
    bool textFieldShouldReturn(TextField&) override
    {
        events.push_back("return");
        return returns;
    }
};

class TextInputTest : public ::testing::Test {
protected:
    testing_support::UiFixture ui;
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<TextField> field = std::make_shared<TextField>(Rect { 20, 50, 280, 31 });
    std::shared_ptr<FieldLog> log = std::make_shared<FieldLog>();
    TouchDriver driver { window };
    std::vector<std::string> edits;

    TextInputTest()
    {
        window->makeKeyAndVisible();
        window->addSubview(field);
        field->setDelegate(log);
        // Keeps the field's whole text after each accepted change; a refused edit adds nothing.
        field->addTarget({}, EditingChanged, [this](Control& sender) { edits.push_back(static_cast<TextField&>(sender).text()); });
    }
};

}

TEST(TextRangeTest, CountsAndCutsInUtf16Units)
{
    struct Case {
        std::string text;
        std::size_t units;
        TextRange last;
    };
    // last is {start, length} in UTF-16 units. An emoji above U+FFFF takes two units, so "a" plus
    // the emoji is 3 units and its last character is {1, 2}.
    std::vector<Case> cases {
        { "", 0, { 0, 0 } },
        { "abc", 3, { 2, 1 } },
        { "é", 1, { 0, 1 } },
        { "a\U0001F600", 3, { 1, 2 } },
        { "\U0001F600\U0001F600", 4, { 2, 2 } },
    };
    for (auto const& test : cases) {
        EXPECT_EQ(TextRange::utf16Length(test.text), test.units) << test.text;
        EXPECT_EQ(TextRange::lastCharacter(test.text), test.last) << test.text;
    }
    // {1, 2} covers the whole emoji. {2, 0} would fall between its two units, so the insertion
    // lands after it. {1, 50} runs past the end and is cut there.
    EXPECT_EQ(TextRange::replacing("a\U0001F600b", { 1, 2 }, "x"), "axb");
    EXPECT_EQ(TextRange::replacing("a\U0001F600b", { 2, 0 }, "x"), "a\U0001F600xb") << "never inside the emoji";
    EXPECT_EQ(TextRange::replacing("ab", { 1, 50 }, ""), "a");
}

TEST(TextRangeTest, TheLongestFittingStartLeavesACharacterOutWholeRatherThanSplitIt)
{
    struct Case {
        std::string text;
        std::size_t units;
        std::string kept;
    } const cases[] = {
        { "abc", 2, "ab" },
        { "abc", 5, "abc" },
        { "a\U0001F600b", 2, "a" },
        { "a\U0001F600b", 3, "a\U0001F600" },
        { "\u00e9\u00e9", 1, "\u00e9" },
        { "", 3, "" },
    };
    // fittingByteOffset gives the byte length of the longest start that fits in the given units.
    // With 2 units, "a" plus the emoji keeps only "a", because the emoji would need units 1 and 2.
    // With 3 units it keeps both. The empty text gives 0.
    for (auto const& test : cases)
        EXPECT_EQ(std::string(test.text, 0, TextRange::fittingByteOffset(test.text, test.units)), test.kept) << test.text << " " << test.units;
}

TEST_F(TextInputTest, EditsReportUtf16RangesAroundAnEmoji)
{
    driver.tap(*field);
    driver.type("a\U0001F600b");
    EXPECT_EQ(field->text(), "a\U0001F600b");
    driver.deleteBackward();
    driver.deleteBackward();
    EXPECT_EQ(field->text(), "a");
    // The typed text arrives as one insertion at the end; the two deletions
    // take the "b" (one unit) and then the whole emoji (two).
    EXPECT_EQ(log->ranges, (std::vector<TextRange> { { 0, 0 }, { 3, 1 }, { 1, 2 } }));
    // One entry per accepted change: the insertion, then each deletion.
    EXPECT_EQ(edits, (std::vector<std::string> { "a\U0001F600b", "a\U0001F600", "a" }));
}

TEST_F(TextInputTest, TheDelegateCanRefuseAnEditByItsUtf16Length)
{
    // Three units: "ab" fits, the emoji would make four, and "c" makes three.
    log->limit = 3;
    driver.tap(*field);
    driver.type("ab");
    driver.type("\U0001F600");
    EXPECT_EQ(field->text(), "ab") << "the emoji would make four units";
    driver.type("c");
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(edits.size(), 2u) << "a refused edit sends no action";
}

TEST_F(TextInputTest, SecureEntryShowsOneBulletPerCharacter)
{
    field->setSecureTextEntry(true);
    field->setText("pass");
    // One masking character per character of "pass", and the real text is never shown.
    EXPECT_EQ(driver.visibleTexts(), (std::vector<std::string> { "\u25CF\u25CF\u25CF\u25CF" }));
    field->setText("");
    field->setPlaceholder("Password");
    EXPECT_TRUE(driver.isTextVisible("Password"));
}

TEST_F(TextInputTest, TheKeyboardRisesAndFallsWithNotificationsCarryingItsFrame)
{
    std::vector<std::pair<std::string, KeyboardInfo>> heard;
    // An owned object used as the observers' identity.
    auto listener = std::make_shared<int>(0);
    for (auto name : { Keyboard::kWillShowNotification, Keyboard::kDidShowNotification, Keyboard::kWillHideNotification, Keyboard::kDidHideNotification }) {
        NotificationCenter::shared().addObserver(listener, name, [&heard](Notification const& note) {
            heard.push_back({ note.name, std::any_cast<KeyboardInfo>(note.object) });
        });
    }
    auto other = std::make_shared<TextField>(Rect { 20, 100, 280, 31 });
    window->addSubview(other);
    // A 216-point keyboard on a 480-point-high screen. Shown, it starts at 264; hidden, it sits
    // just below the bottom.
    Rect shown { 0, 480 - 216, 320, 216 };
    Rect hidden { 0, 480, 320, 216 };

    // Focusing the field posts will-show at once, moving from hidden to shown. did-show comes only
    // after the animation time.
    driver.tap(*field);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(Keyboard::shared().isVisible());
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, Keyboard::kWillShowNotification);
    EXPECT_EQ(heard[0].second.frameBegin, hidden);
    EXPECT_EQ(heard[0].second.frameEnd, shown);
    TouchDriver::wait(Keyboard::kAnimationDuration);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].first, Keyboard::kDidShowNotification);

    // Moving focus between fields posts nothing new. The first field's delegate hears "began" then
    // "ended".
    driver.tap(*other);
    TouchDriver::wait(1);
    EXPECT_TRUE(other->isFirstResponder());
    EXPECT_EQ(heard.size(), 2u) << "moving between fields keeps the keyboard up";
    EXPECT_EQ(log->events, (std::vector<std::string> { "began", "ended" }));

    // will-hide is counted after a zero wait, and did-hide after a full animation.
    other->resignFirstResponder();
    TouchDriver::wait(0);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[2].first, Keyboard::kWillHideNotification);
    EXPECT_EQ(heard[2].second.frameEnd, hidden);
    TouchDriver::wait(Keyboard::kAnimationDuration);
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[3].first, Keyboard::kDidHideNotification);
    EXPECT_FALSE(Keyboard::shared().isVisible());
}

// A person with only a mouse types on the keyboard's keys: an e-mail
// address and a password with capitals and digits.
TEST_F(TextInputTest, TheKeysTypeCapitalsDigitsAndMarksThroughShiftAndTheOtherLayouts)
{
    driver.tap(*field);
    TouchDriver::wait(Keyboard::kAnimationDuration);
    auto keyboard = Keyboard::shared().view();
    ASSERT_NE(keyboard, nullptr);
    // Taps the key that shows `label` where the keyboard stands now.
    auto press = [&](std::string const& label) {
        for (auto const& key : keyboard->keys()) {
            if (key.label == label) {
                Point const centre { key.frame.midX(), key.frame.midY() };
                return driver.tap(keyboard->convertPoint(centre, nullptr));
            }
        }
        ADD_FAILURE() << "no key " << label;
        return false;
    };
    auto pressAll = [&](std::vector<std::string> const& labels) {
        for (auto const& label : labels)
            press(label);
    };
    std::string const shift = "\u21E7";

    // ".?123" switches to digits and marks, where "@" is typed. The layout stays Numbers until
    // "ABC" is pressed.
    pressAll({ "m", "e", ".?123", "@" });
    EXPECT_EQ(keyboard->layout(), KeyboardView::Layout::Numbers) << "the digits stay until ABC";
    pressAll({ "ABC", "h", "a", "i", "l", ".?123", ".", "ABC", "o", "r", "g" });
    EXPECT_EQ(field->text(), "me@hail.org");

    field->setText("");
    // One shift capitalises only the next letter.
    pressAll({ shift, "S" });
    EXPECT_FALSE(keyboard->isShifted()) << "shift is for one letter";
    // "#+=" and "123" switch among the non-letter layouts. Two shifts in a row cancel each other,
    // so "x" is lower case before "del" removes it.
    pressAll({ "n", "o", "w", ".?123", "9", "#+=", "#", "123", "1", "ABC", shift, shift, "x", "del", "y" });
    EXPECT_EQ(field->text(), "Snow9#1y") << "a second shift took the first back";

    // A space after digits goes back to the letters; each new edit starts
    // on lower-case letters.
    pressAll({ ".?123", "2", "space" });
    EXPECT_EQ(keyboard->layout(), KeyboardView::Layout::Letters);
    EXPECT_EQ(field->text(), "Snow9#1y2 ");
    press(".?123");
    press("#+=");
    field->resignFirstResponder();
    TouchDriver::wait(Keyboard::kAnimationDuration);
    driver.tap(*field);
    TouchDriver::wait(Keyboard::kAnimationDuration);
    EXPECT_EQ(keyboard->layout(), KeyboardView::Layout::Letters);
    EXPECT_FALSE(keyboard->isShifted());
}

// The focus belongs to a window: a field focused in another window leaves
// this one's field editing, and each window's keys reach its own field.
TEST_F(TextInputTest, EachWindowKeepsItsOwnFocusAndItsKeysReachIt)
{
    auto other = std::make_shared<Window>();
    auto otherField = std::make_shared<TextField>(Rect { 20, 50, 280, 31 });
    other->addSubview(otherField);
    // Focus is kept per window. The second field taking focus in its own window leaves the first
    // field editing, and the first field's delegate hears only "began".
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(otherField->becomeFirstResponder());
    EXPECT_EQ(window->firstResponder(), field);
    EXPECT_EQ(other->firstResponder(), otherField);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(log->events, (std::vector<std::string> { "began" }));

    // Window::type goes to that window's own first responder.
    window->type("mine");
    other->type("theirs");
    EXPECT_EQ(field->text(), "mine");
    EXPECT_EQ(otherField->text(), "theirs");

    // The keyboard went over to the other window: this one's field letting
    // go leaves it up there.
    EXPECT_TRUE(field->resignFirstResponder());
    EXPECT_TRUE(Keyboard::shared().isVisible());
    EXPECT_TRUE(otherField->resignFirstResponder());
    EXPECT_FALSE(Keyboard::shared().isVisible());
}

TEST_F(TextInputTest, TakingTheEditedFieldOffTheScreenPutsTheKeyboardAway)
{
    auto panel = std::make_shared<View>(Rect { 0, 200, 320, 100 });
    auto inner = std::make_shared<TextField>(Rect { 10, 10, 280, 31 });
    panel->addSubview(inner);
    window->addSubview(panel);
    driver.tap(*inner);
    ASSERT_TRUE(inner->isFirstResponder());
    // Removing the panel that holds the edited field ends its editing and hides the keyboard.
    panel->removeFromSuperview();
    EXPECT_FALSE(inner->isFirstResponder());
    EXPECT_FALSE(inner->isEditing());
    EXPECT_FALSE(Keyboard::shared().isVisible());
}

// A screen covered by the next one, pushed or presented, takes its keyboard
// down with it: the keyboard would stand over the new screen and its keys
// reach a field nobody sees.
TEST_F(TextInputTest, AScreenCoveredByAnotherPutsItsKeyboardAway)
{
    // Runs the same checks for a push and for a presentation.
    for (bool presents : { false, true }) {
        SCOPED_TRACE(presents ? "presented" : "pushed");
        auto first = std::make_shared<ViewController>();
        auto navigation = NavigationController::withRoot(first);
        window->setRootViewController(navigation);
        auto field = std::make_shared<TextField>(Rect { 10, 100, 280, 31 });
        first->view()->addSubview(field);
        driver.tap(*field);
        ASSERT_TRUE(Keyboard::shared().isVisible());

        auto next = std::make_shared<ViewController>();
        if (presents)
            navigation->present(next, true);
        else
            navigation->pushViewController(next, true);
        // 0.1 s into the transition, the keyboard is already hidden, the field has lost focus, and
        // typed text reaches nothing.
        TouchDriver::wait(0.1);
        EXPECT_FALSE(Keyboard::shared().isVisible()) << "already on the way";
        EXPECT_FALSE(field->isFirstResponder());
        driver.type("x");
        EXPECT_EQ(field->text(), "");
        TouchDriver::wait(1);
        // Clears the root so the next run starts with a fresh navigation stack.
        window->setRootViewController(nullptr);
    }
}

TEST_F(TextInputTest, ReturnAsksTheDelegateWhichMovesTheFocus)
{
    auto next = std::make_shared<TextField>(Rect { 20, 100, 280, 31 });
    window->addSubview(next);
    struct Chain final : TextFieldDelegate {
        // weak_ptr, so the delegate does not keep the next field alive.
        std::weak_ptr<TextField> next;
        bool textFieldShouldReturn(TextField&) override
        {
            if (auto field = next.lock())
                field->becomeFirstResponder();
            return true;
        }
    };
    auto chain = std::make_shared<Chain>();
    chain->next = next;
    field->setDelegate(chain);
    field->setReturnKeyType(ReturnKeyType::Next);
    driver.tap(*field);
    EXPECT_EQ(Keyboard::shared().returnKeyTitle(), "Next");
    // The trailing newline acts as Return. It is not inserted, and the delegate's answer moves
    // focus to the next field.
    driver.type("ann\n");
    EXPECT_EQ(field->text(), "ann");
    EXPECT_TRUE(next->isFirstResponder());
}

TEST_F(TextInputTest, TextViewsFitTheirTextAndFindLinks)
{
    // Fixed metrics: 17-point text is 8.5 points a character and 20.4 high.
    auto view = std::make_shared<TextView>(Rect { 0, 0, 100, 50 });
    view->setText("one two three four");
    Size fitting = view->sizeThatFits({ 100, 0 });
    EXPECT_EQ(fitting.width, 100);
    // "one two three four" at 84 usable points (9 characters a line) wraps into "one two",
    // "three", "four". That gives three 20.4-point lines plus 8 points of padding above and below.
    EXPECT_NEAR(fitting.height, 3 * 20.4 + 2 * 8, 0.01);
    EXPECT_NEAR(view->contentSize().height, fitting.height, 0.01);

    view->setEditable(false);
    view->setDetectsLinks(true);
    view->setText("See www.example.com/x. Or http://a.test/b");
    // Links are found with and without a scheme, and the sentence's trailing period is left out.
    EXPECT_EQ(view->links(), (std::vector<std::string> { "www.example.com/x", "http://a.test/b" }));
}

namespace {

// Renders the window at scale 1 and compares only the red and blue channels to the caret colour,
// each within 8 of its 0 to 255 value.
bool showsCaretAt(Window& window, Point point)
{
    auto const shot = Renderer::render(window, 1);
    auto const pixel = shot->pixelAt(int(point.x), int(point.y));
    auto const expected = Caret::color();
    return std::abs(int(pixel.red) - int(expected.red * 255)) < 8 && std::abs(int(pixel.blue) - int(expected.blue * 255)) < 8;
}

}

TEST_F(TextInputTest, OneLineAndSeveralLineTextsShowABlinkingCaretWhereTypingGoes)
{
    // Fixed metrics: 17-point text is 8.5 points a character and 20.4 high.
    auto view = std::make_shared<TextView>(Rect { 20, 100, 200, 120 });
    window->addSubview(view);
    struct Case {
        std::string name;
        KeyInput* input;
        std::function<bool()> begin;
        std::function<Caret const&()> caret;
        // Where the caret stands once "ab" was typed, in the window.
        Point afterTyping;
    };
    // Field: x 20, plus two 8.5-point characters, plus 2 points of inset; y 65 is the field's
    // middle, 50 + 31 / 2 truncated. Text view: its origin plus padding plus the two characters
    // plus 1; y is 10 points below the top padding.
    std::vector<Case> cases {
        { "one-line field", field.get(), [&] { return field->becomeFirstResponder(); }, [&]() -> Caret const& { return field->caret(); },
            { 20 + 2 * 8.5 + 2, 65 } },
        { "text view", view.get(), [&] { return view->becomeFirstResponder(); }, [&]() -> Caret const& { return view->caret(); },
            { 20 + TextView::kPadding + 2 * 8.5 + 1, 100 + TextView::kPadding + 10 } },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_FALSE(test.caret().isShown()) << "no caret before editing";
        ASSERT_TRUE(test.begin());
        test.input->insertText("ab");
        EXPECT_TRUE(test.caret().isShown());
        EXPECT_TRUE(showsCaretAt(*window, test.afterTyping));

        // One blink period turns the caret off and the next turns it on again.
        ui.clock().advance(Caret::kBlinkSeconds);
        EXPECT_FALSE(test.caret().isShown()) << "blinked off";
        EXPECT_FALSE(showsCaretAt(*window, test.afterTyping));
        ui.clock().advance(Caret::kBlinkSeconds);
        EXPECT_TRUE(test.caret().isShown()) << "and on again";

        // A key shows it at once and starts the blink over.
        ui.clock().advance(Caret::kBlinkSeconds);
        ASSERT_FALSE(test.caret().isShown());
        // A key shows the caret at once and restarts the period, so 0.8 of a period later it is
        // still shown.
        test.input->insertText("c");
        EXPECT_TRUE(test.caret().isShown());
        ui.clock().advance(Caret::kBlinkSeconds * 0.8);
        EXPECT_TRUE(test.caret().isShown());
        // Removes the "c" again, leaving "ab".
        test.input->deleteBackward();

        // Ending editing hides the caret, and further blink periods do not bring it back.
        window->endEditing(true);
        EXPECT_FALSE(test.caret().isShown()) << "no caret once editing ended";
        ui.clock().advance(Caret::kBlinkSeconds * 3);
        EXPECT_FALSE(test.caret().isShown());
        EXPECT_FALSE(showsCaretAt(*window, test.afterTyping));
    }
}

TEST_F(TextInputTest, ATextViewsCaretFollowsItsLastLine)
{
    // 100 points wide: 84 for the text inside the padding, 9 characters of
    // 8.5 points a line.
    auto view = std::make_shared<TextView>(Rect { 0, 0, 100, 200 });
    window->addSubview(view);
    ASSERT_TRUE(view->becomeFirstResponder());
    struct Case {
        std::string text;
        Point origin;
    };
    double const line = 20.4;
    double const pad = TextView::kPadding;
    std::vector<Case> cases {
        { "", { pad, pad } },
        { "abc", { pad + 3 * 8.5, pad } },
        { "abc\n", { pad, pad + line } },
        { "one\ntwo", { pad + 3 * 8.5, pad + line } },
        { "one two three", { pad + 5 * 8.5, pad + line } },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.text);
        view->setText(test.text);
        EXPECT_NEAR(view->caretOrigin().x, test.origin.x, 0.01);
        EXPECT_NEAR(view->caretOrigin().y, test.origin.y, 0.01);
    }
}

TEST_F(TextInputTest, AShotsCaretStaysShown)
{
    // A process-wide switch, turned back on at the end so later tests blink again.
    Caret::setBlinks(false);
    ASSERT_TRUE(field->becomeFirstResponder());
    ui.clock().advance(Caret::kBlinkSeconds * 5);
    EXPECT_TRUE(field->caret().isShown());
    // The field's left edge (20) plus 2, on its middle line.
    EXPECT_TRUE(showsCaretAt(*window, { 22, 65 }));
    Caret::setBlinks(true);
}

TEST_F(TextInputTest, ASearchBarReportsTypingSearchAndCancel)
{
    struct SearchLog final : SearchBarDelegate {
        std::vector<std::string> events;
        void searchBarTextDidBeginEditing(SearchBar&) override { events.push_back("began"); }
        void textDidChange(SearchBar&, std::string const& text) override { events.push_back("text " + text); }
        void searchBarSearchButtonClicked(SearchBar& bar) override
        {
            events.push_back("search");
            bar.resignFirstResponder();
        }
        void searchBarCancelButtonClicked(SearchBar&) override { events.push_back("cancel"); }
    };
    auto bar = std::make_shared<SearchBar>(Rect { 0, 0, 320, 44 });
    auto searchLog = std::make_shared<SearchLog>();
    bar->setDelegate(searchLog);
    bar->setPlaceholder("Search themes...");
    bar->setShowsCancelButton(true);
    window->addSubview(bar);

    // Tapping the placeholder text starts editing. "dark" arrives as one change, so a single "text
    // dark" event is logged.
    EXPECT_TRUE(driver.tapText("Search themes..."));
    driver.type("dark");
    EXPECT_EQ(Keyboard::shared().returnKeyTitle(), "Search");
    // Return on this keyboard is titled "Search". The delegate's handler resigns the field, and
    // Cancel afterwards keeps the typed text.
    driver.pressReturn();
    EXPECT_FALSE(bar->searchField().isFirstResponder());
    driver.tapText("Cancel");
    EXPECT_EQ(searchLog->events, (std::vector<std::string> { "began", "text dark", "search", "cancel" }));
    EXPECT_EQ(bar->text(), "dark");
}

TEST_F(TextInputTest, TheSearchBarButtonLookSetForTheAppDressesEveryCancelButtonUntilReset)
{
    // Returns the first visible Button among the bar's subviews.
    auto cancelOf = [](SearchBar& bar) -> std::shared_ptr<Button> {
        for (auto const& child : bar.subviews()) {
            if (auto button = std::dynamic_pointer_cast<Button>(child); button && !button->isHidden())
                return button;
        }
        return nullptr;
    };
    auto normal = Image::blank(12, 12);
    auto pressed = Image::blank(12, 12);
    auto& appearance = SearchBarButtonAppearance::shared();
    // Caps of 6 points on a 12-point image. The shared appearance applies to every bar that shows
    // its Cancel button afterwards, as the loop checks for two new bars.
    appearance.setBackgroundImage(normal->stretchable(6, 6), Normal);
    appearance.setBackgroundImage(pressed->stretchable(6, 6), Highlighted);
    appearance.setTitleColor(Color::whiteColor());
    appearance.setTitleFont(Font::boldSystem(12));

    // Every bar that shows its Cancel button from now on.
    for (int made = 0; made < 2; ++made) {
        auto bar = std::make_shared<SearchBar>(Rect { 0, 0, 320, 44 });
        window->addSubview(bar);
        bar->setShowsCancelButton(true);
        auto cancel = cancelOf(*bar);
        ASSERT_TRUE(cancel);
        EXPECT_EQ(cancel->currentTitle(), "Cancel");
        ASSERT_TRUE(cancel->backgroundImage(Normal));
        EXPECT_EQ(cancel->backgroundImage(Normal)->leftCapWidth(), 6);
        EXPECT_EQ(cancel->backgroundImage(Highlighted)->pixelWidth(), pressed->pixelWidth());
        // With a background image set, the button's own colour is clear.
        EXPECT_TRUE(cancel->backgroundColor().isClear()) << "the picture replaces the bar's colour";
        EXPECT_EQ(cancel->titleLabel().font(), Font::boldSystem(12));
        cancel->setHighlighted(true);
        EXPECT_EQ(cancel->currentBackgroundImage(), cancel->backgroundImage(Highlighted));
    }

    // Resets the shared appearance. A bar made afterwards has no background image, gets back its
    // own colour, and has no title font set.
    SearchBarButtonAppearance::resetForTesting();
    auto plain = std::make_shared<SearchBar>(Rect { 0, 0, 320, 44 });
    window->addSubview(plain);
    plain->setShowsCancelButton(true);
    auto cancel = cancelOf(*plain);
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->backgroundImage(Normal), nullptr);
    EXPECT_FALSE(cancel->backgroundColor().isClear()) << "the bar's own look is back";
    EXPECT_FALSE(SearchBarButtonAppearance::shared().titleFont());
}

TEST_F(TextInputTest, ASearchBarDrawsItsOwnPicturesForTheBarTheFieldAndTheIcon)
{
    // Builds a square image of one colour at scale 1.
    auto solid = [](int side, Color const& color) {
        ImageCanvas canvas({ double(side), double(side) }, 1);
        canvas.painter().fill(Rect { 0, 0, double(side), double(side) }, color);
        return canvas.finish();
    };
    auto bar = std::make_shared<SearchBar>(Rect { 0, 0, 320, 45 });
    window->addSubview(bar);
    bar->setPlaceholder("Search apps...");
    bar->setBackgroundImage(solid(4, Color::rgb(1, 0, 0)));
    bar->setSearchFieldBackgroundImage(solid(4, Color::rgb(0, 0, 1)));
    bar->setSearchIconImage(solid(12, Color::rgb(0, 1, 0)));
    bar->layoutIfNeeded();

    // Checks, in order: the bar's red picture stretched over the bar, the field's blue picture
    // near the field's right edge, and the green 12-point icon 13 points into the field from its
    // left.
    auto shot = Renderer::render(*bar, 1);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->pixelAt(2, 2), (Pixel { 255, 0, 0, 255 })) << "the bar's picture, stretched";
    Rect field = bar->searchField().frame();
    EXPECT_EQ(shot->pixelAt(int(field.maxX()) - 3, int(field.midY())), (Pixel { 0, 0, 255, 255 })) << "the field's picture";
    EXPECT_EQ(shot->pixelAt(int(field.x()) + 13, int(field.midY())), (Pixel { 0, 255, 0, 255 })) << "the icon at the field's left";
    EXPECT_EQ(bar->searchField().borderStyle(), TextBorderStyle::None);
    Rect text = bar->searchField().textRectForBounds(bar->searchField().bounds());
    // With the icon drawn inside the field, the text rectangle must start at least 26 points in,
    // after the icon.
    EXPECT_GE(text.x(), 26) << "the text starts after the icon";

    // The placeholder is still read where it shows, and typing still works.
    EXPECT_TRUE(driver.tapText("Search apps..."));
    driver.type("mail");
    EXPECT_EQ(bar->text(), "mail");
}
