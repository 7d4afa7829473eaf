#pragma once

#include "SharedResets.h"

#include <memory>
#include <typeinfo>

namespace platform {

// Where a shared singleton lives: empty until its first use, then holding the
// one instance for the rest of the process. A class's test-only hook empties
// or refills it, so that the next use makes a fresh instance; the first
// instance made enters that hook in the shared resets.
template <typename T>
class SharedSlot {
public:
    // The held instance; while there is none, the one `make` answers.
    template <typename Make>
    static std::shared_ptr<T> const& instance(Make make)
    {
        auto& value = held();
        if (!value) {
            value = make();
            enterReset();
        }
        return value;
    }

    // The held instance, made with T's default constructor when needed.
    static std::shared_ptr<T> const& instance()
    {
        return instance([] { return std::make_shared<T>(); });
    }

    // What the slot holds now, perhaps nothing: for a test hook that puts
    // something else in or tidies up before emptying it.
    static std::shared_ptr<T>& held()
    {
        static std::shared_ptr<T> value;
        return value;
    }

    static void reset() { held().reset(); }

    // Enters T's test reset, once: a later entry under the same name is
    // ignored.
    static void enterReset()
    {
        if constexpr (requires { T::resetForTesting(); })
            registerReset(ResetStage::State, typeid(T).name(), [] { T::resetForTesting(); });
        else if constexpr (requires { T::resetSharedForTesting(); })
            registerReset(ResetStage::State, typeid(T).name(), [] { T::resetSharedForTesting(); });
    }
};

}
