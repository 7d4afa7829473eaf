/*
 * Keeps GET answers as pairs of files, a body and a JSON description named by MD5Encode of the
 * final address, in a session or a permanent store under one folder. The calling thread records
 * each store, removal or clear in m_pending under m_mutex and posts the disk work to the single
 * writer queue. cachedResponse answers from that record first and reads the files only when no
 * record is pending. Only the writer touches m_usage, a byte count and use order per entry loaded
 * lazily from the files' times, and after each write it evicts the least recently used entries
 * while the total exceeds the size limit.
 */
#include "HttpDiskCache.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/OutOfSpace.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/SharedSlot.h"
#include "platform/foundation/Text.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <vector>

namespace platform {

namespace {

// The number after "max-age=" in a Cache-Control value.
std::optional<double> maxAgeDirective(std::string const& cacheControl)
{
    // Matching runs on a lowercased copy, so "Max-Age=60" counts too. Example: "public,
    // max-age=300" finds "max-age" at 8, preceded by a space, so cursor 15 lands on '=' and
    // from_chars reads 300.
    std::string const lower = asciiLowercased(cacheControl);
    std::size_t at = lower.find("max-age");
    while (at != std::string::npos) {
        // "s-maxage" is for shared caches; only a directive of its own counts.
        bool const startsDirective = at == 0 || lower[at - 1] == ',' || lower[at - 1] == ' ' || lower[at - 1] == '\t';
        std::size_t cursor = at + 7;
        while (cursor < lower.size() && lower[cursor] == ' ')
            ++cursor;
        if (startsDirective && cursor < lower.size() && lower[cursor] == '=') {
            ++cursor;
            // Opening quotes are skipped, so max-age="60" reads 60 and from_chars stops at the
            // closing quote; a leading minus parses, giving a negative age.
            while (cursor < lower.size() && (lower[cursor] == ' ' || lower[cursor] == '"'))
                ++cursor;
            long long seconds = 0;
            auto const [end, error] = std::from_chars(lower.data() + cursor, lower.data() + lower.size(), seconds);
            if (error == std::errc() && end != lower.data() + cursor)
                return static_cast<double>(seconds);
        }
        // A match that fails moves the search on by one character to the next occurrence.
        at = lower.find("max-age", at + 1);
    }
    return std::nullopt;
}

Json headersAsJson(HttpResponse const& response)
{
    // Headers become an array of [name, value] pairs rather than an object, keeping their order
    // and any repeated names.
    Json list = Json::array();
    for (auto const& [name, value] : response.headers)
        list.push_back(Json::array({ name, value }));
    return list;
}

}

std::shared_ptr<HttpDiskCache> const& HttpDiskCache::shared()
{
    return SharedSlot<HttpDiskCache>::instance([] {
        std::uintmax_t limit = kDefaultSizeLimit;
        auto const megabytes = parseJson(Settings::shared().text(kSizeLimitSetting));
        // The setting is used only as a JSON number of megabytes from 1 to 1048576; "50" gives 50
        // × 1024 × 1024 = 52428800 bytes. A missing, non-numeric or out-of-range text keeps
        // kDefaultSizeLimit.
        if (megabytes && megabytes->is_number() && megabytes->get<double>() >= 1 && megabytes->get<double>() <= 1024 * 1024)
            limit = static_cast<std::uintmax_t>(megabytes->get<double>() * 1024 * 1024);
        // An empty time function makes now() use the main loop's clock.
        return std::make_shared<HttpDiskCache>(handsetPath(kDefaultFolder), std::function<double()> {}, limit);
    });
}

void HttpDiskCache::resetSharedForTesting()
{
    SharedSlot<HttpDiskCache>::reset();
}

HttpDiskCache::HttpDiskCache(std::filesystem::path folder, std::function<double()> unixNow, std::uintmax_t sizeLimit)
    : m_folder(std::move(folder))
    , m_unixNow(std::move(unixNow))
    , m_sizeLimit(sizeLimit)
{
    // Whatever a previous run kept for its session only is gone now.
    auto const session = storeFolder(StoragePolicy::Session);
    // This runs before any write can be posted, so the writer never races the removal.
    if (files::entryExists(session))
        files::removeRecursively(session);
}

HttpDiskCache::~HttpDiskCache() = default;

double HttpDiskCache::now() const
{
    return m_unixNow ? m_unixNow() : RunLoop::main().unixTime();
}

std::optional<double> HttpDiskCache::expiryDate(HttpResponse const& response, double maxAge, double unixNow)
{
    // An explicit maxAge wins over any header, even a negative one.
    if (maxAge != 0)
        return unixNow + maxAge;
    if (auto cacheControl = response.header("Cache-Control")) {
        if (auto seconds = maxAgeDirective(*cacheControl))
            return unixNow + *seconds;
    }
    if (auto expires = response.header("Expires")) {
        // curl_getdate returns -1 for a date it cannot parse, leaving the answer without expiry; a
        // parsed Expires date is absolute, so unixNow is not added.
        time_t const date = curl_getdate(expires->c_str(), nullptr);
        if (date != -1)
            return static_cast<double>(date);
    }
    return std::nullopt;
}

std::filesystem::path HttpDiskCache::storeFolder(StoragePolicy policy) const
{
    return m_folder / (policy == StoragePolicy::Session ? "SessionStore" : "PermanentStore");
}

void HttpDiskCache::store(HttpResponse const& response, StoragePolicy policy, double maxAge)
{
    // Answers outside 2xx or without a final address are ignored, leaving any existing entry in
    // place.
    if (!response.isSuccessStatus() || response.finalUrl.empty())
        return;
    // Any "no-store" in the lowercased value refuses the answer, also without touching an existing
    // entry.
    if (auto cacheControl = response.header("Cache-Control"); cacheControl && asciiLowercased(*cacheControl).find("no-store") != std::string::npos)
        return;
    double const storedAt = now();
    auto const expiry = expiryDate(response, maxAge, storedAt);
    // Example: storedAt 1000 with maxAge -5 gives expiry 995, so the older entry is removed
    // instead of replaced; an expiry equal to now is stale too.
    if (expiry && *expiry <= storedAt) {
        remove(response.finalUrl);
        return;
    }

    std::string const key = MD5Encode(response.finalUrl);
    Json meta = Json::object();
    meta["url"] = response.finalUrl;
    meta["status"] = response.statusCode;
    meta["headers"] = headersAsJson(response);
    meta["storedAt"] = storedAt;
    // A null expiry keeps the entry fresh until it is evicted or cleared.
    meta["expiry"] = expiry ? Json(*expiry) : Json(nullptr);
    meta["size"] = response.body.size();
    // One copy of the answer is shared by the pending record, which cachedResponse serves until
    // the write is done, and by the disk work.
    auto kept = std::make_shared<HttpResponse const>(response);
    auto const folder = storeFolder(policy);
    schedule(key, { 0, policy, kept, expiry }, [this, key, folder, kept, description = writeJson(meta)] {
        // Removing both stores' files first keeps a key in one store only, so a session store
        // replaces a permanent entry and the other way round; it also drops the old usage count.
        removeFiles(key);
        if (!files::createFolder(folder, 0700))
            return;
        // The body first: an entry counts only once its description is
        // there. Neither file is forced to the disk: a cache may lose an
        // entry in a crash, and a body the crash left short is caught by
        // its size.
        if (!files::writeAtomicallyUnsynced(folder / (key + ".body"), kept->body, 0600)
            || !files::writeAtomicallyUnsynced(folder / (key + ".json"), description, 0600)) {
            // Nothing half-written stays: a body without its description
            // would never be served.
            if (isOutOfSpace(files::lastWriteError()))
                logLine(std::string("A picture was not kept in the cache: ") + kOutOfSpaceMessage);
            removeFiles(key);
            return;
        }
        // Counting and eviction follow the writes, so the new entry's own size is part of the
        // total.
        noteUse(folder / key, true);
        evictWhileOverLimit();
    });
}

std::optional<HttpResponse> HttpDiskCache::cachedResponse(std::string const& url)
{
    std::string const key = MD5Encode(url);
    // Indexed by int(policy): Session is 0 and Permanent 1, as in m_clearsUnderway.
    bool clearing[2] {};
    bool stale = false;
    {
        std::lock_guard lock(m_mutex);
        // A pending record is newer than the files: a removal or clear marker (no response)
        // answers nothing, and a fresh stored answer is returned as a copy without touching the
        // disk.
        if (auto found = m_pending.find(key); found != m_pending.end()) {
            auto const& pending = found->second;
            if (!pending.response)
                return std::nullopt;
            if (!(pending.expiry && *pending.expiry <= now()))
                return *pending.response;
            stale = true;
        }
        // Taken under the lock: a store with a clear queued counts as empty even while its old
        // files remain.
        clearing[0] = m_clearsUnderway[0] > 0;
        clearing[1] = m_clearsUnderway[1] > 0;
    }
    if (stale) {
        remove(url);
        return std::nullopt;
    }
    // Permanent is tried before Session; the first store holding a description decides the result.
    for (auto policy : { StoragePolicy::Permanent, StoragePolicy::Session }) {
        if (clearing[int(policy)])
            continue;
        auto const folder = storeFolder(policy);
        auto const metaText = files::readFile(folder / (key + ".json"));
        if (!metaText)
            continue;
        auto const meta = parseJsonObject(*metaText);
        auto const body = files::readFile(folder / (key + ".body"));
        // The stored address must equal the asked one, so another URL with the same key is never
        // served.
        bool usable = meta && body && jsonTextOr(*meta, "url") == url;
        HttpResponse response;
        if (usable) {
            auto const* expiry = jsonMember(*meta, "expiry");
            if (expiry && expiry->is_number() && expiry->get<double>() <= now())
                usable = false;
            // Entries written before sizes were kept have none.
            if (auto const* size = jsonMember(*meta, "size"); size && !(size->is_number_unsigned() && size->get<std::size_t>() == body->size()))
                usable = false;
            auto const* status = jsonMember(*meta, "status");
            // A missing or non-integer status becomes 0.
            response.statusCode = status && status->is_number_integer() ? status->get<int>() : 0;
            if (auto const* headers = jsonMember(*meta, "headers"); headers && headers->is_array()) {
                for (auto const& pair : *headers) {
                    // Malformed header pairs are skipped one by one rather than rejecting the
                    // entry.
                    if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string())
                        response.headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
                }
            }
        }
        // Any failed check removes the entry from both stores and answers nothing, without trying
        // the other store.
        if (!usable) {
            remove(url);
            return std::nullopt;
        }
        response.finalUrl = url;
        response.body = *body;
        // Posted because m_usage belongs to the writer thread; it also brings the body's time
        // forward.
        m_writer.post([this, entry = folder / key] { noteUse(entry, false); });
        return response;
    }
    return std::nullopt;
}

