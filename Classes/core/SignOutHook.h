#pragma once

#include <memory>
#include <utility>

namespace platform {
class ViewController;
}

// What a sign-out asks of the interface: the screen the sign-in screen is
// shown over, and every tab put back to its first screen. The model knows
// no screen; the app delegate stands behind this from launch.
class SignOutHook {
public:
    virtual ~SignOutHook() = default;

    // The screen in front of the first tab, or null when there is none.
    virtual std::shared_ptr<platform::ViewController> signInPresenter() = 0;
    virtual void resetTabs() = 0;

    static std::shared_ptr<SignOutHook> current() { return slot().lock(); }
    static void setCurrent(std::weak_ptr<SignOutHook> hook) { slot() = std::move(hook); }

private:
    static std::weak_ptr<SignOutHook>& slot()
    {
        static std::weak_ptr<SignOutHook> hook;
        return hook;
    }
};
