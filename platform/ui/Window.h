#pragma once

#include "StatusBar.h"
#include "ViewController.h"

#include "platform/foundation/RunLoop.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ButtonPanel;
class Control;
class KeyInput;
class NavigationController;
class ScrollView;

// The top of a view tree, the size of the screen. The handset's status bar
// runs across its top and the root controller's view fills the rest, as do
// presented screens; alerts and sheets go on top of it all. A window stays
// hidden until makeKeyAndVisible().
//
// The window takes a person's events and routes them: touches go to the
// view under the finger (a touch on scrolling content waits a moment to see
// whether it becomes a drag; a drag steals the touch from the content), the
// mouse wheel drags the list under the pointer, keys go to the first
// responder, which the window keeps, and Tab moves it along the fields. The
// desktop's window host and the tests' touch driver hand their events to
// these same calls.
class Window : public View {
public:
    Window();
    explicit Window(Rect const& frame);

    std::shared_ptr<ViewController> const& rootViewController() const { return m_root; }
    void setRootViewController(std::shared_ptr<ViewController> controller);

    // Where the screens go: the window below its status bar.
    Rect contentFrame() const;
    std::shared_ptr<StatusBar> const& statusBar() const { return m_statusBar; }
    bool isStatusBarHidden() const { return m_statusBar->isHidden(); }
    void setStatusBarHidden(bool hidden);

    void makeKeyAndVisible();
    bool isKeyWindow() const;
    static std::shared_ptr<Window> keyWindow();
    // Test-only: forgets the key window.
    static void resetForTesting();

    void layoutSubviews() override;
    // Brings every layout in the tree up to date, as drawing would, so that
    // what is touched or read is what would be on screen.
    void layoutTree();
    // Whether anything on screen changed since it was last drawn, or moves.
    bool needsDrawing() const;

    // The screens: the root, then each presented one in turn.
    std::vector<std::shared_ptr<ViewController>> presentedChain() const;
    // The navigation stack in front: in the frontmost screen, through its
    // tabs and stacks.
    std::shared_ptr<NavigationController> frontNavigationController() const;

    // Touches, in window coordinates. touchDown answers whether a view took
    // it; a new touch ends the one before.
    bool touchDown(Point location);
    void touchMove(Point location);
    void touchUp(Point location);
    void cancelTouch();
    bool isTouching() const { return m_touch.has_value(); }

    // The mouse wheel: turns that follow one another drag the scroll view
    // under `location` as a finger would, `distance` points each (positive
    // pulls the content down), and let go once the wheel has rested
    // kWheelRest seconds, so that pulling a list past its top works as a
    // finger's pull does. While a finger holds the content the wheel does
    // nothing.
    static constexpr double kWheelRest = 0.15;
    void scrollWheel(Point location, double distance);
    // Over a scroll view that zooms (a picture to crop), the wheel zooms
    // instead: turned away from the user by this many points, the picture
    // doubles in size; towards the user, it halves.
    static constexpr double kWheelPointsPerDoubling = 200;
    // A pinch, or the wheel over a zooming view: zooms the scroll view under
    // `location` by `factor` around that point. Answers whether one zoomed
    // (or could, but is at its bound).
    bool zoom(Point location, double factor);

    // Keyboard focus: the one view that takes the keys. The on-screen
    // keyboard shows while a view holds it. Views ask through
    // becomeFirstResponder() and resignFirstResponder().
    std::shared_ptr<View> firstResponder() const { return m_firstResponder.lock(); }
    // Gives the focus to `view` once the view holding it let go; false when
    // that one refused.
    bool makeFirstResponder(std::shared_ptr<View> view);
    // `view` lets go; the keyboard goes down unless another view takes over.
    void releaseFirstResponder(View const& view);

    // Keys go to the first responder. A line break in `text` presses return.
    void type(std::string_view text);
    // Text pasted into the first responder: it presses no key. A text box
    // keeps its line breaks; in a one-line field each becomes a space, as
    // on the handset.
    void paste(std::string_view text);
    void pressReturn();
    void deleteBackward();
    // The title the keyboard's return key shows for the first responder.
    std::string returnKeyTitle() const;
    // The focus moves to the next field or text box of the frontmost
    // screen, in reading order, round to the first after the last (a
    // desktop's Tab).
    // Answers whether a field took it.
    bool focusNextField();

    // The handset's back button: off the top of the stack in front (or out
    // of the photo chooser), unless an alert or a sheet waits for an answer.
    void goBack();
    // The desktop's Escape, which does no more than a finger could. An
    // open alert or sheet is answered with its cancel button where that
    // only closes it (else Escape waits, as the panel does, for a tap);
    // while something blocks touches (a progress overlay) nothing happens;
    // a field being edited lets go first, keeping its text; a screen
    // presented over the others is left as its Cancel leaves it (asking
    // first where that asks, and not at all where that would drop what
    // was typed); else the back button.
    void pressEscape();
    // Whether a view on screen keeps every touch from what lies below it.
    bool touchesBlocked() const;
    // Whether the keys are held from the fields: an alert or sheet waits
    // for its answer, or something blocks every touch.
    bool keysHeld() const { return frontPanel() || touchesBlocked(); }
    // Presses `control` as a tap on the middle of it would, if a tap there
    // would reach it: enabled, shown and not covered. Answers whether it
    // was pressed.
    bool tapIfReachable(Control& control);
    // The newest alert or sheet on screen. While one is open it takes every
    // key: Return presses its default button, Escape its cancel button where
    // that only closes it, and typing, deleting, pasting and Tab do nothing.
    static std::shared_ptr<ButtonPanel> frontPanel();
    // Something dropped on the window: a file while the photo chooser shows
    // is a picture for the handset's photo folder; anything else reaches the
    // app as an address opened from elsewhere on the handset (a deep link).
    void drop(std::string const& dropped, bool isFile);

private:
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
    std::shared_ptr<KeyInput> keyInput() const;

    std::shared_ptr<ViewController> m_root;
    std::shared_ptr<StatusBar> m_statusBar;
    std::optional<ActiveTouch> m_touch;
    std::optional<WheelDrag> m_wheel;
    std::weak_ptr<View> m_firstResponder;
    // While the focus passes from one view to another, the keyboard stays up.
    bool m_switchingFocus { false };
};

}