void HttpDiskCache::remove(std::string const& url)
{
    std::string const key = MD5Encode(url);
    // An empty Pending, with no response, is the removal marker that cachedResponse reports as a
    // miss until the files are gone.
    schedule(key, {}, [this, key] { removeFiles(key); });
}

void HttpDiskCache::removeFiles(std::string const& key)
{
    for (auto policy : { StoragePolicy::Permanent, StoragePolicy::Session }) {
        files::unlink(storeFolder(policy) / (key + ".json"));
        files::unlink(storeFolder(policy) / (key + ".body"));
        forgetUsage(storeFolder(policy) / key);
    }
}

namespace {

// What a file takes on the disk: its allocated blocks, never less than its
// length rounded up to whole blocks (a file just written may not have its
// blocks yet). Many small pictures take far more than their lengths.
std::uintmax_t bytesOnDisk(struct stat const& info)
{
    // st_blocks counts 512-byte units. Example: a 100-byte file just written, with st_blocks 0 and
    // st_blksize 4096, counts (100 + 4095) / 4096 × 4096 = 4096 bytes.
    auto const allocated = static_cast<std::uintmax_t>(info.st_blocks) * 512;
    auto const block = info.st_blksize > 0 ? static_cast<std::uintmax_t>(info.st_blksize) : 4096;
    auto const length = static_cast<std::uintmax_t>(info.st_size);
    return std::max(allocated, (length + block - 1) / block * block);
}

}

