#pragma once

#include "View.h"

#include <memory>
#include <string_view>

namespace platform {

class KeyboardView;

// What the keyboard notifications carry: where the keyboard stands before
// and after the move, in window coordinates, and how long the move lasts.
struct KeyboardInfo {
    Rect frameBegin;
    Rect frameEnd;
    double duration { 0 };
};

// The on-screen keyboard. It rises while a view is first responder and goes
// when none is; it posts the notifications below (with a KeyboardInfo as
// the object) as it starts and ends each move. Moving the focus from one
// field to another keeps it up. Keys reach the first responder when it
// takes them (KeyInput); the touch driver and the window host type here.
class Keyboard {
public:
    static constexpr char const* kWillShowNotification = "UIKeyboardWillShowNotification";
    static constexpr char const* kDidShowNotification = "UIKeyboardDidShowNotification";
    static constexpr char const* kWillHideNotification = "UIKeyboardWillHideNotification";
    static constexpr char const* kDidHideNotification = "UIKeyboardDidHideNotification";
    static constexpr double kHeight = 216;
    static constexpr double kAnimationDuration = 0.25;

    static Keyboard& shared();
    // Test-only: a fresh keyboard, down, with no first responder.
    static void resetForTesting();

    std::shared_ptr<View> firstResponder() const { return m_responder.lock(); }
    // Up or on its way up.
    bool isVisible() const { return m_visible; }
    // Where it stands when up, in window coordinates.
    static Rect shownFrame();

    // Makes `view` the first responder after the current one let go;
    // answers false when that one refused.
    bool attach(std::shared_ptr<View> view);
    // `view` lets go; the keyboard goes down unless another view takes over.
    void detach(View const& view);

    // Keys. A line break in `text` presses return.
    void type(std::string_view text);
    void deleteBackward();
    void pressReturn();
    std::string returnKeyTitle() const;

private:
    void show(std::shared_ptr<View> const& responder);
    void hide();
    void post(char const* name, KeyboardInfo const& info);

    std::weak_ptr<View> m_responder;
    bool m_visible { false };
    bool m_switching { false };
    std::shared_ptr<KeyboardView> m_view;
    std::shared_ptr<int> m_alive { std::make_shared<int>(0) };
};

}
