/*
 * Posts on NotificationCenter::shared() are queued on the main RunLoop and reach observers only
 * when that loop runs its pending work, in the order they were posted. Each observer is registered
 * under an owner shared_ptr and a name. It can be removed by owner, by owner and name, or by the
 * token addObserver returns, and once its owner is released it hears nothing. A removal made by
 * one handler already holds for the rest of the same delivery.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using platform::Notification;
using platform::NotificationCenter;

namespace {

// received records handlers in the order they are called; deliver() runs what the posts queued on
// the main loop.
class NotificationCenterTest : public ::testing::Test {
protected:
    testing_support::HandsetFixture handset;
    NotificationCenter& center = NotificationCenter::shared();
    std::vector<std::string> received;

    void deliver() { platform::RunLoop::main().runPending(); }
};

TEST_F(NotificationCenterTest, DeliversOnTheLoopInPostOrderWithTheObject)
{
    // The int only serves as an owner; its value is never read.
    auto button = std::make_shared<int>(0);
    center.addObserver(button, "QVAccount_AvatarUpdated", [&](Notification const& note) {
        received.push_back(note.name + ":" + std::any_cast<std::string>(note.object));
    });
    center.addObserver(button, "QVAccount_AvatarCleared", [&](Notification const& note) {
        received.push_back(note.name + (note.object.has_value() ? ":object" : ":none"));
    });

    // Cleared is delivered first although it was registered second, so the order is the post
    // order. A post without an object reaches its handler with an empty note.object.
    center.post("QVAccount_AvatarCleared");
    center.post("QVAccount_AvatarUpdated", std::string("http://a/1.png"));
    EXPECT_TRUE(received.empty()) << "nothing is delivered before the loop runs";

    deliver();
    EXPECT_EQ(received, (std::vector<std::string> { "QVAccount_AvatarCleared:none", "QVAccount_AvatarUpdated:http://a/1.png" }));
}

TEST_F(NotificationCenterTest, ObserversThatHaveGoneOrWereRemovedHearNothing)
{
    auto gone = std::make_shared<int>(0);
    auto removed = std::make_shared<int>(0);
    auto removedByName = std::make_shared<int>(0);
    auto kept = std::make_shared<int>(0);
    center.addObserver(gone, "N", [&](auto&) { received.push_back("gone"); });
    center.addObserver(removed, "N", [&](auto&) { received.push_back("removed"); });
    center.addObserver(removedByName, "N", [&](auto&) { received.push_back("removed by name"); });
    center.addObserver(removedByName, "Other", [&](auto&) { received.push_back("other"); });
    auto token = center.addObserver(kept, "N", [&](auto&) { received.push_back("token"); });
    center.addObserver(kept, "N", [&](auto&) { received.push_back("kept"); });

    // Removing by owner drops all of that owner's observers. Removing by owner and name leaves its
    // "Other" observer, and removing by token leaves the other observer kept registered.
    gone.reset();
    center.removeObserver(removed);
    center.removeObserver(removedByName, "N");
    center.removeObserver(token);
    center.post("N");
    center.post("Other");
    deliver();

    // "kept" comes before "other" because N was posted first.
    EXPECT_EQ(received, (std::vector<std::string> { "kept", "other" }));
}

TEST_F(NotificationCenterTest, AnObserverRemovedByAnEarlierHandlerIsNotCalled)
{
    auto first = std::make_shared<int>(0);
    auto second = std::make_shared<int>(0);
    // first runs before second, so second is taken out before its turn in the same delivery.
    center.addObserver(first, "N", [&](auto&) {
        received.push_back("first");
        center.removeObserver(second);
    });
    center.addObserver(second, "N", [&](auto&) { received.push_back("second"); });

    center.post("N");
    deliver();
    EXPECT_EQ(received, (std::vector<std::string> { "first" }));
}

}
