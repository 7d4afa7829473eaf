/*
 * Keeps pictures in a least-recently-used cache. Each map entry holds an iterator into the recency
 * list, along with its byte cost of width × height × 4. store, image and remove keep the map and
 * the list in step. evictToLimit drops entries from the list's back while the bytes held pass
 * m_byteLimit. setShownScale derives that limit from the whole budget.
 */
#include "ImageMemoryCache.h"

#include "platform/foundation/FreedMemory.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedResets.h"
#include "platform/foundation/Settings.h"

#include <algorithm>

namespace platform {

namespace {

std::shared_ptr<ImageMemoryCache>& sharedSlot()
{
    // A function-local slot lets resetSharedForTesting drop the cache, and the next shared() then
    // builds a new one.
    static std::shared_ptr<ImageMemoryCache> cache;
    return cache;
}

}

std::shared_ptr<ImageMemoryCache> const& ImageMemoryCache::shared()
{
    auto& cache = sharedSlot();
    if (!cache) {
        cache = std::make_shared<ImageMemoryCache>(std::size_t(Settings::shared().imageCacheMegabytes) * 1024u * 1024u);
        registerReset(ResetStage::State, "ImageMemoryCache", &ImageMemoryCache::resetSharedForTesting);
    }
    return cache;
}

void ImageMemoryCache::resetSharedForTesting()
{
    sharedSlot().reset();
}

ImageMemoryCache::ImageMemoryCache(std::size_t byteLimit, std::function<double()> unixNow)
    : m_wholeByteLimit(byteLimit)
    , m_byteLimit(byteLimit)
    , m_unixNow(std::move(unixNow))
{
}

void ImageMemoryCache::setShownScale(double shown, double stored)
{
    // Shown 1 against stored 2 gives (0.5)² = 0.25, so 64 MB becomes 16 MB. A shown scale above
    // the stored one is capped at the whole budget, and a non-positive scale also gives the whole
    // budget.
    double const share = shown > 0 && stored > 0 ? std::min(1.0, (shown / stored) * (shown / stored)) : 1.0;
    m_byteLimit = std::size_t(double(m_wholeByteLimit) * share);
    evictToLimit();
}

double ImageMemoryCache::now() const
{
    return m_unixNow ? m_unixNow() : RunLoop::main().unixTime();
}

void ImageMemoryCache::store(std::string const& key, std::shared_ptr<Image> image, std::optional<double> expiry)
{
    if (!image)
        return;
    // The old entry goes first, so replacing a key never counts its bytes twice. An expiry already
    // past then leaves the key empty.
    remove(key);
    if (expiry && *expiry <= now())
        return;
    // A 100 × 50 picture counts as 20000 bytes.
    std::size_t bytes = std::size_t(image->pixelWidth()) * std::size_t(image->pixelHeight()) * 4;
    m_recency.push_front(key);
    m_entries[key] = Entry { std::move(image), expiry, bytes, m_recency.begin() };
    m_bytes += bytes;
    evictToLimit();
}

std::shared_ptr<Image> ImageMemoryCache::image(std::string const& key)
{
    auto found = m_entries.find(key);
    if (found == m_entries.end())
        return nullptr;
    if (found->second.expiry && *found->second.expiry <= now()) {
        remove(key);
        return nullptr;
    }
    // splice moves the node to the front without invalidating the iterator kept in the entry.
    m_recency.splice(m_recency.begin(), m_recency, found->second.recency);
    return found->second.image;
}

void ImageMemoryCache::remove(std::string const& key)
{
    auto found = m_entries.find(key);
    if (found == m_entries.end())
        return;
    m_bytes -= found->second.bytes;
    m_recency.erase(found->second.recency);
    m_entries.erase(found);
}

void ImageMemoryCache::clear()
{
    m_entries.clear();
    m_recency.clear();
    m_bytes = 0;
}

void ImageMemoryCache::evictToLimit()
{
    // The newest picture stays even when it alone passes the limit.
    std::size_t const held = m_bytes;
    // Stopping at one entry keeps the newest picture, as the comment above says.
    while (m_bytes > m_byteLimit && m_entries.size() > 1)
        remove(m_recency.back());
    if (m_bytes < held)
        FreedMemory::noteFreed(held - m_bytes);
}

}
