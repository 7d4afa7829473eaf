/*
 * Tests HttpDiskCache on its own and through the HTTP client. They cover how an expiry is chosen
 * from a given maximum age and the response headers, and how long entries are served. They also
 * check that session entries end with their run while permanent ones stay, and that size limits
 * are counted in allocated disk blocks with the least recently used entries evicted in an order
 * that lasts into the next run. The cache writes its files in the background, so tests call
 * waitForWrites, or destroy the cache, before they look at the folder, where each entry is a .body
 * and a .json file.
 */
#include "NetFixture.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/net/HttpDiskCache.h"

#include <chrono>
#include <ctime>
#include <sys/stat.h>

using namespace platform;
using testing_support::Outcome;

namespace {

// Fixed reference time for the expiry table; expiryDate takes the current time as an argument, so
// these cases need no clock.
constexpr double kNow = 1'700'000'000;

// Formats a Unix time as an HTTP date in UTC, dropping any fraction, so that a case such as kNow +
// 900 should be parsed back by expiryDate to exactly kNow + 900.
std::string httpDate(double unixTime)
{
    std::time_t const seconds = static_cast<std::time_t>(unixTime);
    std::tm parts {};
    ::gmtime_r(&seconds, &parts);
    char text[64];
    // The fixed-width format needs about 29 characters, so 64 leaves room.
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

// Every answer has the same final address and the 13-byte body "picture bytes"; the damage cases
// below are defined by how they differ from that body.
HttpResponse answer(std::vector<std::pair<std::string, std::string>> headers, int status = 200)
{
    HttpResponse response;
    response.statusCode = status;
    response.finalUrl = "http://127.0.0.1/thumbs/42.png";
    response.headers = std::move(headers);
    response.body = "picture bytes";
    return response;
}

}

TEST(HttpDiskCacheExpiryTest, ExpiryComesFromMaxAgeThenCacheControlThenExpires)
{
    // Each case lists its headers in a chosen order, so the table also shows that max-age wins
    // over Expires wherever the two appear.
    struct Case {
        char const* name;
        double maxAge;
        std::vector<std::pair<std::string, std::string>> headers;
        std::optional<double> expiry;
    };
    // A nonzero given maximum age overrides the headers, even a negative one, which gives kNow -
    // 1. Zero means the headers decide: first a numeric max-age in Cache-Control, with names and
    // values in any case, then a parseable Expires. Otherwise there is no expiry, shown as
    // nullopt.
    Case const cases[] = {
        { "a given maximum age wins", 60, { { "Cache-Control", "max-age=10" } }, kNow + 60 },
        { "a negative one is already past", -1, {}, kNow - 1 },
        { "max-age among other directives", 0, { { "Cache-Control", "public, max-age=300" } }, kNow + 300 },
        { "header names in any case", 0, { { "cache-control", "MAX-AGE=5" } }, kNow + 5 },
        { "max-age before Expires", 0, { { "Expires", httpDate(kNow + 900) }, { "Cache-Control", "max-age=30" } }, kNow + 30 },
        { "Expires without max-age", 0, { { "Cache-Control", "public" }, { "Expires", httpDate(kNow + 900) } }, kNow + 900 },
        { "s-maxage is not max-age", 0, { { "Cache-Control", "s-maxage=99" } }, std::nullopt },
        { "max-age without a number", 0, { { "Cache-Control", "max-age=soon" }, { "Expires", httpDate(kNow + 7) } }, kNow + 7 },
        { "an Expires that is no date", 0, { { "Expires", "0" } }, std::nullopt },
        { "no caching headers", 0, {}, std::nullopt },
    };
    // Streaming the name labels which row failed, since the loop has no other trace.
    for (auto const& entry : cases)
        EXPECT_EQ(HttpDiskCache::expiryDate(answer(entry.headers), entry.maxAge, kNow), entry.expiry) << entry.name;
}

class HttpDiskCacheTest : public ::testing::Test {
protected:
    testing_support::HandsetFixture handset;
    // Every cache in these tests shares this folder under the handset's storage, so cases clear or
    // remove what they store.
    std::filesystem::path folder = handsetPath(HttpDiskCache::kDefaultFolder);

