/*
 * Tests the view controller hierarchy through the order of its callbacks. Recording screens, a
 * recording tab bar controller and a recording navigation delegate all append to one shared
 * journal, and the fixture's take() drains it so each step's calls can be compared on their own.
 * Animated transitions finish only when a test advances the fixture's clock by
 * kTransitionDuration, so each transition's calls split into those made at once and those made at
 * its end. The tests cover window setup, pushes, pops, tab switches, modal presentation and
 * dismissal, memory warnings, tab and navigation delegates, the navigation bar's items, the
 * application's lifecycle, and the release of screens left mid-transition.
 */
#include "UiFixture.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace platform;

namespace {

using Journal = std::vector<std::string>;

// Each appearance override calls the base first, then journals "<name> <event>", so an entry
// follows the base's own work. viewDidLoad and didReceiveMemoryWarning only record. The title set
// from the name is what the delegates and the bar read.
class RecordingScreen : public ViewController {
public:
    RecordingScreen(std::string name, Journal& journal)
        : m_name(std::move(name))
        , m_journal(journal)
    {
        setTitle(m_name);
    }

    void viewDidLoad() override { m_journal.push_back(m_name + " load"); }
    void viewWillAppear(bool animated) override
    {
        ViewController::viewWillAppear(animated);
        m_journal.push_back(m_name + " willAppear");
    }
    void viewDidAppear(bool animated) override
    {
        ViewController::viewDidAppear(animated);
        m_journal.push_back(m_name + " didAppear");
    }
    void viewWillDisappear(bool animated) override
    {
        ViewController::viewWillDisappear(animated);
        m_journal.push_back(m_name + " willDisappear");
    }
    void viewDidDisappear(bool animated) override
    {
        ViewController::viewDidDisappear(animated);
        m_journal.push_back(m_name + " didDisappear");
    }
    void didReceiveMemoryWarning() override { m_journal.push_back(m_name + " memoryWarning"); }

private:
    std::string m_name;
    // Held by reference, so the journal must outlive the screen. The fixture's journal does, since
    // it is a test member built before any screen.
    Journal& m_journal;
};

// The root of the tab bar: its own appearance comes after its children's,
// as a subclass that calls through first sees it.
class RecordingTabs : public TabBarController {
public:
    explicit RecordingTabs(Journal& journal)
        : m_journal(journal)
    {
    }
    void viewDidAppear(bool animated) override
    {
        TabBarController::viewDidAppear(animated);
        m_journal.push_back("tabs didAppear");
    }

private:
    Journal& m_journal;
};

// Journals willShow and didShow with the shown controller's title, placing the stack delegate's
// calls among the screens' own.
class RecordingNavigationDelegate : public NavigationControllerDelegate {
public:
    explicit RecordingNavigationDelegate(Journal& journal)
        : m_journal(journal)
    {
    }
    void willShowViewController(NavigationController&, std::shared_ptr<ViewController> const& controller, bool) override
    {
        m_journal.push_back("willShow " + controller->title());
    }
    void didShowViewController(NavigationController&, std::shared_ptr<ViewController> const& controller, bool) override
    {
        m_journal.push_back("didShow " + controller->title());
    }

private:
    Journal& m_journal;
};

class ViewControllerTest : public ::testing::Test {
protected:
    testing_support::UiFixture ui;
    Journal journal;
    std::shared_ptr<RecordingScreen> screen(std::string name) { return std::make_shared<RecordingScreen>(std::move(name), journal); }

    // Swapping with an empty journal returns everything recorded since the last take and leaves
    // the journal empty for the next step.
    Journal take()
    {
        Journal taken;
        taken.swap(journal);
        return taken;
    }
};

}

