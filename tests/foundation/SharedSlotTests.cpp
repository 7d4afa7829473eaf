/*
 * Tests SharedSlot<T>, a per-type static slot holding a shared_ptr. instance() fills an empty
 * slot, by default construction or through a maker it is given, and then returns the same pointer
 * until reset() empties the slot; held() exposes the slot itself, so a test can read it or put an
 * instance in.
 */
#include "platform/foundation/SharedSlot.h"

#include <gtest/gtest.h>

#include <string>

using platform::SharedSlot;

namespace {

struct Counted {
    // Counts constructions, so the test can tell whether instance() made a new object.
    static inline int made = 0;
    Counted() { ++made; }
    std::string name { "default" };
};

struct Named {
    explicit Named(std::string name)
        : name(std::move(name))
    {
    }
    std::string name;
};

}

TEST(SharedSlot, MakesTheInstanceOnFirstUseAndKeepsItUntilReset)
{
    // The slot is static and outlives a test, so each test empties it first and again at its end.
    SharedSlot<Counted>::reset();
    Counted::made = 0;
    EXPECT_EQ(SharedSlot<Counted>::held(), nullptr) << "nothing is made before it is asked for";
    auto const first = SharedSlot<Counted>::instance();
    EXPECT_EQ(SharedSlot<Counted>::instance(), first);
    EXPECT_EQ(Counted::made, 1);

    SharedSlot<Counted>::reset();
    EXPECT_NE(SharedSlot<Counted>::instance(), first);
    EXPECT_EQ(Counted::made, 2);
    SharedSlot<Counted>::reset();
}

TEST(SharedSlot, AMakerIsUsedOnlyWhileTheSlotIsEmptyAndAPutInstanceStays)
{
    SharedSlot<Named>::reset();
    int calls = 0;
    auto make = [&] {
        ++calls;
        return std::make_shared<Named>("made");
    };
    EXPECT_EQ(SharedSlot<Named>::instance(make)->name, "made");
    EXPECT_EQ(SharedSlot<Named>::instance(make)->name, "made");
    EXPECT_EQ(calls, 1);

    // An instance put into the slot directly is what instance() returns next, and the maker stays
    // unused.
    SharedSlot<Named>::held() = std::make_shared<Named>("put");
    EXPECT_EQ(SharedSlot<Named>::instance(make)->name, "put");
    EXPECT_EQ(calls, 1);
    SharedSlot<Named>::reset();
}
