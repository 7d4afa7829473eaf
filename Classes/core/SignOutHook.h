#pragma once

#include "platform/foundation/SharedResets.h"

#include <functional>
#include <utility>

// What else ends with the session: the sessions of other services the
// person reached through this app (Facebook's, for sharing). The model knows
// none of them; the app connects them at launch, and until then a sign-out
// ends only our own session.
class SignOutHook {
public:
    using Action = std::function<void()>;

    static void setCurrent(Action action) { slot() = std::move(action); }
    static void run()
    {
        if (auto const& action = slot())
            action();
    }

private:
    static Action& slot()
    {
        static Action action;
        [[maybe_unused]] static bool const entered = (platform::registerReset(platform::ResetStage::State, "SignOutHook", [] { slot() = nullptr; }), true);
        return action;
    }
};
