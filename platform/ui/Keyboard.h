#pragma once

#include "View.h"

#include "platform/foundation/Lifetime.h"

#include <memory>
#include <string>

namespace platform {

class KeyboardView;
class Window;

// What the keyboard notifications carry: where the keyboard stands before
// and after the move, in window coordinates, and how long the move lasts.
struct KeyboardInfo {
    Rect frameBegin;
    Rect frameEnd;
    double duration { 0 };
};

// The on-screen keyboard, one for the whole app as on the handset. It rises
// over a window while a view of that window holds the focus (the window
// keeps its first responder and says when it changes) and goes when none
// does; it posts the notifications below (with a KeyboardInfo as the
// object) as it starts and ends each move. Its keys go to that window.
class Keyboard {
public:
    static constexpr char const* kWillShowNotification = "UIKeyboardWillShowNotification";
    static constexpr char const* kDidShowNotification = "UIKeyboardDidShowNotification";
    static constexpr char const* kWillHideNotification = "UIKeyboardWillHideNotification";
    static constexpr char const* kDidHideNotification = "UIKeyboardDidHideNotification";
    static constexpr double kHeight = 216;
    static constexpr double kAnimationDuration = 0.25;

    static Keyboard& shared();
    // Test-only: a fresh keyboard, down.
    static void resetForTesting();

    // Up or on its way up.
    bool isVisible() const { return m_visible; }
    // Where it stands when up, in window coordinates.
    static Rect shownFrame();

    // A view of `window` took the focus: the keyboard rises over it, or
    // stays up and moves there.
    void show(Window& window);
    // `window` has no focus any more: the keyboard goes down, unless it
    // serves another window by now.
    void hide(Window const& window);
    // The keys, once it first rose.
    std::shared_ptr<KeyboardView> view() const;
    // The title its return key shows: the one the focused field asks for.
    std::string returnKeyTitle() const;

private:
    void post(char const* name, KeyboardInfo const& info);

    std::weak_ptr<Window> m_window;
    bool m_visible { false };
    std::shared_ptr<KeyboardView> m_view;
    LifetimeToken m_lifetime;
};

}
