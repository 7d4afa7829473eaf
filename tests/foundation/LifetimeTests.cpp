#include "platform/foundation/Lifetime.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using platform::LifetimeToken;
using platform::weakAction;

namespace {

struct Base : std::enable_shared_from_this<Base> {
    virtual ~Base() = default;
};

// A screen-like object below a shared base, as the views and controllers
// are: its own members are what the callbacks reach.
struct Screen : Base {
    std::vector<std::string> heard;
    void tapped() { heard.push_back("tapped"); }
    void named(std::string const& name) { heard.push_back("named " + name); }
};

// An object no shared_ptr owns, which hands out its token.
struct Holder {
    LifetimeToken token;
};

}

// What a callback held past its object does, for each way of holding one.
TEST(Lifetime, ACallbackRunsWhileItsObjectLivesAndDoesNothingAfter)
{
    struct Case {
        char const* name;
        std::function<void(std::string const&)> (*make)(std::shared_ptr<Screen> const&);
        std::vector<std::string> heard;
    };
    Case const cases[] = {
        { "a member that takes no argument drops the caller's",
            [](std::shared_ptr<Screen> const& screen) -> std::function<void(std::string const&)> { return weakAction(*screen, &Screen::tapped); },
            { "tapped" } },
        { "a member that takes the caller's argument gets it",
            [](std::shared_ptr<Screen> const& screen) -> std::function<void(std::string const&)> { return weakAction(*screen, &Screen::named); },
            { "named Kim" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = std::make_shared<Screen>();
        auto callback = c.make(screen);
        callback("Kim");
        EXPECT_EQ(screen->heard, c.heard);

        std::weak_ptr<Screen> gone = screen;
        screen.reset();
        EXPECT_TRUE(gone.expired()) << "the callback does not keep its object";
        EXPECT_NO_FATAL_FAILURE(callback("Kim"));
    }
}

// An object its owner has not taken yet (in its constructor) has no weak
// self: its actions never run, which is why a constructor uses a token.
TEST(Lifetime, AWeakActionOfAnObjectWithoutAnOwnerNeverRuns)
{
    Screen unowned;
    auto callback = weakAction(unowned, &Screen::tapped);
    callback();
    EXPECT_TRUE(unowned.heard.empty());
}

TEST(Lifetime, ATokenExpiresWithItsObjectAndACopyHasItsOwn)
{
    auto holder = std::make_unique<Holder>();
    std::weak_ptr<void> held = holder->token;
    int calls = 0;
    auto guarded = holder->token.guard([&calls] { ++calls; });
    guarded();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(held.expired());

    Holder copy = *holder;
    std::weak_ptr<void> heldCopy = copy.token;
    bool const shared = !heldCopy.owner_before(held) && !held.owner_before(heldCopy);
    EXPECT_FALSE(shared) << "a copy's token is not the original's";

    holder.reset();
    EXPECT_TRUE(held.expired());
    guarded();
    EXPECT_EQ(calls, 1) << "nothing runs once the object has gone";
    EXPECT_FALSE(heldCopy.expired()) << "the copy lives on";
    int stray = 0;
    auto late = copy.token.guard([&stray] { ++stray; });
    copy.token = LifetimeToken();
    late();
    EXPECT_EQ(stray, 1) << "assigning keeps the object's own token";
}
