#pragma once

#include "HttpResponse.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// Answers to GET requests kept on disk, keyed by the final address after any
// redirects. An entry lives either for the current run of the program (the
// session store, emptied whenever a cache is opened on the folder) or
// permanently, and is served while its expiry date, if it has one, lies ahead.
// Used from the main loop only.
class HttpDiskCache {
public:
    enum class StoragePolicy { Session, Permanent };

    static constexpr char const* kDefaultFolder = "/private/var/mobile/Library/Caches/Quorvalent/HTTPCache";

    // The client's shared cache under the handset root, made on first use.
    static std::shared_ptr<HttpDiskCache> const& shared();
    static void resetSharedForTesting();

    // `unixNow` tells the time; by default the main loop's clock.
    explicit HttpDiskCache(std::filesystem::path folder, std::function<double()> unixNow = {});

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

    std::filesystem::path const& folder() const { return m_folder; }

private:
    std::filesystem::path storeFolder(StoragePolicy policy) const;
    double now() const;

    std::filesystem::path m_folder;
    std::function<double()> m_unixNow;
};

}
