#include "platform/foundation/HandsetLock.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>

using platform::HandsetLock;

// One app at a time on a handset root: the lock is the kernel's, held while
// its holder lives and let go with it, whatever file it left behind.
TEST(HandsetLock, ASecondHolderIsRefusedByNameUntilTheFirstGoes)
{
    testing_support::TemporaryFolder folder;
    auto const root = folder / "handset";
    std::string error;
    auto first = std::make_unique<HandsetLock>();
    ASSERT_TRUE(first->acquire(root, &error)) << error;
    EXPECT_EQ(HandsetLock::holderOf(root), ::getpid());

    HandsetLock second;
    EXPECT_FALSE(second.acquire(root, &error));
    EXPECT_NE(error.find("another Quorvalent (process " + std::to_string(::getpid()) + ") is running on the handset root " + root.string()),
        std::string::npos)
        << error;
    EXPECT_FALSE(second.isHeld());

    first.reset();
    EXPECT_TRUE(second.acquire(root, &error)) << error;
}
