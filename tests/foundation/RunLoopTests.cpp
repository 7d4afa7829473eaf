/*
 * Exercises the run loop on the manual clock of the handset fixture: advancing the clock fires
 * each call that falls due within the advance, in time order, including calls scheduled by other
 * calls. Delayed and repeating calls each name a target held by shared_ptr and are skipped or
 * stopped once it is gone; they can also be cancelled by handle or by target. Other tests post
 * work from other threads, run on a real steady clock, check that a handle outliving its loop
 * drops what is posted, and check that clearing the wake handler waits for a wake-up in progress.
 */
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using platform::RunLoop;

namespace {

// Members start in declaration order, so the handset fixture exists before RunLoop::main() is
// bound; owner lives as long as the test, keeping calls aimed at it eligible.
class RunLoopTest : public ::testing::Test {
protected:
    testing_support::HandsetFixture handset;
    RunLoop& loop = RunLoop::main();
    std::shared_ptr<int> owner = std::make_shared<int>(0);
    std::vector<std::string> fired;

    auto record(std::string name)
    {
        return [this, name] { fired.push_back(name + "@" + std::to_string(handset.clock().now())); };
    }
};

// The first advance stops just short of 0.2, so nothing fires; the second fires a at 0.2, then b
// and c at 0.5 in the order they were scheduled, while late at 2.0 stays pending and the clock
// ends at 1.0.
TEST_F(RunLoopTest, DelayedCallsFireInTimeOrderWithTiesInSchedulingOrder)
{
    loop.after(0.5, owner, record("b"));
    loop.after(0.2, owner, record("a"));
    loop.after(0.5, owner, record("c"));
    loop.after(2.0, owner, record("late"));

    handset.clock().advance(0.19);
    EXPECT_TRUE(fired.empty());

    handset.clock().advance(0.81);
    EXPECT_EQ(fired, (std::vector<std::string> { "a@0.200000", "b@0.500000", "c@0.500000" }));
    EXPECT_DOUBLE_EQ(handset.clock().now(), 1.0);
}

// outer fires at 0.3 and schedules inner for 0.6, still inside the one-second advance; inner
// schedules innermost with zero delay at 0.6, while the 5.0 call falls at 5.3 and never fires.
TEST_F(RunLoopTest, CallsScheduledByCallsFireWithinTheSameAdvance)
{
    loop.after(0.3, owner, [this] {
        fired.push_back("outer");
        loop.after(0.3, owner, [this] {
            fired.push_back("inner@" + std::to_string(handset.clock().now()));
            loop.after(0.0, owner, record("innermost"));
        });
        loop.after(5.0, owner, record("outside the window"));
    });

    handset.clock().advance(1.0);

    EXPECT_EQ(fired, (std::vector<std::string> { "outer", "inner@0.600000", "innermost@0.600000" }));
}

TEST_F(RunLoopTest, ACallWhoseTargetHasGoneNeverRuns)
{
    auto screen = std::make_shared<int>(1);
    loop.after(1.0, screen, record("gone"));
    loop.after(1.0, owner, record("kept"));
    screen.reset();

    handset.clock().advance(1.0);

    EXPECT_EQ(fired, (std::vector<std::string> { "kept@1.000000" }));
}

// cancelAll(other) removes both the one-shot and the repeating call, so over two seconds only kept
// fires, at 1.0.
TEST_F(RunLoopTest, CallsCanBeCancelledByHandleAndByTarget)
{
    auto other = std::make_shared<int>(2);
    auto byHandle = loop.after(1.0, owner, record("by handle"));
    loop.after(1.0, other, record("other 1"));
    loop.every(0.25, other, record("other repeating"));
    loop.after(1.0, owner, record("kept"));

    loop.cancel(byHandle);
    loop.cancelAll(other);
    EXPECT_FALSE(loop.isScheduled(byHandle));

    handset.clock().advance(2.0);
    EXPECT_EQ(fired, (std::vector<std::string> { "kept@1.000000" }));
}

// timer is captured by reference and is set before any call fires, since calls only run during
// advance; ten seconds would allow twenty firings, but the third cancels itself.
TEST_F(RunLoopTest, RepeatingTimerFiresEachIntervalUntilCancelledFromItsOwnCall)
{
    int count = 0;
    platform::TimerHandle timer = 0;
    timer = loop.every(0.5, owner, [&] {
        if (++count == 3)
            loop.cancel(timer);
    });

    handset.clock().advance(10.0);

    EXPECT_EQ(count, 3);
    EXPECT_FALSE(loop.isScheduled(timer));
}

// The timer fires at 1.0 and 2.0; once the target is reset, five more seconds bring no firing and
// the timer is unscheduled.
TEST_F(RunLoopTest, RepeatingTimerStopsWhenItsTargetGoes)
{
    auto screen = std::make_shared<int>(1);
    int count = 0;
    auto timer = loop.every(1.0, screen, [&] { ++count; });
    handset.clock().advance(2.0);
    screen.reset();
    handset.clock().advance(5.0);

    EXPECT_EQ(count, 2);
    EXPECT_FALSE(loop.isScheduled(timer));
}

// All 100 posts finish before the loop runs; runUntil must drain them within 5 seconds, in post
// order, and the flag records any call run off the loop thread.
TEST_F(RunLoopTest, WorkPostedFromOtherThreadsRunsOnTheLoopInPostOrder)
{
    std::vector<int> order;
    std::atomic<bool> onLoopThread { true };
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            loop.post([&, i] {
                order.push_back(i);
                if (!loop.isLoopThread())
                    onLoopThread = false;
            });
    });
    worker.join();

    ASSERT_TRUE(loop.runUntil([&] { return order.size() == 100; }, 5.0));
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_TRUE(onLoopThread);
}