// What the stores hold, read once, on the writer thread, the first time it
// needs to know; the order of use follows the files' modification times.
void HttpDiskCache::loadUsage()
{
    // Until this first load forgetUsage does nothing, since the counts will be read fresh from the
    // disk.
    if (m_usageLoaded)
        return;
    m_usageLoaded = true;
    struct Found {
        std::uintmax_t bytes { 0 };
        std::int64_t lastUse { 0 };
    };
    std::map<std::filesystem::path, Found> found;
    for (auto policy : { StoragePolicy::Permanent, StoragePolicy::Session }) {
        auto const folder = storeFolder(policy);
        files::removeInterruptedWrites(folder);
        for (auto const& name : files::listFolder(folder).value_or(std::vector<std::string> {})) {
            struct stat info { };
            // lstat with the regular-file test skips folders and symbolic links.
            if (::lstat((folder / name).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
                continue;
            // An entry's .body and .json files share a key, the path up to the last dot; a name
            // with no dot is its own key.
            auto& entry = found[folder / name.substr(0, name.rfind('.'))];
            entry.bytes += bytesOnDisk(info);
            // In nanoseconds; the later of an entry's two files counts as its last use.
            std::int64_t const modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
            entry.lastUse = std::max(entry.lastUse, modified);
        }
    }
    std::vector<std::pair<std::filesystem::path, Found>> ordered(found.begin(), found.end());
    // Numbering from oldest to newest turns the times into the order counter, so the oldest entry
    // gets the smallest number and is evicted first.
    std::sort(ordered.begin(), ordered.end(), [](auto const& a, auto const& b) { return a.second.lastUse < b.second.lastUse; });
    for (auto const& [entry, usage] : ordered) {
        m_usage[entry.native()] = { usage.bytes, ++m_lastUse };
        m_usedBytes += usage.bytes;
    }
}

// An entry just written (its size is read again) or just served (its body's
// time is brought forward, so that the order lasts into the next run).
void HttpDiskCache::noteUse(std::filesystem::path const& entry, bool written)
{
    loadUsage();
    if (written) {
        // loadUsage may just have counted the new files, or an older entry of the key may still be
        // counted; dropping it first keeps m_usedBytes from counting either twice.
        forgetUsage(entry);
        std::uintmax_t bytes = 0;
        for (auto const* suffix : { ".body", ".json" }) {
            struct stat info { };
            if (::stat((entry.string() + suffix).c_str(), &info) == 0)
                bytes += bytesOnDisk(info);
        }
        m_usage[entry.native()] = { bytes, ++m_lastUse };
        m_usedBytes += bytes;
        return;
    }
    auto found = m_usage.find(entry.native());
    // An entry evicted, cleared or never counted has nothing to update.
    if (found == m_usage.end())
        return;
    // The following utimensat with a null time list sets the body's times to now, which loadUsage
    // reads as this order in the next run.
    found->second.order = ++m_lastUse;
    ::utimensat(AT_FDCWD, (entry.string() + ".body").c_str(), nullptr, 0);
}

void HttpDiskCache::forgetUsage(std::filesystem::path const& entry)
{
    if (!m_usageLoaded)
        return;
    auto found = m_usage.find(entry.native());
    if (found == m_usage.end())
        return;
    m_usedBytes -= found->second.bytes;
    m_usage.erase(found);
}

void HttpDiskCache::evictWhileOverLimit()
{
    // Each round removes the entry with the smallest order. Example: limit 100 MB, 101 MB used,
    // oldest entry 2 MB: one round brings 99 MB and stops. An empty map ends the loop.
    while (m_usedBytes > m_sizeLimit && !m_usage.empty()) {
        auto oldest = std::min_element(m_usage.begin(), m_usage.end(), [](auto const& a, auto const& b) { return a.second.order < b.second.order; });
        std::filesystem::path const entry = oldest->first;
        files::unlink(entry.string() + ".json");
        files::unlink(entry.string() + ".body");
        forgetUsage(entry);
    }
}

void HttpDiskCache::clear(StoragePolicy policy)
{
    std::vector<std::pair<std::string, std::uint64_t>> removed;
    {
        std::lock_guard lock(m_mutex);
        // Raised before the task is posted, so cachedResponse stops reading this store at once.
        ++m_clearsUnderway[int(policy)];
        for (auto& [key, pending] : m_pending) {
            if (pending.policy == policy && pending.response) {
                // Each pending answer for the store becomes a removal marker with a fresh change
                // number; its own write task then fails the change test in forget, leaving the
                // marker.
                pending = { ++m_lastChange, policy, nullptr, std::nullopt };
                removed.emplace_back(key, pending.change);
            }
        }
    }
    // Queued after any earlier store task, so files those tasks write are gone once this runs.
    m_writer.post([this, policy, removed = std::move(removed)] {
        auto const folder = storeFolder(policy);
        if (files::entryExists(folder))
            files::removeRecursively(folder);
        for (auto it = m_usage.begin(); it != m_usage.end();) {
            // Usage keys are entry paths without suffix, so their parent is the store folder.
            if (std::filesystem::path(it->first).parent_path() == folder) {
                m_usedBytes -= it->second.bytes;
                it = m_usage.erase(it);
            } else {
                ++it;
            }
        }
        // A marker is dropped only if no later store or remove for its key replaced it.
        for (auto const& [key, change] : removed)
            forget(key, change);
        std::lock_guard lock(m_mutex);
        // Decremented last, after files and usage are gone, so the store counts as empty until
        // then.
        --m_clearsUnderway[int(policy)];
    });
}

void HttpDiskCache::waitForWrites()
{
    std::promise<void> written;
    auto done = written.get_future();
    // The writer runs tasks in posting order, so this runs only after every change posted before
    // it; the promise outlives it because this call waits.
    m_writer.post([&written] { written.set_value(); });
    done.wait();
}

void HttpDiskCache::schedule(std::string const& key, Pending pending, std::function<void()> diskWork)
{
    std::uint64_t change = 0;
    {
        std::lock_guard lock(m_mutex);
        // Each change takes the next number under the lock, so forget can tell the record its task
        // made from a later one.
        change = pending.change = ++m_lastChange;
        m_pending[key] = std::move(pending);
    }
    m_writer.post([this, key, change, diskWork = std::move(diskWork)] {
        diskWork();
        forget(key, change);
    });
}

void HttpDiskCache::forget(std::string const& key, std::uint64_t change)
{
    std::lock_guard lock(m_mutex);
    // Example: a store takes change 5, then a remove of the same key change 6; when the store's
    // task ends, forget(key, 5) finds 6 and keeps the removal record until its own task runs.
    if (auto found = m_pending.find(key); found != m_pending.end() && found->second.change == change)
        m_pending.erase(found);
}

}