    // The one permanent entry's file whose name ends in `suffix`, once the
    // cache has written it.
    std::filesystem::path storedFile(HttpDiskCache& cache, char const* suffix)
    {
        // Waits so that both files of the entry exist before the folder is listed; exactly two
        // names, body and description, are expected.
        cache.waitForWrites();
        auto const names = files::listFolder(folder / "PermanentStore");
        EXPECT_TRUE(names && names->size() == 2);
        for (auto const& name : names.value_or(std::vector<std::string> {})) {
            if (name.ends_with(suffix))
                return folder / "PermanentStore" / name;
        }
        // An empty path makes the caller's writeAtomically fail its assertion instead of writing
        // to some other file.
        return {};
    }
};

TEST_F(HttpDiskCacheTest, AnEntryIsServedUntilItsExpiry)
{
    struct Case {
        char const* name;
        HttpResponse response;
        double maxAge;
        double later;
        bool served;
    };
    // Taken from the handset clock, which the cache consults when it judges expiry.
    double const now = handset.clock().unixTime();
    // A later of 61 against a maximum age of 60 is one second past expiry and must miss, while 59
    // must hit. Without any expiry the entry is still served ten years on; no-store and a 404 are
    // never served.
    Case const cases[] = {
        { "within a given maximum age", answer({}), 60, 59, true },
        { "past a given maximum age", answer({}), 60, 61, false },
        { "within max-age", answer({ { "Cache-Control", "max-age=30" } }), 0, 29, true },
        { "past max-age", answer({ { "Cache-Control", "max-age=30" } }), 0, 31, false },
        { "before Expires", answer({ { "Expires", httpDate(now + 100) } }), 0, 99, true },
        { "after Expires", answer({ { "Expires", httpDate(now + 100) } }), 0, 101, false },
        { "without expiry, years later", answer({}), 0, 10 * 365 * 86400.0, true },
        { "stale when stored", answer({}), -1, 0, false },
        { "asked not to be stored", answer({ { "Cache-Control", "no-store" } }), 0, 0, false },
        { "an error status", answer({}, 404), 0, 0, false },
    };
    // Asked at once, the cache may answer from what it was told before the
    // files are written; asked later, it reads them back.
    for (bool const written : { false, true }) {
        for (auto const& entry : cases) {
            SCOPED_TRACE(std::string(entry.name) + (written ? ", read back from disk" : ", asked at once"));
            // A fresh cache for each case, so no earlier case's in-memory state can answer.
            HttpDiskCache cache(folder);
            // The clock is reset because the previous case moved it forward.
            handset.clock().setUnixTime(now);
            cache.store(entry.response, HttpDiskCache::StoragePolicy::Permanent, entry.maxAge);
            if (written)
                cache.waitForWrites();
            handset.clock().setUnixTime(now + entry.later);

            auto const cached = cache.cachedResponse(entry.response.finalUrl);
            EXPECT_EQ(cached.has_value(), entry.served);
            if (cached) {
                EXPECT_EQ(cached->body, "picture bytes");
                EXPECT_EQ(cached->statusCode, entry.response.statusCode);
                EXPECT_EQ(cached->headers, entry.response.headers);
            }
            // Clearing leaves the shared folder empty for the next case.
            cache.clear(HttpDiskCache::StoragePolicy::Permanent);
        }
    }
}

TEST_F(HttpDiskCacheTest, SessionEntriesLastOneRunAndPermanentOnesStay)
{
    auto session = answer({});
    session.finalUrl = "http://127.0.0.1/session.png";
    auto permanent = answer({});
    permanent.finalUrl = "http://127.0.0.1/permanent.png";
    {
        HttpDiskCache cache(folder);
        cache.store(session, HttpDiskCache::StoragePolicy::Session);
        cache.store(permanent, HttpDiskCache::StoragePolicy::Permanent);
        // Within the run that stored it, a session entry is served like any other.
        EXPECT_TRUE(cache.cachedResponse(session.finalUrl));
    }

    // A second cache on the same folder stands for the next run of the program.
    HttpDiskCache nextRun(folder);
    EXPECT_FALSE(nextRun.cachedResponse(session.finalUrl));
    EXPECT_TRUE(nextRun.cachedResponse(permanent.finalUrl));
}

namespace {

// What the files below a folder take on the disk: their allocated blocks.
std::uintmax_t allocatedUnder(std::filesystem::path const& folder)
{
    // Sums st_blocks, counted in 512-byte units, so a 100-byte file on a disk with 4096-byte
    // blocks counts as 4096. lstat is used so that links are not followed.
    std::uintmax_t bytes = 0;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(folder)) {
        struct stat info { };
        if (entry.is_regular_file() && ::lstat(entry.path().c_str(), &info) == 0)
            bytes += static_cast<std::uintmax_t>(info.st_blocks) * 512;
    }
    return bytes;
}

}

