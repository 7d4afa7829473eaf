/*
 * Tests for alert views and action sheets, driven the way the app would drive them. Each test
 * builds an alert or sheet around a shared Listener and shows it in the fixture's window. It then
 * presses a button by index, by title or by hit testing. Finally it checks the ordered delegate
 * calls the Listener recorded and the alerts still listed as visible. Listener turns every
 * callback into a Heard entry holding the event name, the sender's tag and the button index, so
 * one vector comparison checks both the order of the calls and their arguments. The fixture makes
 * its window key and visible before any test shows anything, and the tests expect shown alerts and
 * sheets to become subviews of that window.
 */
#include "UiFixture.h"

#include "platform/foundation/UTF8.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// One recorded delegate call. The defaulted == lets gtest compare whole vectors of these, and the
// operator<< below prints them when a comparison fails.
struct Heard {
    std::string what;
    int tag;
    int index;
    friend bool operator==(Heard const&, Heard const&) = default;
};

// Prints an entry as, for example, "alert clicked tag 2500 index 1", so a failed vector comparison
// lists readable entries.
std::ostream& operator<<(std::ostream& out, Heard const& heard)
{
    return out << heard.what << " tag " << heard.tag << " index " << heard.index;
}

// Delegate for both alerts and sheets. It appends each call it receives, in the order received, to
// heard.
class Listener : public AlertViewDelegate, public ActionSheetDelegate {
public:
    std::vector<Heard> heard;

    void alertViewClickedButton(AlertView& alert, int index) override { heard.push_back({ "alert clicked", alert.tag(), index }); }
    void alertViewWillDismiss(AlertView& alert, int index) override { heard.push_back({ "alert will dismiss", alert.tag(), index }); }
    // The dismissal is recorded before onDismiss runs, so a hook that opens another alert does so
    // after this entry is already in heard.
    void alertViewDidDismiss(AlertView& alert, int index) override
    {
        heard.push_back({ "alert dismissed", alert.tag(), index });
        if (onDismiss)
            onDismiss();
    }
    void actionSheetClickedButton(ActionSheet& sheet, int index) override { heard.push_back({ "sheet clicked", sheet.tag(), index }); }
    void actionSheetDidDismiss(ActionSheet& sheet, int index) override { heard.push_back({ "sheet dismissed", sheet.tag(), index }); }

    // Optional hook run after each alert's did-dismiss call. The one test that sets it clears it
    // from inside, so it runs once.
    std::function<void()> onDismiss;
};

class AlertTest : public ::testing::Test {
protected:
    testing_support::UiFixture ui;
    std::shared_ptr<Window> window = std::make_shared<Window>();
    // Kept as a shared_ptr so a test can drop its own reference while an alert built with it is
    // still open.
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();

    AlertTest() { window->makeKeyAndVisible(); }
};

}

TEST_F(AlertTest, PressingAnAlertButtonTellsTheDelegateItsIndexAndTheAlertsTag)
{
    // The cancel title is listed before the other titles, which makes Cancel index 0 and Retry,
    // the first other button, index 1.
    auto alert = std::make_shared<AlertView>("Error", "Could not connect.", listener, "Cancel", std::vector<std::string> { "Retry" });
    alert->setTag(2500);
    alert->show();
    // Dropping the test's only reference right after show(). visibleAlerts() below must still find
    // the alert, so showing alone keeps it alive.
    alert.reset();

    auto open = AlertView::visibleAlerts();
    ASSERT_EQ(open.size(), 1u) << "a shown alert stays alive on its own";
    EXPECT_EQ(open[0]->title(), "Error");
    EXPECT_EQ(open[0]->message(), "Could not connect.");
    EXPECT_EQ(open[0]->buttonTitles(), (std::vector<std::string> { "Cancel", "Retry" }));
    EXPECT_EQ(open[0]->cancelButtonIndex(), 0);
    EXPECT_EQ(open[0]->firstOtherButtonIndex(), 1);
    EXPECT_EQ(open[0]->superview(), window);

    // Pressing Retry must give click, will-dismiss and did-dismiss in that order, each carrying
    // tag 2500 and index 1. It must also take the alert off the visible list and out of the
    // window.
    open[0]->pressButtonAtIndex(1);
    EXPECT_EQ(listener->heard, (std::vector<Heard> { { "alert clicked", 2500, 1 }, { "alert will dismiss", 2500, 1 }, { "alert dismissed", 2500, 1 } }));
    EXPECT_TRUE(AlertView::visibleAlerts().empty());
    EXPECT_FALSE(open[0]->superview());

    // open still holds the dismissed alert, so pressing it is possible. The listener staying at
    // three entries shows that the press is ignored.
    open[0]->pressButtonAtIndex(0);
    EXPECT_EQ(listener->heard.size(), 3u) << "a dismissed alert cannot be pressed again";
}

