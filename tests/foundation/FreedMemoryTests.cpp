#include "platform/foundation/FreedMemory.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using platform::FreedMemory;

namespace {

// The heap keeps what freed pictures held so that scrolling decodes without
// faulting pages in; it is given back once, when the app has gone quiet, and
// never while frees keep coming.
TEST(FreedMemoryTest, ABulkFreeIsTrimmedOnceTheAppHasBeenQuietAndNotBefore)
{
    testing_support::HandsetFixture handset;
    auto& clock = handset.clock();
    unsigned const before = FreedMemory::trimsMade();

    // Too little to be worth it: no trim however long the app waits.
    FreedMemory::noteFreed(FreedMemory::kWorthTrimming / 4);
    clock.advance(10 * FreedMemory::kQuietSeconds);
    EXPECT_EQ(FreedMemory::trimsMade(), before);

    // Enough, but frees keep coming as a scroll goes on: each moves the quiet
    // moment on.
    FreedMemory::noteFreed(FreedMemory::kWorthTrimming);
    for (int frame = 0; frame < 10; ++frame) {
        clock.advance(FreedMemory::kQuietSeconds / 2);
        FreedMemory::noteFreed(1024);
    }
    EXPECT_EQ(FreedMemory::trimsMade(), before);

    // The scroll stops: one trim, then nothing more wakes.
    clock.advance(FreedMemory::kQuietSeconds);
    EXPECT_EQ(FreedMemory::trimsMade(), before + 1);
    clock.advance(10 * FreedMemory::kQuietSeconds);
    EXPECT_EQ(FreedMemory::trimsMade(), before + 1);
}

// A test's loop is replaced by the next test's: a trim that was waiting on
// the old loop does not keep the new one from trimming.
TEST(FreedMemoryTest, ATrimWaitingOnALoopThatWentDoesNotHoldUpTheNextLoop)
{
    unsigned before = 0;
    {
        testing_support::HandsetFixture handset;
        before = FreedMemory::trimsMade();
        FreedMemory::noteFreed(FreedMemory::kWorthTrimming);
    }
    testing_support::HandsetFixture handset;
    FreedMemory::noteFreed(FreedMemory::kWorthTrimming);
    handset.clock().advance(2 * FreedMemory::kQuietSeconds);
    EXPECT_EQ(FreedMemory::trimsMade(), before + 1);
}

}
