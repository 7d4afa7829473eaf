#pragma once

#include "HttpResponse.h"

#include "platform/foundation/WorkQueue.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

// Answers to GET requests kept on disk, keyed by the final address after any
// redirects. An entry lives either for the current run of the program (the
// session store, emptied whenever a cache is opened on the folder) or
// permanently, and is served while its expiry date, if it has one, lies ahead.
// Used from the main loop only; the files are written, removed and cleared
// on a thread of the cache's own, in the order asked, so that a list
// scrolling in new pictures never waits for the disk. Until a change is on
// disk the cache answers from what it was asked to do.
//
// The files are bounded by what they take on the disk (their allocated
// blocks, not their lengths): past the size limit, the entries used longest
// ago are removed. Use is counted from the files' times, so it lasts across runs.
class HttpDiskCache {
public:
    enum class StoragePolicy { Session,
        Permanent };

    static constexpr char const* kDefaultFolder = "/private/var/mobile/Library/Caches/Quorvalent/HTTPCache";
    // The settings key of the limit in megabytes, and its default.
    static constexpr char const* kSizeLimitSetting = "http_cache_limit_mb";
    static constexpr std::uintmax_t kDefaultSizeLimit = 100ull * 1024 * 1024;

    // The client's shared cache under the handset root, made on first use.
    static std::shared_ptr<HttpDiskCache> const& shared();
    static void resetSharedForTesting();

    // `unixNow` tells the time; by default the main loop's clock.
    explicit HttpDiskCache(std::filesystem::path folder, std::function<double()> unixNow = {}, std::uintmax_t sizeLimit = kDefaultSizeLimit);
    // Finishes the writes asked for.
    ~HttpDiskCache();
    HttpDiskCache(HttpDiskCache const&) = delete;
    HttpDiskCache& operator=(HttpDiskCache const&) = delete;

    // When an answer stops being fresh: a `maxAge` other than 0 gives now plus
    // that many seconds (a negative one gives a moment already past); 0 takes
    // "max-age=N" from Cache-Control, failing that the Expires date, failing
    // that no expiry at all.
    static std::optional<double> expiryDate(HttpResponse const& response, double maxAge, double unixNow);

    // Keeps a successful (2xx) answer under its final address, unless it asks
    // not to be stored or is already stale; a stale answer removes the entry.
    void store(HttpResponse const& response, StoragePolicy policy, double maxAge = 0);
    // A fresh entry for the address; a stale or unreadable one is removed.
    std::optional<HttpResponse> cachedResponse(std::string const& url);
    void remove(std::string const& url);
    void clear(StoragePolicy policy);
    // Returns once every change asked for so far is on disk.
    void waitForWrites();

    std::filesystem::path const& folder() const { return m_folder; }
    std::uintmax_t sizeLimit() const { return m_sizeLimit; }

private:
    // What the main loop asked for an address whose files are not yet
    // written or removed: its answer, or none for a removed entry.
    struct Pending {
        std::uint64_t change { 0 };
        StoragePolicy policy { StoragePolicy::Permanent };
        std::shared_ptr<HttpResponse const> response;
        std::optional<double> expiry;
    };

    std::filesystem::path storeFolder(StoragePolicy policy) const;
    double now() const;
    void removeFiles(std::string const& key);

    // The writer thread's account of what the files take, by entry (its
    // store folder and key), each with the order of its last use.
    struct Usage {
        std::uintmax_t bytes { 0 };
        std::uint64_t order { 0 };
    };
    void loadUsage();
    void noteUse(std::filesystem::path const& entry, bool written);
    void forgetUsage(std::filesystem::path const& entry);
    void evictWhileOverLimit();
    // Records `pending` for `key` and runs `diskWork` on the writer; the
    // record is dropped once that work is done unless a later change
    // replaced it.
    void schedule(std::string const& key, Pending pending, std::function<void()> diskWork);
    void forget(std::string const& key, std::uint64_t change);

    std::filesystem::path m_folder;
    std::function<double()> m_unixNow;
    std::uintmax_t m_sizeLimit;
    // Touched only on the writer thread.
    bool m_usageLoaded { false };
    // By the entry's path without its suffix; a plain string, as a path
    // keeps each of its components besides and the map holds an entry for
    // every picture ever cached.
    std::map<std::string, Usage> m_usage;
    std::uintmax_t m_usedBytes { 0 };
    std::uint64_t m_lastUse { 0 };
    std::mutex m_mutex;
    std::map<std::string, Pending> m_pending;
    std::uint64_t m_lastChange { 0 };
    // Clears asked for per store and not yet done; till then the store's
    // files on disk count as gone.
    int m_clearsUnderway[2] { 0, 0 };
    // Last, so that it finishes its work before the rest goes.
    WorkQueue m_writer { 1, 0, "disk cache" };
};

}
