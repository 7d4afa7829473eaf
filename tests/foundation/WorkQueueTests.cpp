#include "platform/foundation/WorkQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

TEST(WorkQueue, WorkRunsAwayFromThePosterInPostOrderAndFinishesBeforeTheQueueGoes)
{
    std::vector<int> order;
    std::mutex mutex;
    std::atomic<bool> onPoster { false };
    auto const poster = std::this_thread::get_id();
    {
        WorkQueue queue(1);
        for (int index = 0; index < 50; ++index) {
            queue.post([&, index] {
                if (std::this_thread::get_id() == poster)
                    onPoster = true;
                std::lock_guard lock(mutex);
                order.push_back(index);
            });
        }
        queue.post(nullptr);
    }
    ASSERT_EQ(order.size(), 50u);
    for (int index = 0; index < 50; ++index)
        EXPECT_EQ(order[std::size_t(index)], index);
    EXPECT_FALSE(onPoster);
}

TEST(WorkQueue, FinishWaitsForWhatIsPostedAlsoByTheWorkItselfAndTheQueueGoesOnAfterwards)
{
    WorkQueue queue(2);
    std::atomic<int> done { 0 };
    for (int index = 0; index < 20; ++index) {
        queue.post([&] {
            std::this_thread::yield();
            // Work that posts more: finish() waits for that too.
            queue.post([&] { ++done; });
            ++done;
        });
    }
    queue.finish();
    EXPECT_EQ(done.load(), 40);

    queue.post([&] { ++done; });
    queue.finish();
    EXPECT_EQ(done.load(), 41);
}

TEST(WorkQueue, StopJoinsTheRunningWorkDropsWhatWaitsAndTakesNothingMore)
{
    WorkQueue queue(1);
    std::promise<void> begun;
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<bool> ranOut { false };
    std::atomic<int> later { 0 };
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> heldWeakly = held;
    queue.post([&begun, released, &ranOut] {
        begun.set_value();
        released.wait();
        ranOut = true;
    });
    // Waits behind the running work; dropped by stop(), with what it holds.
    queue.post([held = std::move(held), &later] { ++later; });
    begun.get_future().wait();

    std::thread stopper([&] { queue.stop(); });
    // Once the queue takes no more, what waited has been dropped.
    while (queue.post([] {}))
        std::this_thread::yield();
    release.set_value();
    stopper.join();
    EXPECT_TRUE(ranOut) << "the work under way ends before stop() answers";
    EXPECT_EQ(later.load(), 0);
    EXPECT_TRUE(heldWeakly.expired());
    queue.post([&] { ++later; });
    EXPECT_EQ(later.load(), 0);
}

// A long piece of work (deleting a folder of a hundred thousand entries)
// watches the queue's stop, and ends between two steps rather than hold the
// program's end.
TEST(WorkQueue, LongWorkSeesTheStopAndEndsEarly)
{
    WorkQueue queue(1);
    std::promise<void> begun;
    std::atomic<bool> sawStop { false };
    queue.post([&queue, &begun, &sawStop] {
        EXPECT_FALSE(queue.stopping());
        begun.set_value();
        while (!queue.stopping())
            std::this_thread::yield();
        sawStop = true;
    });
    begun.get_future().wait();
    queue.stop();
    EXPECT_TRUE(sawStop);
}

// The window benchmark tells the threads' wake-ups apart by these names.
TEST(WorkQueue, ItsThreadsCarryTheNameGiven)
{
    auto nameOfWorker = [](WorkQueue& queue) {
        std::promise<std::string> named;
        queue.post([&] {
            char name[16] {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            named.set_value(name);
        });
        return named.get_future().get();
    };
    WorkQueue named(1, 0, "disk cache");
    EXPECT_EQ(nameOfWorker(named), "disk cache");
    WorkQueue unnamed(1);
    char own[16] {};
    pthread_getname_np(pthread_self(), own, sizeof own);
    EXPECT_EQ(nameOfWorker(unnamed), own) << "without a name, the program's";
}