TEST_F(RunLoopTest, UnixTimeComesFromTheSameClock)
{
    handset.clock().setUnixTime(1'000'000'000);
    handset.clock().advance(2.5);
    EXPECT_DOUBLE_EQ(loop.unixTime(), 1'000'000'002.5);
}

TEST(RunLoopOnTheRealClock, DelayedCallFiresAfterItsDelayAndQuitEndsRun)
{
    RunLoop loop(std::make_shared<platform::SteadyClock>());
    double const start = loop.now();
    double firedAt = 0;
    loop.after(0.05, [&] {
        firedAt = loop.now();
        loop.quit();
    });
    loop.run();
    EXPECT_GE(firedAt - start, 0.05);
    EXPECT_LT(firedAt - start, 2.0);
}

}

// A worker that ends after the loop it answers to has gone: its answer is
// dropped where it is posted, and nothing of the loop is touched (the
// address sanitizer would report a freed loop being written to).
TEST(LoopHandle, AWorkerEndingAfterItsLoopHasGoneTouchesNothingAndItsAnswerIsDropped)
{
    // The worker posts only after the loop is destroyed, so post() must report false and drop the
    // call together with the held value it captured.
    auto loop = std::make_shared<RunLoop>(std::make_shared<platform::ManualClock>());
    auto answer = loop->handle();
    EXPECT_TRUE(answer.isAlive());

    std::promise<void> loopGone;
    auto const goneFuture = loopGone.get_future().share();
    std::atomic<bool> answerRan { false };
    std::atomic<int> posted { -1 };
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> heldWeakly = held;
    std::thread worker([answer, goneFuture, &answerRan, &posted, held = std::move(held)]() mutable {
        goneFuture.wait();
        posted = answer.post([&answerRan, held = std::move(held)] { answerRan = true; }) ? 1 : 0;
    });
    // Work already waiting on the loop goes with it, unrun.
    loop->post([&answerRan] { answerRan = true; });
    loop.reset();
    loopGone.set_value();
    worker.join();

    EXPECT_EQ(posted.load(), 0);
    EXPECT_FALSE(answerRan);
    EXPECT_TRUE(heldWeakly.expired()) << "the dropped answer lets go of what it held";
    EXPECT_FALSE(answer.isAlive());
}

TEST_F(RunLoopTest, WorkPostedThroughAHandleRunsOnTheLoopLikeAnyOther)
{
    auto answer = loop.handle();
    std::thread worker([answer, this] { EXPECT_TRUE(answer.post(record("handed"))); });
    worker.join();
    loop.runPending();
    EXPECT_EQ(fired, (std::vector<std::string> { "handed@0.000000" }));
}

TEST(LoopHandle, TheMainLoopOfTheTestBeforeIsGoneAfterTheResetAndItsHandleTakesNothing)
{
    // The main loop lasts as long as its fixture: a handle taken before the reset posts nothing,
    // and the next fixture's main loop does not run it.
    auto before = std::make_unique<testing_support::HandsetFixture>();
    auto answer = RunLoop::main().handle();
    before.reset();
    EXPECT_FALSE(answer.isAlive());
    bool ran = false;
    EXPECT_FALSE(answer.post([&ran] { ran = true; }));
    testing_support::HandsetFixture after;
    RunLoop::main().runPending();
    EXPECT_FALSE(ran);
}

// A host takes down what its wake handler reaches (the window) once it has
// set none. A wake-up another thread is giving at that moment ends first,
// and none comes after.
TEST_F(RunLoopTest, SettingNoWakeHandlerWaitsForTheWakeUpAnotherThreadIsGiving)
{
    // The first wake-up blocks until the releaser sees clearing set, so setWakeHandler(nullptr) is
    // called while that wake-up is still running and must wait for it to end before returning.
    std::promise<void> entered;
    std::promise<void> letGo;
    auto const letGoFuture = letGo.get_future().share();
    std::atomic<int> calls { 0 };
    std::atomic<bool> clearing { false };
    std::atomic<bool> returned { false };
    std::atomic<bool> endedBeforeTheReturn { false };
    loop.setWakeHandler([&] {
        if (calls++ > 0)
            return;
        entered.set_value();
        letGoFuture.wait();
        endedBeforeTheReturn = !returned;
    });
    std::thread poster([&] { loop.post([] {}); });
    entered.get_future().wait();
    // Lets the wake-up go once the host has begun to set none.
    std::thread releaser([&] {
        while (!clearing)
            std::this_thread::yield();
        letGo.set_value();
    });
    clearing = true;
    loop.setWakeHandler(nullptr);
    returned = true;
    releaser.join();
    poster.join();
    EXPECT_TRUE(endedBeforeTheReturn);

    // A post after the handler is cleared must not call it, so calls stays at 1; runPending drains
    // the posted empty calls.
    std::thread later([&] { loop.post([] {}); });
    later.join();
    EXPECT_EQ(calls.load(), 1) << "no wake-up after";
    loop.runPending();
}