// Thousands of small thumbnails take blocks of the disk each, far more than
// their lengths: the limit holds for what the disk gives them.
TEST_F(HttpDiskCacheTest, ManySmallEntriesAreCountedByWhatTheyTakeOnTheDisk)
{
    // With 4096-byte blocks, 100 entries of two files each would take about 800 KiB against this
    // 64 KiB, though their lengths total far less; only eviction by allocated size can keep the
    // folder under it.
    std::uintmax_t const limit = 64 * 1024;
    HttpDiskCache cache(folder, {}, limit);
    for (int number = 1; number <= 100; ++number) {
        auto response = answer({});
        response.finalUrl = "http://127.0.0.1/thumbs/small-" + std::to_string(number) + ".png";
        response.body = std::string(100, 's');
        cache.store(response, HttpDiskCache::StoragePolicy::Permanent);
    }
    cache.waitForWrites();
    EXPECT_LE(allocatedUnder(folder), limit);
    auto last = answer({});
    last.finalUrl = "http://127.0.0.1/thumbs/small-100.png";
    // Eviction must start with older entries, so the last one stored survives.
    EXPECT_TRUE(cache.cachedResponse(last.finalUrl)) << "the newest entry stays";
}

TEST_F(HttpDiskCacheTest, PastItsLimitTheEntriesUsedLongestAgoGoAndTheOrderLastsIntoTheNextRun)
{
    auto const picture = [](int number) {
        auto response = answer({});
        response.finalUrl = "http://127.0.0.1/thumbs/" + std::to_string(number) + ".png";
        response.body = std::string(3000, 'p');
        return response;
    };
    auto const onDisk = [&] { return allocatedUnder(folder); };
    // What one entry (body and description) takes on this disk.
    std::uintmax_t entryBytes = 0;
    {
        // Measures one entry's real footprint on this filesystem so that the limits below are
        // whole entries, whatever the block size.
        HttpDiskCache probe(folder);
        probe.store(picture(0), HttpDiskCache::StoragePolicy::Permanent);
        probe.waitForWrites();
        entryBytes = onDisk();
        probe.clear(HttpDiskCache::StoragePolicy::Permanent);
        probe.waitForWrites();
    }
    ASSERT_GT(entryBytes, 0u);
    auto const kept = [&](HttpDiskCache& cache, std::vector<int> const& numbers) {
        std::vector<int> found;
        for (int number : numbers) {
            if (cache.cachedResponse(picture(number).finalUrl))
                found.push_back(number);
        }
        return found;
    };
    std::uintmax_t const limit = 4 * entryBytes; // four entries, body and description
    {
        HttpDiskCache cache(folder, {}, limit);
        for (int number = 1; number <= 4; ++number)
            cache.store(picture(number), HttpDiskCache::StoragePolicy::Permanent);
        cache.waitForWrites();
        // This lookup counts as a use, so entry 1 moves ahead of 2, 3 and 4 in the order of use.
        ASSERT_TRUE(cache.cachedResponse(picture(1).finalUrl)) << "the oldest entry is used again";
        // Storing a fifth entry goes past four entries' worth, so the entry used longest ago, 2,
        // must go.
        cache.store(picture(5), HttpDiskCache::StoragePolicy::Permanent);
        cache.waitForWrites();
        EXPECT_LE(onDisk(), limit);
        EXPECT_EQ(kept(cache, { 1, 2, 3, 4, 5 }), (std::vector<int> { 1, 3, 4, 5 })) << "the one used longest ago went";
        // Lets any writes from the lookups in kept finish before the file times below are
        // overwritten.
        cache.waitForWrites();
    }
    // A new run with a smaller limit reads the order of use from the files'
    // times: here 5 was used last, then 4, 3 and 1.
    auto const base = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (int number : { 1, 3, 4, 5 }) {
        for (auto const* suffix : { ".body", ".json" })
            std::filesystem::last_write_time(folder / "PermanentStore" / (platform::MD5Encode(picture(number).finalUrl) + suffix), base + std::chrono::minutes(number));
    }
    HttpDiskCache nextRun(folder, {}, 2 * entryBytes);
    nextRun.store(picture(6), HttpDiskCache::StoragePolicy::Permanent);
    nextRun.waitForWrites();
    EXPECT_LE(onDisk(), 2 * entryBytes);
    EXPECT_EQ(kept(nextRun, { 1, 3, 4, 5, 6 }), (std::vector<int> { 5, 6 }));
}

