#include "platform/foundation/WorkQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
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
