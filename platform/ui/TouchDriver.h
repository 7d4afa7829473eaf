#pragma once

#include "Window.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class AlertView;
class ActionSheet;
class NavigationController;
class TabBarController;
class ViewController;

// A finger and a pair of eyes on a window, for the tests and the script
// runner. It touches, turns the wheel and types as a person does, handing
// each event to the window's own dispatch (the one the desktop's events go
// through), and reads back what is on screen. Time passes on the main run
// loop's clock: a manual clock is moved on, a real one is waited for.
class TouchDriver {
public:
    // The key window when none is given.
    explicit TouchDriver(std::shared_ptr<Window> window = nullptr);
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
    bool isTouching() const;
    // Down, held for `hold` seconds, up. Answers whether a view took it.
    bool tap(Point location, double hold = kTapDuration);
    // Taps the middle of the visible part of `view`.
    bool tap(View const& view, double hold = kTapDuration);
    // Taps the frontmost text on screen that reads `text` exactly.
    bool tapText(std::string_view text, double hold = kTapDuration);
    // Moves along `path` in steps of kStepInterval over `seconds`, then lifts.
    void drag(std::vector<Point> const& path, double seconds);
    void drag(Point from, Point to, double seconds) { drag(std::vector<Point> { from, to }, seconds); }

    // The mouse wheel, as Window::scrollWheel takes it.
    static constexpr double kWheelRest = Window::kWheelRest;
    void scrollWheel(Point location, double distance);

    // Keys go to the window's first responder.
    std::shared_ptr<View> firstResponder() const;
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

    // Every control a person can see that is not wholly within reach: part
    // of it lies outside the window, over the status bar, or under another
    // view (a tab bar, a toolbar), each as "KIND (x, y, w x h): why", with
    // its title where it shows one. Empty when every control can be touched
    // all over.
    std::vector<std::string> misplacedControls() const;

    std::shared_ptr<View> viewWithTag(int tag) const;
    std::vector<std::shared_ptr<View>> viewsWithText(std::string_view text) const;
    template <typename Kind>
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
    template <typename Kind>
    static void collect(std::shared_ptr<View> const& view, std::vector<std::shared_ptr<Kind>>& found)
    {
        if (auto match = std::dynamic_pointer_cast<Kind>(view))
            found.push_back(match);
        for (auto const& child : std::vector(view->subviews()))
            collect<Kind>(child, found);
    }

    std::weak_ptr<Window> m_window;
};

}