TEST_F(HttpDiskCacheTest, ADamagedEntryIsAMissAndIsRemoved)
{
    // Entries are not forced to the disk, so a crash can leave either file
    // short or garbled.
    struct Case {
        char const* name;
        char const* suffix;
        std::string contents;
    };
    Case const cases[] = {
        { "a garbled description", ".json", "{\"url\": [1, 2" },
        { "a body cut short", ".body", "picture" },
        { "an empty body", ".body", "" },
        { "a body that grew", ".body", "picture bytes and more" },
    };
    // One file of a stored entry is replaced with contents that no longer match. A body longer or
    // shorter than the description records must count as damage.
    for (auto const& entry : cases) {
        SCOPED_TRACE(entry.name);
        HttpDiskCache cache(folder);
        auto const response = answer({});
        cache.store(response, HttpDiskCache::StoragePolicy::Permanent);
        // An atomic write means the cache always sees a whole file, just a wrong one.
        ASSERT_TRUE(files::writeAtomically(storedFile(cache, entry.suffix), entry.contents));

        EXPECT_FALSE(cache.cachedResponse(response.finalUrl));
        // A second lookup must also miss, so the damaged entry is not left behind in memory after
        // the first miss.
        EXPECT_FALSE(cache.cachedResponse(response.finalUrl));
        cache.waitForWrites();
        // Both files go, not only the damaged one.
        EXPECT_TRUE(files::listFolder(folder / "PermanentStore")->empty());
    }
}

TEST_F(HttpDiskCacheTest, AnEntryKeptWithoutItsSizeIsStillServed)
{
    // Entries an earlier version wrote carry no size.
    HttpDiskCache cache(folder);
    auto const response = answer({});
    cache.store(response, HttpDiskCache::StoragePolicy::Permanent);
    auto const description = storedFile(cache, ".json");
    auto meta = parseJsonObject(files::readFile(description).value_or(""));
    ASSERT_TRUE(meta);
    // Dropping the size key makes the description look like one without a recorded size; the body
    // must then be served without being checked against it.
    meta->erase("size");
    ASSERT_TRUE(files::writeAtomically(description, writeJson(*meta)));

    auto const cached = cache.cachedResponse(response.finalUrl);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->body, "picture bytes");
}

TEST_F(HttpDiskCacheTest, ChangesAreAnsweredAtOnceAndReachTheDiskInOrder)
{
    enum class Step { StorePermanent,
        StoreSession,
        Remove,
        ClearPermanent,
        ClearSession };
    struct Case {
        char const* name;
        std::vector<Step> steps;
        bool served;
    };
    // Storing into one store after the other must move the entry, since clearing the session store
    // leaves it served and exactly two files are expected on disk.
    Case const cases[] = {
        { "stored", { Step::StorePermanent }, true },
        { "stored, removed", { Step::StorePermanent, Step::Remove }, false },
        { "stored, removed, stored again", { Step::StorePermanent, Step::Remove, Step::StoreSession }, true },
        { "stored, its store cleared", { Step::StorePermanent, Step::ClearPermanent }, false },
        { "stored, the other store cleared", { Step::StoreSession, Step::ClearPermanent }, true },
        { "cleared, then stored", { Step::ClearSession, Step::StoreSession }, true },
        { "moved from one store to the other", { Step::StoreSession, Step::StorePermanent, Step::ClearSession }, true },
    };
    auto const response = answer({});
    for (auto const& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Each case starts from an empty folder, because several cases never clear both stores.
        files::removeRecursively(folder);
        HttpDiskCache cache(folder);
        for (auto step : entry.steps) {
            switch (step) {
            case Step::StorePermanent:
                cache.store(response, HttpDiskCache::StoragePolicy::Permanent);
                break;
            case Step::StoreSession:
                cache.store(response, HttpDiskCache::StoragePolicy::Session);
                break;
            case Step::Remove:
                cache.remove(response.finalUrl);
                break;
            case Step::ClearPermanent:
                cache.clear(HttpDiskCache::StoragePolicy::Permanent);
                break;
            case Step::ClearSession:
                cache.clear(HttpDiskCache::StoragePolicy::Session);
                break;
            }
        }
        // The first check runs before any writes finish, and the second after waitForWrites. The
        // count of files then shows that queued removals and stores reached the disk in the order
        // they were made.
        EXPECT_EQ(cache.cachedResponse(response.finalUrl).has_value(), entry.served) << "asked at once";
        cache.waitForWrites();
        EXPECT_EQ(cache.cachedResponse(response.finalUrl).has_value(), entry.served) << "read back from disk";
        std::size_t onDisk = 0;
        for (auto const* store : { "PermanentStore", "SessionStore" })
            onDisk += files::listFolder(folder / store).value_or(std::vector<std::string> {}).size();
        EXPECT_EQ(onDisk, entry.served ? 2u : 0u);
    }
}