TEST_F(AlertTest, SeveralAlertsStayOpenAndAreFoundByTitle)
{
    auto first = std::make_shared<AlertView>("First", "", listener, "OK");
    first->setTag(1);
    // An empty cancel title gives no cancel button, so cancelButtonIndex is kNoButton, and Yes and
    // No become indexes 0 and 1.
    auto second = std::make_shared<AlertView>("Second", "", listener, "", std::vector<std::string> { "Yes", "No" });
    second->setTag(2);
    first->show();
    second->show();
    ASSERT_EQ(AlertView::visibleAlerts().size(), 2u);
    EXPECT_EQ(second->cancelButtonIndex(), ButtonPanel::kNoButton);

    // pressButtonWithTitle returns false when no button has the title, and true once it pressed a
    // matching one. No is index 1, and only second closes.
    EXPECT_FALSE(second->pressButtonWithTitle("Maybe"));
    EXPECT_TRUE(second->pressButtonWithTitle("No"));
    EXPECT_EQ(listener->heard.back(), (Heard { "alert dismissed", 2, 1 }));
    ASSERT_EQ(AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(AlertView::visibleAlerts()[0], first);

    // Index 7 is past first's single OK button, so the press is dropped and first stays visible.
    first->pressButtonAtIndex(7);
    EXPECT_EQ(AlertView::visibleAlerts().size(), 1u) << "an index without a button does nothing";
}

TEST_F(AlertTest, ADelegateThatShowsAnotherAlertOnDismissalFindsOnlyThatOneOpen)
{
    auto first = std::make_shared<AlertView>("Theme Installed", "", listener, "Later", std::vector<std::string> { "Apply" });
    // Runs inside first's dismissal. It clears itself so it cannot fire again for the new alert,
    // which shares the delegate. It then checks that first is already off the visible list before
    // the new alert is shown.
    listener->onDismiss = [this] {
        listener->onDismiss = nullptr;
        EXPECT_TRUE(AlertView::visibleAlerts().empty());
        // The test keeps no reference to this alert, so it must stay alive through show() alone to
        // be found below.
        std::make_shared<AlertView>("Applying", "", listener)->show();
    };
    first->show();
    first->pressButtonWithTitle("Apply");
    ASSERT_EQ(AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(AlertView::visibleAlerts()[0]->title(), "Applying");
}

TEST_F(AlertTest, AnAlertWhoseDelegateHasGoneStillCloses)
{
    auto alert = std::make_shared<AlertView>("Error", "", listener, "OK");
    alert->show();
    // Drops the test's reference to the listener. Pressing OK afterwards must still take the alert
    // off the visible list.
    listener.reset();
    alert->pressButtonAtIndex(0);
    EXPECT_TRUE(AlertView::visibleAlerts().empty());
}

TEST_F(AlertTest, DismissingFromCodeSkipsTheClick)
{
    auto alert = std::make_shared<AlertView>("Wait", "", listener, "Cancel");
    alert->setTag(9);
    alert->show();
    // Dismissing from code with index 0 must send will-dismiss and did-dismiss, but no click.
    alert->dismissWithClickedButtonIndex(0, true);
    EXPECT_EQ(listener->heard, (std::vector<Heard> { { "alert will dismiss", 9, 0 }, { "alert dismissed", 9, 0 } }));
}

TEST_F(AlertTest, ActionSheetIndexesRunDestructiveOthersThenCancel)
{
    // Each case gives the constructor's cancel, destructive and other titles, with the button
    // order and indexes expected. The destructive title comes first, the other titles next and
    // cancel last. An empty cancel or destructive title gives kNoButton for that index.
    struct Case {
        std::string cancel;
        std::string destructive;
        std::vector<std::string> others;
        std::vector<std::string> titles;
        int cancelIndex;
        int destructiveIndex;
    };
    std::vector<Case> cases {
        { "Cancel", "Sign Out", { "View Profile" }, { "Sign Out", "View Profile", "Cancel" }, 2, 0 },
        { "Cancel", "Sign Out", { "View Profile", "Sync Applications" }, { "Sign Out", "View Profile", "Sync Applications", "Cancel" }, 3, 0 },
        { "Cancel", "", { "Reinstall", "Remove" }, { "Reinstall", "Remove", "Cancel" }, 2, ButtonPanel::kNoButton },
        { "", "Delete", {}, { "Delete" }, ButtonPanel::kNoButton, 0 },
    };
    for (auto const& test : cases) {
        // These sheets are built but never shown, so only the titles and indexes are checked.
        ActionSheet sheet("", listener, test.cancel, test.destructive, test.others);
        EXPECT_EQ(sheet.buttonTitles(), test.titles);
        EXPECT_EQ(sheet.cancelButtonIndex(), test.cancelIndex);
        EXPECT_EQ(sheet.destructiveButtonIndex(), test.destructiveIndex);
    }
}

TEST_F(AlertTest, ASheetShownFromTheTabBarIsPressedLikeAPersonWould)
{
    auto tabBar = std::make_shared<TabBar>();
    // The tab bar is 49 high at y 431, so its bottom edge is at 480 in the window.
    tabBar->setFrame({ 0, 431, 320, 49 });
    window->addSubview(tabBar);
    auto sheet = std::make_shared<ActionSheet>("", listener, "Cancel", "Sign Out", std::vector<std::string> { "View Profile" });
    sheet->setTag(3030);
    // Even when shown from the tab bar, the sheet is added to the window rather than to the tab
    // bar, and shownFrom() reports the tab bar.
    sheet->showFromTabBar(tabBar);
    ASSERT_EQ(ActionSheet::visibleSheets().size(), 1u);
    EXPECT_EQ(sheet->shownFrom(), tabBar);
    EXPECT_EQ(sheet->superview(), window);

    // Through the button a person would touch, found by hit testing.
    sheet->layoutIfNeeded();
    // A point centred across the sheet and 30 above its bottom edge is converted into window
    // coordinates (null target) and hit tested. Cancel, the sheet's last button, must be there.
    auto hit = window->hitTest(sheet->convertPoint({ 160, sheet->bounds().height() - 30 }, nullptr));
    auto button = std::dynamic_pointer_cast<Button>(hit);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->currentTitle(), "Cancel");
    button->tap();
    // Cancel is index 2, after Sign Out at 0 and View Profile at 1.
    EXPECT_EQ(listener->heard, (std::vector<Heard> { { "sheet clicked", 3030, 2 }, { "sheet dismissed", 3030, 2 } }));
    EXPECT_TRUE(ActionSheet::visibleSheets().empty());
}

// An alert can carry a text from outside (a theme's name in a failure): a
// long one is cut with an ellipsis, and a message still taller than the
// screen scrolls in its place, so OK stays on the screen and can be tapped.
TEST_F(AlertTest, AnAlertWithAMessageTallerThanTheScreenScrollsItAndKeepsItsButtonsOnTheScreen)
{
    // 1000 copies of "Name " make 5000 characters, far beyond the title and message limits checked
    // below.
    std::string name;
    for (int word = 0; word < 1000; ++word)
        name += "Name ";
    struct Case {
        char const* what;
        std::string title;
        std::string message;
        bool scrolls;
    };
    // The long name cut in the title must not make the short message scroll. 200 lines of "line\n"
    // are only 1000 characters, yet they are still tall enough to scroll.
    Case const cases[] = {
        { "a short message", "Error", "Could not connect.", false },
        { "an outside name in the message", "Error", "Failed to install theme: " + name + ".", true },
        { "an outside name in the title", name, "Could not connect.", false },
        { "a message of many short lines", "Error", [] {
             std::string lines;
             for (int i = 0; i < 200; ++i)
                 lines += "line\n";
             return lines;
         }(),
            true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto alert = std::make_shared<AlertView>(c.title, c.message, listener, "OK");
        alert->show();
        alert->layoutIfNeeded();
        // The cut limits are measured with utf16Length: at most 200 units for the title and 2000
        // for the message.
        EXPECT_LE(utf16Length(alert->title()), 200u);
        EXPECT_LE(utf16Length(alert->message()), 2000u);
        // Only a message whose byte size exceeds kLongestMessage is expected to be cut, and a cut
        // message must end with the ellipsis character.
        if (c.message.size() > ButtonPanel::kLongestMessage) {
            EXPECT_TRUE(alert->message().ends_with("\u2026")) << "a cut text says so";
        }
        // messageScroller() must be non-null exactly in the cases marked as scrolling.
        EXPECT_EQ(alert->messageScroller() != nullptr, c.scrolls);

        // OK is where a person can touch it.
        std::shared_ptr<Button> button;
        // Takes the last Button among the alert's direct subviews. OK is the alert's only button.
        for (auto const& view : alert->subviews()) {
            if (auto found = std::dynamic_pointer_cast<Button>(view))
                button = found;
        }
        ASSERT_TRUE(button);
        // The button's bounds, converted to window coordinates, must start inside the window and
        // end above its bottom. Hit testing the button's middle must return the button itself, not
        // a view lying over it.
        Rect const onScreen = button->convertRect(button->bounds(), nullptr);
        EXPECT_TRUE(window->bounds().contains(onScreen.origin) && onScreen.maxY() <= window->bounds().maxY()) << "OK is off the screen";
        auto hit = std::dynamic_pointer_cast<Button>(window->hitTest({ onScreen.midX(), onScreen.midY() }));
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->currentTitle(), "OK");
        // Where the message scrolls, its content is taller than the scroller. Offsetting to the
        // last screenful must give a positive offset, so the end of the message can be reached.
        if (auto scroller = alert->messageScroller()) {
            EXPECT_GT(scroller->contentSize().height, scroller->bounds().height());
            scroller->setContentOffset({ 0, scroller->contentSize().height - scroller->bounds().height() });
            EXPECT_GT(scroller->contentOffset().y, 0) << "the message's end can be scrolled to";
        }
        // Tapping OK closes the alert, leaving no alert visible for the next case.
        hit->tap();
        EXPECT_TRUE(AlertView::visibleAlerts().empty());
    }
}
