#pragma once

#include "Window.h"

#include "platform/foundation/RunLoop.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class AlertView;
class ActionSheet;
class NavigationController;
class ScrollView;
class TabBarController;
class ViewController;

// A finger and a pair of eyes on a window, shared by the tests and the
// window host. It touches as a person does (a touch on scrolling content
// waits a moment to see whether it becomes a drag; a drag steals the touch
// from the content), types on the keyboard, and reads back what is on
// screen. Time passes on the main run loop's clock: a manual clock is moved
// on, a real one is waited for.
class TouchDriver {
public:
    // The key window when none is given.
    explicit TouchDriver(std::shared_ptr<Window> window = nullptr);
    ~TouchDriver();
    TouchDriver(TouchDriver const&) = delete;
    TouchDriver& operator=(TouchDriver const&) = delete;

    std::shared_ptr<Window> window() const;

    // Lets `seconds` pass, running what falls due.
    static void wait(double seconds);

    static constexpr double kTapDuration = 0.1;
    static constexpr double kStepInterval = 1.0 / 60;

    // Touches, in window coordinates. touchDown answers whether a view took it.
    bool touchDown(Point location);
    void touchMove(Point location);
    void touchUp(Point location);
    void cancelTouch();
    bool isTouching() const { return m_touch.has_value(); }
    // Down, held for `hold` seconds, up. Answers whether a view took it.
    bool tap(Point location, double hold = kTapDuration);
    // Taps the middle of the visible part of `view`.
    bool tap(View const& view, double hold = kTapDuration);
    // Taps the frontmost text on screen that reads `text` exactly.
    bool tapText(std::string_view text, double hold = kTapDuration);
    // Moves along `path` in steps of kStepInterval over `seconds`, then lifts.
    void drag(std::vector<Point> const& path, double seconds);
    void drag(Point from, Point to, double seconds) { drag(std::vector<Point> { from, to }, seconds); }

    // The mouse wheel: turns that follow one another drag the scroll view
    // under `location` as a finger would, `distance` points each (positive
    // pulls the content down), and let go once the wheel has rested
    // kWheelRest seconds, so that pulling a list past its top works as a
    // finger's pull does.
    static constexpr double kWheelRest = 0.15;
    void scrollWheel(Point location, double distance);

    // Keys go to the first responder.
    void type(std::string_view text);
    void pressReturn();
    void deleteBackward();
    // The focus moves to the next text field of the frontmost screen, in
    // reading order, round to the first after the last (a desktop's Tab).
    // Answers whether a field took it.
    bool focusNextField();

    // Reading the screen.
    struct TextOnScreen {
        std::string text;
        // Window coordinates, cut to what shows.
        Rect rect;
        std::shared_ptr<View> view;
    };
    // Every text a person can see now, back to front.
    std::vector<TextOnScreen> textsOnScreen() const;
    std::vector<std::string> visibleTexts() const;
    bool isTextVisible(std::string_view text) const;
    // All visible texts, one per line, for failure messages.
    std::string describeScreen() const;
    // Whether the control (or label) showing `text` is enabled; absent when
    // no such text shows.
    std::optional<bool> isEnabled(std::string_view text) const;

    std::shared_ptr<View> viewWithTag(int tag) const;
    std::vector<std::shared_ptr<View>> viewsWithText(std::string_view text) const;
    template<typename Kind>
    std::vector<std::shared_ptr<Kind>> viewsOfClass() const
    {
        std::vector<std::shared_ptr<Kind>> found;
        if (auto root = window())
            collect<Kind>(root, found);
        return found;
    }

    static std::vector<std::shared_ptr<AlertView>> alerts();
    static std::vector<std::shared_ptr<ActionSheet>> sheets();
    // Presses the button titled `title` on the newest open alert or sheet
    // that has one.
    static bool pressAlertButton(std::string_view title);

    // The screens: the window's root, then each presented one in turn.
    std::vector<std::shared_ptr<ViewController>> presentedChain() const;
    // The screen a person looks at: the top of the frontmost navigation
    // stack or tab.
    std::shared_ptr<ViewController> visibleViewController() const;
    std::shared_ptr<TabBarController> tabBarController() const;
    std::optional<std::size_t> selectedTab() const;
    // The titles of the frontmost navigation stack, root first.
    std::vector<std::string> navigationStack() const;
    std::shared_ptr<NavigationController> navigationController() const;

    // Whether anything on screen changed since it was last drawn, or moves.
    bool screenNeedsDrawing() const;

private:
    template<typename Kind>
    static void collect(std::shared_ptr<View> const& view, std::vector<std::shared_ptr<Kind>>& found)
    {
        if (auto match = std::dynamic_pointer_cast<Kind>(view))
            found.push_back(match);
        for (auto const& child : std::vector(view->subviews()))
            collect<Kind>(child, found);
    }

    struct ActiveTouch {
        std::weak_ptr<View> view;
        std::weak_ptr<ScrollView> scrollView;
        Point start;
        Point last;
        bool delivered { false };
        bool scrolling { false };
        TimerHandle pending { 0 };
    };
    struct WheelDrag {
        std::weak_ptr<ScrollView> scrollView;
        Point anchor;
        double travel { 0 };
        TimerHandle rest { 0 };
    };
    Touch makeTouch(Point location) const;
    void deliverBegan();
    void endWheelDrag();

    std::weak_ptr<Window> m_window;
    std::optional<ActiveTouch> m_touch;
    std::optional<WheelDrag> m_wheel;
    std::shared_ptr<int> m_alive { std::make_shared<int>(0) };
};

}
