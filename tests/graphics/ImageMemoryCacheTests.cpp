/*
 * Tests an image cache that holds pictures up to a byte budget, reading time from a clock the test
 * controls. Each test stores pictures, moves the clock or changes the budget, and then checks
 * which entries are still served and how many bytes are held. Reads make an entry the most recent,
 * so they decide which entry is evicted next. The last test checks the shared cache, which takes
 * its budget from the installed settings after each reset.
 */
#include "platform/foundation/Settings.h"
#include "platform/graphics/ImageMemoryCache.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A cache on a clock the test moves.
class ImageMemoryCacheTest : public ::testing::Test {
protected:
    double now { 1000 };
    // Four bytes a pixel: 10 × 10 × 4.
    std::shared_ptr<Image> picture = Image::blank(10, 10); // 400 bytes

    ImageMemoryCache makeCache(std::size_t limit = ImageMemoryCache::kDefaultByteLimit)
    {
        // The cache calls this lambda on every check, so setting `now` moves time for it; the
        // cache must not outlive the fixture.
        return ImageMemoryCache(limit, [this] { return now; });
    }
};

}

TEST_F(ImageMemoryCacheTest, APictureIsServedUntilItsExpiry)
{
    struct Case {
        char const* name;
        std::optional<double> expiry;
        double later;
        bool served;
    };
    // An expiry is exclusive: with expiry 1060, the entry is served at 1059 and gone at 1060. An
    // expiry at or before the store time is never served.
    std::vector<Case> const cases {
        { "no expiry, much later", std::nullopt, 1e9, true },
        { "before the expiry", 1060, 59, true },
        { "at the expiry", 1060, 60, false },
        { "expired when stored", 1000, 0, false },
        { "in the past when stored", 999, 0, false },
    };
    for (auto const& test : cases) {
        now = 1000;
        auto cache = makeCache();
        cache.store("key", picture, test.expiry);
        now += test.later;
        EXPECT_EQ(cache.image("key") != nullptr, test.served) << test.name;
        if (!test.served) {
            EXPECT_EQ(cache.count(), 0u) << test.name << ": the stale entry is gone";
        }
    }
}

TEST_F(ImageMemoryCacheTest, AStaleStoreRemovesTheOldEntryAndAMissingPictureIsIgnored)
{
    auto cache = makeCache();
    cache.store("key", picture);
    cache.store("key", nullptr);
    EXPECT_EQ(cache.image("key"), picture);
    cache.store("key", Image::blank(2, 2), now - 1);
    EXPECT_FALSE(cache.image("key"));
    EXPECT_EQ(cache.bytesHeld(), 0u);
}

TEST_F(ImageMemoryCacheTest, TheLeastRecentlyUsedPicturesGoFirstPastTheLimit)
{
    // A 1000-byte limit fits two 400-byte pictures, so storing a third evicts the least recently
    // read one.
    auto cache = makeCache(1000);
    cache.store("a", picture);
    cache.store("b", picture);
    EXPECT_TRUE(cache.image("a")); // a is now the most recent
    cache.store("c", picture);
    EXPECT_TRUE(cache.image("a"));
    EXPECT_FALSE(cache.image("b"));
    EXPECT_TRUE(cache.image("c"));
    EXPECT_EQ(cache.bytesHeld(), 800u);

    // 100 × 100 × 4 = 40,000 bytes evicts every other entry.
    cache.store("huge", Image::blank(100, 100));
    EXPECT_TRUE(cache.image("huge")) << "the newest picture stays even alone past the limit";
    EXPECT_EQ(cache.count(), 1u);
}

// A window that shows the handset's screen at fewer pixels a point holds the
// pictures within that share of the budget, dropping the oldest at once;
// never more than the whole budget, and back to it when shown at full scale.
TEST_F(ImageMemoryCacheTest, PicturesShownSmallerThanKeptHoldThatShareOfTheBudget)
{
    auto cache = makeCache(4000);
    for (char const* key : { "a", "b", "c", "d", "e", "f", "g", "h", "i", "j" })
        cache.store(key, picture);
    struct Case {
        double shown;
        double stored;
        std::size_t limit;
    };
    // The budget scales with the pixel area: (1/2)² × 4000 = 1000. Ratios above one are capped at
    // the whole budget, and a shown scale of 0 keeps it.
    for (auto const& test : { Case { 1, 2, 1000 }, Case { 2, 2, 4000 }, Case { 3, 2, 4000 }, Case { 1.5, 1, 4000 }, Case { 0, 2, 4000 } }) {
        cache.setShownScale(test.shown, test.stored);
        EXPECT_EQ(cache.byteLimit(), test.limit) << test.shown << " of " << test.stored;
    }
    // The last case restored 4000, so the budget is shrunk again before checking eviction.
    cache.setShownScale(1, 2);
    EXPECT_EQ(cache.bytesHeld(), 800u) << "held down to the new budget: 1,000 bytes hold two 400-byte pictures";
    EXPECT_TRUE(cache.image("j")) << "the newest stay";
    EXPECT_TRUE(cache.image("i"));
    EXPECT_FALSE(cache.image("a"));
}

// Scrolling a long list past a budget of 1 MB: 1,000 thumbnails of 11 KB go
// through the program's cache while the row under the finger stays in use.
TEST(ImageMemoryCacheBudget, TheProgramsCacheKeepsToTheSettingsBudgetAndKeepsWhatIsInUse)
{
    Settings settings;
    settings.imageCacheMegabytes = 1;
    Settings::install(settings);
    ImageMemoryCache::resetSharedForTesting();
    auto const& cache = ImageMemoryCache::shared();
    EXPECT_EQ(cache->byteLimit(), 1024u * 1024u);

    // Each thumbnail is 64 × 43 × 4 = 11,008 bytes.
    cache->store("held", Image::blank(64, 43));
    std::size_t mostHeld = 0;
    for (int row = 0; row < 1000; ++row) {
        cache->store("row " + std::to_string(row), Image::blank(64, 43));
        // Reading "held" on every row keeps it the most recent, so it is never the one evicted.
        EXPECT_TRUE(cache->image("held")) << "row " << row;
        mostHeld = std::max(mostHeld, cache->bytesHeld());
    }
    EXPECT_LE(mostHeld, cache->byteLimit());
    EXPECT_FALSE(cache->image("row 0"));
    EXPECT_TRUE(cache->image("row 999"));
    // 1,048,576 / 11,008 = 95 whole thumbnails.
    EXPECT_EQ(cache->count(), cache->byteLimit() / (64 * 43 * 4));

    Settings::install(Settings());
    ImageMemoryCache::resetSharedForTesting();
    EXPECT_EQ(ImageMemoryCache::shared()->byteLimit(), 64u * 1024u * 1024u) << "the budget when the settings name none";
    // Resetting again makes the next test start with a fresh shared cache.
    ImageMemoryCache::resetSharedForTesting();
}