TEST_F(HttpDiskCacheTest, ACacheFinishesItsWritesWhenItGoes)
{
    std::vector<HttpResponse> answers;
    for (int index = 0; index < 50; ++index) {
        answers.push_back(answer({}));
        answers.back().finalUrl = "http://127.0.0.1/picture-" + std::to_string(index) + ".png";
    }
    {
        HttpDiskCache cache(folder);
        for (auto const& each : answers)
            cache.store(each, HttpDiskCache::StoragePolicy::Permanent);
    }
    // No waitForWrites here: destroying the cache must finish all 50 entries, 100 files, before it
    // goes.
    EXPECT_EQ(files::listFolder(folder / "PermanentStore").value_or(std::vector<std::string> {}).size(), 100u);
    HttpDiskCache nextRun(folder);
    for (auto const& each : answers)
        EXPECT_TRUE(nextRun.cachedResponse(each.finalUrl)) << each.finalUrl;
}

class HttpDiskCacheClientTest : public testing_support::NetFixture {
protected:
    HttpDiskCacheClientTest()
    {
        // Every request to /cached counts as a hit and gets a numbered body, so a body shows which
        // network fetch produced it; max-age=60 makes it cacheable for a minute.
        loopback.server().Get("/cached", [this](httplib::Request const&, httplib::Response& response) {
            int const hit = ++hits;
            response.set_header("Cache-Control", "max-age=60");
            response.set_content("picture " + std::to_string(hit), "image/png");
        });
        // The redirect counts as a hit of its own, so the total shows every trip to the server.
        loopback.server().Get("/moved", [this](httplib::Request const&, httplib::Response& response) {
            ++hits;
            response.set_redirect("/cached");
        });
        loopback.start();
    }

    std::shared_ptr<HttpRequest> cachedGet(std::string const& path)
    {
        auto request = HttpRequest::create(loopback.url(path));
        // Lookups and stores go to the same fixture cache for every request in a test.
        request->setDiskCache(cache, HttpDiskCache::StoragePolicy::Permanent);
        client.start(request);
        EXPECT_TRUE(waitForAnswer(request));
        return request;
    }

    std::shared_ptr<HttpDiskCache> cache = std::make_shared<HttpDiskCache>(handsetPath(HttpDiskCache::kDefaultFolder));
    // Atomic because the server's handlers change it while the test thread reads it.
    std::atomic<int> hits { 0 };
};

TEST_F(HttpDiskCacheClientTest, AFreshEntryAnswersWithoutTheNetworkUntilItExpires)
{
    auto first = cachedGet("/cached");
    // The second request must come from the cache: the body is still number 1 and the server has
    // seen one hit.
    auto second = cachedGet("/cached");
    EXPECT_EQ(second->response().body, "picture 1");
    EXPECT_TRUE(second->wasAnsweredFromCache());
    EXPECT_EQ(second->statusCode(), 200);
    EXPECT_EQ(hits.load(), 1);

    // 61 seconds passes the max-age of 60, so the third request goes to the network and gets body
    // 2.
    handset.clock().advance(61);
    auto third = cachedGet("/cached");
    EXPECT_EQ(third->response().body, "picture 2");
    EXPECT_FALSE(third->wasAnsweredFromCache());
}

TEST_F(HttpDiskCacheClientTest, ARedirectedAnswerIsKeptUnderItsFinalAddress)
{
    // /moved is hit 1 and the redirected /cached is hit 2, so the body is "picture 2".
    auto viaRedirect = cachedGet("/moved");
    EXPECT_EQ(viaRedirect->response().body, "picture 2"); // the redirect counted as the first hit
    EXPECT_EQ(hits.load(), 2);

    // The answer was stored under its final address, /cached, so asking for that address directly
    // is served from the cache.
    auto direct = cachedGet("/cached");
    EXPECT_TRUE(direct->wasAnsweredFromCache());
    EXPECT_EQ(direct->response().body, "picture 2");
    // No entry exists under /moved, so it goes to the network. Hits reaching 4 show that the
    // redirect it follows also fetched /cached from the server.
    auto againViaRedirect = cachedGet("/moved");
    EXPECT_FALSE(againViaRedirect->wasAnsweredFromCache());
    EXPECT_EQ(hits.load(), 4);
}