TEST_F(ViewControllerTest, AppearanceCallsRunInOrderThroughPushPopTabSwitchAndModal)
{
    auto first = screen("first");
    auto second = screen("second");
    auto pushed = screen("pushed");
    auto modal = screen("modal");
    auto tabs = std::make_shared<RecordingTabs>(journal);
    auto firstTab = NavigationController::withRoot(first);
    auto secondTab = NavigationController::withRoot(second);
    auto navigationDelegate = std::make_shared<RecordingNavigationDelegate>(journal);
    firstTab->setDelegate(navigationDelegate);
    tabs->setViewControllers({ firstTab, secondTab });
    auto window = std::make_shared<Window>();
    window->setRootViewController(tabs);
    EXPECT_EQ(take(), (Journal { "first load" })) << "a hidden window loads its root's views, nothing appears";

    window->makeKeyAndVisible();
    // Showing the window sends the first appearance. The stack's delegate brackets the top
    // screen's will and did calls, the tab controller records after its child, and the second tab
    // is never touched.
    EXPECT_EQ(take(), (Journal { "willShow first", "first willAppear", "first didAppear", "didShow first", "tabs didAppear" }));
    EXPECT_FALSE(second->isViewLoaded()) << "a tab not yet chosen loads nothing";

    // An animated push loads the view and sends the will-calls at once. The did-calls and didShow
    // wait until the clock passes the transition.
    firstTab->pushViewController(pushed, true);
    EXPECT_EQ(take(), (Journal { "pushed load", "willShow pushed", "first willDisappear", "pushed willAppear" }))
        << "the pushed screen's view loads before the delegate hears of it";
    ui.clock().advance(ViewController::kTransitionDuration);
    EXPECT_EQ(take(), (Journal { "first didDisappear", "pushed didAppear", "didShow pushed" }));

    EXPECT_EQ(firstTab->popViewController(true), pushed);
    EXPECT_EQ(take(), (Journal { "willShow first", "pushed willDisappear", "first willAppear" }));
    ui.clock().advance(ViewController::kTransitionDuration);
    EXPECT_EQ(take(), (Journal { "pushed didDisappear", "first didAppear", "didShow first" }));
    // After the pop's slide ends, the popped screen's view is removed from the stack's view.
    EXPECT_FALSE(pushed->view()->superview()) << "a popped screen leaves the stack's view";

    tabs->setSelectedIndex(1);
    // A tab switch takes no clock. The newly chosen tab's view loads only now, between first's
    // willDisappear and second's willAppear.
    EXPECT_EQ(take(), (Journal { "first willDisappear", "second load", "second willAppear", "first didDisappear", "second didAppear" }));

    second->present(modal, true);
    // The presented screen loads and starts appearing before the covered screen starts to
    // disappear. The matching did-calls come only when the transition ends.
    EXPECT_EQ(take(), (Journal { "modal load", "modal willAppear", "second willDisappear" }));
    EXPECT_EQ(tabs->presentedViewController(), modal) << "a tab's screen presents from the root";
    EXPECT_EQ(modal->presentingViewController(), tabs);
    ui.clock().advance(ViewController::kTransitionDuration);
    EXPECT_EQ(take(), (Journal { "second didDisappear", "modal didAppear" }));
    // Once the cover is complete, the root's view is hidden under the modal. Dismissing shows it
    // again, and the root's didAppear follows the child's.
    EXPECT_TRUE(tabs->view()->isHidden());

    modal->dismiss(true);
    EXPECT_EQ(take(), (Journal { "modal willDisappear", "second willAppear" }));
    ui.clock().advance(ViewController::kTransitionDuration);
    EXPECT_EQ(take(), (Journal { "modal didDisappear", "second didAppear", "tabs didAppear" }));
    EXPECT_FALSE(tabs->presentedViewController());
    EXPECT_FALSE(modal->view()->superview());
    EXPECT_FALSE(tabs->view()->isHidden());
}

