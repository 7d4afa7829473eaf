#pragma once

#include "FormBody.h"
#include "HttpContext.h"
#include "HttpDiskCache.h"
#include "HttpError.h"
#include "HttpProgressReceiver.h"
#include "HttpResponse.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class HttpClient;

// One HTTP exchange: a GET, or a POST of a form body. It is set up on the
// main loop, handed to an HttpClient, and answers there: `onStarted` when
// the transfer begins, then exactly one of `onFinished` (any HTTP status,
// errors included: callers decide what a status means) and `onFailed` (the
// service could not be reached, the connection broke, or the time-out ran
// out). A cancelled request reports nothing further. After the answer the
// request lets go of its callbacks and its context's sender.
class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    static constexpr double kDefaultTimeout = 10;
    static constexpr double kNoTimeout = 0;
    static constexpr double kDefaultDeadline = 60;
    static constexpr double kNoDeadline = 0;

    // The least a transfer must move, in bytes a second, averaged over each
    // window of `window` seconds, so that a server sending a byte now and
    // then cannot hold a download for ever.
    struct MinimumRate {
        double bytesPerSecond { 0 };
        double window { 30 };
    };

    using Callback = std::function<void(std::shared_ptr<HttpRequest> const&)>;

    static std::shared_ptr<HttpRequest> create(std::string url);
    explicit HttpRequest(std::string url);
    HttpRequest(HttpRequest const&) = delete;
    HttpRequest& operator=(HttpRequest const&) = delete;

    // Set up before the request starts.
    std::string const& url() const { return m_url; }
    void setFormBody(FormBody body); // makes the request a POST
    FormBody& formBody() { return m_body; }
    FormBody const& formBody() const { return m_body; }
    bool isPost() const { return m_isPost; }
    void setHeader(std::string name, std::string value);
    std::vector<std::pair<std::string, std::string>> const& requestHeaders() const { return m_headers; }

    // Seconds in which not a single byte may move (the connection included)
    // before the request fails; kNoTimeout for none. A download that keeps
    // moving never times out, however long it takes.
    void setTimeout(double seconds) { m_timeout = seconds; }
    double timeout() const { return m_timeout; }
    // Seconds the whole exchange may take, however steadily bytes move;
    // kNoDeadline for none (a large download or upload, which a minimum
    // rate bounds instead).
    void setDeadline(double seconds) { m_deadline = seconds; }
    double deadline() const { return m_deadline; }
    void setMinimumRate(std::optional<MinimumRate> rate) { m_minimumRate = rate; }
    std::optional<MinimumRate> const& minimumRate() const { return m_minimumRate; }
    // For a transfer that may rightly take long (a theme archive, a picture
    // upload): no deadline, but at least kSlowestLongTransfer.
    static constexpr MinimumRate kSlowestLongTransfer { 1024, 30 };
    void allowLongTransfer()
    {
        m_deadline = kNoDeadline;
        m_minimumRate = kSlowestLongTransfer;
    }

    // False closes the connection afterwards and never takes one from the pool.
    void setPersistentConnection(bool persistent) { m_persistentConnection = persistent; }
    bool persistentConnection() const { return m_persistentConnection; }

    // The body goes into this file instead of memory. It is written beside
    // the file under a temporary name and takes the final name only when the
    // answer is complete, so a failed or cancelled download leaves nothing
    // under that name.
    void setDownloadDestination(std::filesystem::path path) { m_downloadDestination = std::move(path); }
    std::filesystem::path const& downloadDestination() const { return m_downloadDestination; }

    // A GET with a disk cache is answered from a fresh entry when there is
    // one, and otherwise stores its successful answer there under `policy`
    // with the expiry rule of HttpDiskCache (`maxAge` 0 reads the headers).
    void setDiskCache(std::shared_ptr<HttpDiskCache> cache, HttpDiskCache::StoragePolicy policy = HttpDiskCache::StoragePolicy::Permanent, double maxAge = 0);
    std::shared_ptr<HttpDiskCache> const& diskCache() const { return m_diskCache; }
    HttpDiskCache::StoragePolicy cacheStoragePolicy() const { return m_cachePolicy; }
    double cacheMaxAge() const { return m_cacheMaxAge; }

    HttpContext& context() { return m_context; }
    HttpContext const& context() const { return m_context; }

    void setUploadProgressReceiver(std::weak_ptr<HttpProgressReceiver> receiver) { m_uploadReceiver = std::move(receiver); }
    void setDownloadProgressReceiver(std::weak_ptr<HttpProgressReceiver> receiver) { m_downloadReceiver = std::move(receiver); }

    Callback onStarted;
    Callback onFinished;
    Callback onFailed;
    // Runs on the client's own thread once a complete answer is in (from the
    // network or the disk cache), before `onFinished` is posted to the main
    // loop: the place for slow work on the answer, such as decoding a
    // picture. It may touch only the request's response and its own state.
    std::function<void(HttpRequest&)> processResponse;

    // Starts on the shared client.
    void start();
    // Nothing is reported after this; a download's partial file is removed.
    void cancel();

    // Read once the request has answered.
    HttpResponse const& response() const { return m_response; }
    HttpResponse& response() { return m_response; }
    int statusCode() const { return m_response.statusCode; }
    HttpError const& error() const { return m_error; }
    bool wasAnsweredFromCache() const { return m_answeredFromCache; }

    bool isStarted() const { return m_started; }
    bool isCancelled() const { return m_cancelled.load(); }
    // True once the answer (finish or failure) has been delivered.
    bool isDone() const { return m_done; }

private:
    friend class HttpClient;
    friend class HttpClientThread;
    friend class RecordingTransport;

    // Main-loop side of the client's reports.
    void deliverStarted();
    void deliverProgress(bool upload, double fraction);
    void deliverFinished();
    void deliverFailed(HttpError error);
    void letGo();

    std::string m_url;
    FormBody m_body;
    bool m_isPost { false };
    std::vector<std::pair<std::string, std::string>> m_headers;
    double m_timeout { kDefaultTimeout };
    double m_deadline { kDefaultDeadline };
    std::optional<MinimumRate> m_minimumRate;
    bool m_persistentConnection { true };
    std::filesystem::path m_downloadDestination;
    std::shared_ptr<HttpDiskCache> m_diskCache;
    HttpDiskCache::StoragePolicy m_cachePolicy { HttpDiskCache::StoragePolicy::Permanent };
    double m_cacheMaxAge { 0 };
    HttpContext m_context;
    std::weak_ptr<HttpProgressReceiver> m_uploadReceiver;
    std::weak_ptr<HttpProgressReceiver> m_downloadReceiver;

    // Written by the client's thread before it posts the answer.
    HttpResponse m_response;
    HttpError m_error;
    bool m_answeredFromCache { false };

    bool m_started { false };
    bool m_done { false };
    std::atomic<bool> m_cancelled { false };
    std::function<void()> m_cancelTransfer;
};

}
