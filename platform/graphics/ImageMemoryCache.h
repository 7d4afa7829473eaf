#pragma once

#include "Image.h"

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace platform {

// Processed pictures kept in memory by key, each until an optional expiry
// date (Unix seconds). The least recently used pictures go first once the
// pixels held pass the limit. Used from the main loop only.
class ImageMemoryCache {
public:
    static constexpr std::size_t kDefaultByteLimit = 64u * 1024u * 1024u;

    // The program's cache, made on first use, with the byte budget the
    // settings give.
    static std::shared_ptr<ImageMemoryCache> const& shared();
    static void resetSharedForTesting();

    // `unixNow` tells the time; by default the main loop's clock.
    explicit ImageMemoryCache(std::size_t byteLimit = kDefaultByteLimit, std::function<double()> unixNow = {});

    // A missing picture is ignored; an expiry not later than now removes
    // whatever the key held instead of storing.
    void store(std::string const& key, std::shared_ptr<Image> image, std::optional<double> expiry = std::nullopt);
    // The picture unless it has expired; an expired one is removed.
    std::shared_ptr<Image> image(std::string const& key);
    void remove(std::string const& key);
    void clear();

    // Pictures are kept at the handset's scale (`stored` pixels a point).
    // Where they are shown at fewer (a window fitting the handset's screen
    // in at `shown` pixels a point), each held picture shows only that share
    // of its pixels, and the cache holds the same share of its budget: as
    // many pictures as pictures kept at the shown scale would fill. Never
    // more than the whole budget; the oldest pictures go at once.
    void setShownScale(double shown, double stored);

    std::size_t count() const { return m_entries.size(); }
    std::size_t byteLimit() const { return m_byteLimit; }
    std::size_t bytesHeld() const { return m_bytes; }

private:
    struct Entry {
        std::shared_ptr<Image> image;
        std::optional<double> expiry;
        std::size_t bytes { 0 };
        std::list<std::string>::iterator recency;
    };

    double now() const;
    void evictToLimit();

    std::size_t m_wholeByteLimit;
    std::size_t m_byteLimit;
    std::function<double()> m_unixNow;
    std::unordered_map<std::string, Entry> m_entries;
    // Most recently used first.
    std::list<std::string> m_recency;
    std::size_t m_bytes { 0 };
};

}