// Without a window, the animated push and the immediate pop reach no visible screen, so not even a
// load is journaled, even after a second of clock. The stack still ends with just the root.
TEST_F(ViewControllerTest, AStackChangedOffScreenMakesNoAppearanceCalls)
{
    auto root = screen("root");
    auto next = screen("next");
    auto navigation = NavigationController::withRoot(root);
    navigation->pushViewController(next, true);
    navigation->popViewController(false);
    ui.clock().advance(1);
    EXPECT_EQ(take(), Journal {});
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(ViewControllerTest, PopToRootTakesOffEveryScreenAboveTheRoot)
{
    auto root = screen("root");
    auto navigation = NavigationController::withRoot(root);
    auto window = std::make_shared<Window>();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    auto middle = screen("middle");
    auto top = screen("top");
    navigation->pushViewController(middle, false);
    navigation->pushViewController(top, false);
    take();

    // The removed screens come back bottom to top. Only the visible top and the root get
    // appearance calls; middle gets none.
    auto removed = navigation->popToRootViewController(false);
    EXPECT_EQ(removed, (std::vector<std::shared_ptr<ViewController>> { middle, top }));
    EXPECT_EQ(take(), (Journal { "top willDisappear", "root willAppear", "top didDisappear", "root didAppear" }));
    EXPECT_EQ(navigation->topViewController(), root);
    // A removed screen no longer reports a navigation controller.
    EXPECT_FALSE(middle->navigationController());
    // At the root, popToRoot returns an empty list and pop returns null.
    EXPECT_TRUE(navigation->popToRootViewController(true).empty());
    EXPECT_FALSE(navigation->popViewController(true)) << "the root stays";
}

TEST_F(ViewControllerTest, TheBarShowsTheTopItemWithABackButtonToThePreviousTitle)
{
    auto root = screen("Categories");
    auto navigation = NavigationController::withRoot(root);
    auto window = std::make_shared<Window>();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    auto& bar = navigation->navigationBar();
    EXPECT_FALSE(bar.leftView()) << "the root has no back button";

    auto page = screen("Theme");
    auto custom = std::make_shared<View>(Rect { 0, 0, 31, 31 });
    page->navigationItem().setRightBarButtonItem(std::make_shared<BarButtonItem>(custom));
    navigation->pushViewController(page, false);
    ASSERT_TRUE(bar.backButton());
    EXPECT_EQ(bar.leftView(), bar.backButton());
    EXPECT_EQ(bar.backButton()->currentTitle(), "Categories");
    EXPECT_EQ(bar.rightView(), custom);
    // The right view keeps its 31 × 31 size and sits 5 points from the right edge of the 320-wide
    // bar: x = 320 − 5 − 31 = 284.
    EXPECT_EQ(custom->frame(), (Rect { 320 - 5 - 31, 7, 31, 31 }));

    auto left = std::make_shared<View>(Rect { 0, 0, 60, 31 });
    page->navigationItem().setLeftBarButtonItem(std::make_shared<BarButtonItem>(left));
    // The item changed on a screen already shown, so the bar is laid out before its views are
    // read.
    bar.layoutIfNeeded();
    EXPECT_EQ(bar.leftView(), left) << "a screen's own left item replaces the back button";

    // The replaced back button is taken off the bar rather than left under the new view.
    EXPECT_FALSE(bar.backButton()->superview());
    navigation->popViewController(false);
    EXPECT_EQ(navigation->topViewController(), root);
    EXPECT_FALSE(left->superview()) << "the popped screen's views leave the bar";
}

TEST_F(ViewControllerTest, AScreenThatTitlesItselfWhenItLoadsHasItsTitleWhenTheDelegateDressesItsBar)
{
    // Like the app's stacks: the delegate labels the back button after the
    // previous screen only when the screen being shown has a title.
    struct BackTitles : NavigationControllerDelegate {
        Journal seen;
        void willShowViewController(NavigationController&, std::shared_ptr<ViewController> const& controller, bool) override
        {
            // Mirrors the app's rule: a titled screen gets "titled <title>", an untitled one
            // "Back".
            seen.push_back(controller->navigationItem().title().empty() ? "Back" : "titled " + controller->navigationItem().title());
        }
    };
    struct SelfTitled : ViewController {
        void viewDidLoad() override { setTitle("Details"); }
    };
    auto navigation = NavigationController::withRoot(screen("Categories"));
    auto delegate = std::make_shared<BackTitles>();
    navigation->setDelegate(delegate);
    auto window = std::make_shared<Window>();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    // Drops what the delegate saw while the root was shown, so each push is checked alone.
    delegate->seen.clear();

    for (bool animated : { false, true }) {
        auto details = std::make_shared<SelfTitled>();
        navigation->pushViewController(details, animated);
        // For both an animated and an immediate push, the view must load, and viewDidLoad must set
        // the title, before willShow runs, so the delegate sees "titled Details" and not "Back".
        EXPECT_EQ(delegate->seen, (Journal { "titled Details" })) << (animated ? "animated" : "at once");
        ui.clock().advance(ViewController::kTransitionDuration);
        // Each pass finishes the transition and pops, so the next pass starts from the root alone.
        navigation->popViewController(false);
        delegate->seen.clear();
    }
}

TEST_F(ViewControllerTest, TabsReportOnlyTheUsersChoiceAndTheirBarCanMove)
{
    struct Delegate : TabBarControllerDelegate {
        std::vector<std::string> chosen;
        bool allow { true };
        bool shouldSelectViewController(TabBarController&, std::shared_ptr<ViewController> const&) override { return allow; }
        void didSelectViewController(TabBarController&, std::shared_ptr<ViewController> const& controller) override
        {
            chosen.push_back(controller->title());
        }
    };
    auto tabs = std::make_shared<TabBarController>();
    auto delegate = std::make_shared<Delegate>();
    tabs->setDelegate(delegate);
    tabs->setViewControllers({ screen("a"), screen("b"), screen("c") });
    // Asking for the view loads the controller, so its tab bar is laid out before the direct
    // touches below.
    tabs->view();

    tabs->setSelectedIndex(2);
    EXPECT_TRUE(delegate->chosen.empty()) << "a choice from code is not reported";

    auto& bar = tabs->tabBar();
    // touchesEnded is called as a person's touch would be, so the delegate is asked and told. A
    // point at x 160 lands on the middle of the three tabs, "b".
    bar.touchesEnded(Touch { bar.convertPoint({ 160, 20 }, nullptr) });
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    EXPECT_EQ(delegate->chosen, (std::vector<std::string> { "b" }));

    delegate->allow = false;
    bar.touchesEnded(Touch { bar.convertPoint({ 10, 20 }, nullptr) });
    EXPECT_EQ(tabs->selectedIndex(), 1u) << "the delegate may refuse";

    // A zero-height bar at y 480, the fixture's screen height, moves the tab bar view to that
    // frame.
    bar.setFrame({ 0, 480, 320, 0 });
    EXPECT_EQ(tabs->tabBarView()->frame(), (Rect { 0, 480, 320, 0 }));
    tabs->view()->layoutIfNeeded();
    // The tabs fill the screen below the status bar, as a window's root does.
    EXPECT_EQ(tabs->selectedViewController()->view()->frame(), (Rect { 0, 0, 320, 411 }));
}

TEST_F(ViewControllerTest, MemoryWarningsReachEveryScreen)
{
    auto tabs = std::make_shared<TabBarController>();
    auto navigation = NavigationController::withRoot(screen("root"));
    navigation->pushViewController(screen("top"), false);
    tabs->setViewControllers({ navigation, screen("other") });
    tabs->didReceiveMemoryWarning();
    // The warning goes down through the tab controller and into each navigation stack. It reaches
    // screens that were never shown, in tab order and then bottom to top within a stack.
    EXPECT_EQ(take(), (Journal { "root memoryWarning", "top memoryWarning", "other memoryWarning" }));
}

TEST_F(ViewControllerTest, DismissingFromAScreenInsideAPresentedStackClosesTheStack)
{
    auto root = screen("root");
    auto window = std::make_shared<Window>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto inner = screen("inner");
    auto presentedStack = NavigationController::withRoot(inner);
    presentedStack->setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
    bool presented = false;
    // A presentation without animation runs its completion at once.
    root->present(presentedStack, false, [&] { presented = true; });
    EXPECT_TRUE(presented);
    // A screen inside a presented stack reports the root as its presenter, so its dismiss closes
    // the whole presented stack.
    EXPECT_EQ(inner->presentingViewController(), root);
    take();

    bool dismissed = false;
    inner->dismiss(true, [&] { dismissed = true; });
    ui.clock().advance(ViewController::kTransitionDuration / 2);
    // Halfway through the dismissal, the cross dissolve has the stack at alpha 0.5 and the
    // completion has not run yet. Advancing a further full duration ends the transition.
    EXPECT_NEAR(presentedStack->view()->presentedAlpha(), 0.5, 0.01) << "a cross dissolve fades";
    EXPECT_FALSE(dismissed);
    ui.clock().advance(ViewController::kTransitionDuration);
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(take(), (Journal { "inner willDisappear", "root willAppear", "inner didDisappear", "root didAppear" }));
    EXPECT_FALSE(root->presentedViewController());
}

// A first screen that asks for something as its view loads, and so has a
// screen presented over it before the window holds it.
class PresentingOnLoad : public RecordingScreen {
public:
    PresentingOnLoad(std::shared_ptr<ViewController> modal, Journal& journal)
        : RecordingScreen("first", journal)
        , m_modal(std::move(modal))
    {
    }

    void viewDidLoad() override
    {
        RecordingScreen::viewDidLoad();
        // This runs while the window is still loading its root. The test checks that the modal
        // still ends up in the window, above the tabs.
        present(m_modal, false);
    }

private:
    std::shared_ptr<ViewController> m_modal;
};

TEST_F(ViewControllerTest, AScreenPresentedWhileTheRootLoadsShowsOverItInTheWindow)
{
    auto modal = screen("modal");
    auto first = std::make_shared<PresentingOnLoad>(modal, journal);
    auto tabs = std::make_shared<RecordingTabs>(journal);
    tabs->setViewControllers({ NavigationController::withRoot(first) });
    auto window = std::make_shared<Window>();
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();

    // The presentation is redirected to the root, the tab controller, as for any tab's screen.
    ASSERT_EQ(modal->presentingViewController(), tabs);
    ASSERT_TRUE(modal->view()->superview());
    EXPECT_EQ(modal->view()->superview().get(), window.get());
    auto const& subviews = window->subviews();
    // Position of a view among the window's subviews; a later index lies on top.
    auto at = [&](auto const& view) { return std::find(subviews.begin(), subviews.end(), view) - subviews.begin(); };
    EXPECT_GT(at(modal->view()), at(tabs->view())) << "the presented screen lies over the tabs";

    take();
    modal->dismiss(false);
    EXPECT_EQ(take(), (Journal { "modal willDisappear", "first willAppear", "modal didDisappear", "first didAppear", "tabs didAppear" }))
        << "closing it brings back the screens it covered";
    EXPECT_FALSE(tabs->view()->isHidden());
}

TEST_F(ViewControllerTest, TheApplicationTellsItsDelegateAtEachTurningPoint)
{
    struct Delegate : ApplicationDelegate {
        Journal& journal;
        std::shared_ptr<Window> window;
        std::shared_ptr<ViewController> root;
        explicit Delegate(Journal& journal)
            : journal(journal)
        {
        }
        // Builds and shows the window during launch, so the root's load and appearance land
        // between "launch" and "active".
        bool didFinishLaunching(Application&) override
        {
            journal.push_back("launch");
            window = std::make_shared<Window>();
            window->setRootViewController(root);
            window->makeKeyAndVisible();
            return true;
        }
        bool openURL(Application&, std::string const& url) override
        {
            journal.push_back("open " + url);
            // Only the scheme the delegate accepts returns true, and openURL passes that answer
            // back, so the other URL reports false.
            return url.starts_with("quorvalent://");
        }
        void didBecomeActive(Application&) override { journal.push_back("active"); }
        void willResignActive(Application&) override { journal.push_back("resign"); }
        void willTerminate(Application&) override { journal.push_back("terminate"); }
    };
    auto delegate = std::make_shared<Delegate>(journal);
    delegate->root = screen("root");
    // shared() is process-wide. The fixture's reset leaves no application from another test and
    // restores it afterwards.
    auto& application = Application::shared();
    application.setDelegate(delegate);

    EXPECT_TRUE(application.launch());
    EXPECT_EQ(application.state(), Application::State::Active);
    EXPECT_EQ(application.keyWindow(), delegate->window);
    EXPECT_TRUE(delegate->window->isKeyWindow());
    EXPECT_TRUE(application.openURL("quorvalent://theme/1"));
    EXPECT_FALSE(application.openURL("fb123://authorize"));
    application.resignActive();
    application.becomeActive();
    application.receiveMemoryWarning();
    application.terminate();
    // A memory warning reaches the window's root screen, and resigning and becoming active again
    // journals "resign" then "active".
    EXPECT_EQ(take(), (Journal { "launch", "root load", "root willAppear", "root didAppear", "active", "open quorvalent://theme/1", "open fb123://authorize", "resign", "active", "root memoryWarning", "terminate" }));
}

TEST_F(ViewControllerTest, ScreensLeftMidTransitionAreReleased)
{
    std::weak_ptr<ViewController> popped;
    std::weak_ptr<ViewController> presented;
    {
        auto root = screen("root");
        auto navigation = NavigationController::withRoot(root);
        auto window = std::make_shared<Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        auto next = screen("next");
        popped = next;
        navigation->pushViewController(next, false);
        // Dropping the local reference leaves the stack and its transition as the only holders of
        // the pushed screen.
        next.reset();
        navigation->popViewController(true);
        EXPECT_FALSE(popped.expired()) << "a popped screen lives until its slide ends";

        auto modal = screen("modal");
        presented = modal;
        root->present(modal, true);
        // Leaving the scope halfway through the modal's transition must still release both the
        // popped and the presented screens, even though neither animation finished.
        ui.clock().advance(ViewController::kTransitionDuration / 2);
    }
    EXPECT_TRUE(popped.expired());
    EXPECT_TRUE(presented.expired());
}

TEST_F(ViewControllerTest, AScreenClosedWhileItStillFadesInLeavesTheScreenUnderItShowing)
{
    auto root = screen("root");
    auto window = std::make_shared<Window>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    // The same early dismissal runs for a fading style and a sliding style.
    for (auto style : { ModalTransitionStyle::CrossDissolve, ModalTransitionStyle::CoverVertical }) {
        auto modal = screen("modal");
        modal->setModalTransitionStyle(style);
        root->present(modal, true);
        ui.clock().advance(ViewController::kTransitionDuration / 3);
        // runPending flushes queued run-loop work, so the partly done presentation has acted
        // before the dismissal starts.
        RunLoop::main().runPending();
        take();
        modal->dismiss(true);
        // Three durations is well past the end of the dismissal, so every deferred step has run
        // before the checks.
        ui.clock().advance(ViewController::kTransitionDuration * 3);
        RunLoop::main().runPending();

        // Closing a screen before its presentation finished must leave the root's view unhidden
        // and the presented link cleared.
        EXPECT_FALSE(root->view()->isHidden());
        EXPECT_FALSE(modal->view()->superview());
        EXPECT_FALSE(root->presentedViewController());
        EXPECT_EQ(take(), (Journal { "modal willDisappear", "root willAppear", "modal didDisappear", "root didAppear" }));
    }
}
