#pragma once

#include "platform/graphics/ContentMode.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpDiskCache.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/HttpTransport.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class HttpRequest;
}

class LMHTTPImageRequest;

// Where a request reports, on the main loop. A cancelled request reports
// nothing.
class LMHTTPImageRequestDelegate {
public:
    virtual ~LMHTTPImageRequestDelegate() = default;
    virtual void requestStarted(LMHTTPImageRequest&) { }
    virtual void requestDidFinish(LMHTTPImageRequest&) { }
    virtual void requestDidFail(LMHTTPImageRequest&) { }
};

// Fetches one picture for a network image view: an http(s) GET through the
// HTTP client and its disk cache, or the read of a local file for a
// "file://" address, and then, away from the main loop, decodes the bytes
// and prepares the picture for display (crop, fit to the display size by the
// content mode, redraw at the screen's scale, round the corners). The
// display options are set before start() and not touched afterwards.
class LMHTTPImageRequest : public std::enable_shared_from_this<LMHTTPImageRequest> {
public:
    // Scale options: in aspect-fit mode the display size shrinks to the
    // picture's proportions; in aspect-fill mode it grows to them.
    static constexpr int kScaleOptionShrinkToFit = 1;
    static constexpr int kScaleOptionGrowToFill = 2;
    // Local files bigger than this are refused unread.
    static constexpr std::uintmax_t kMaxLocalFileBytes = 16 * 1024 * 1024;

    static std::shared_ptr<LMHTTPImageRequest> create(std::string url, std::shared_ptr<platform::HttpDiskCache> diskCache = {});
    LMHTTPImageRequest(std::string url, std::shared_ptr<platform::HttpDiskCache> diskCache);
    LMHTTPImageRequest(LMHTTPImageRequest const&) = delete;
    LMHTTPImageRequest& operator=(LMHTTPImageRequest const&) = delete;
    // Another request for the same address with every setting of this one.
    std::shared_ptr<LMHTTPImageRequest> copy() const;

    std::string const& url() const { return m_url; }
    bool isLocalFile() const;

    // Fractions of the decoded picture to keep; empty or (0, 0, 1, 1) keeps it whole.
    platform::Rect imageCropRect;
    // Points; a zero side means no fitting.
    platform::Size imageDisplaySize;
    platform::ContentMode imageContentMode { platform::ContentMode::ScaleToFill };
    int scaleOptions { 0 };
    platform::InterpolationQuality interpolationQuality { platform::InterpolationQuality::Default };
    int borderRadius { 0 };
    platform::HttpDiskCache::StoragePolicy diskStoragePolicy { platform::HttpDiskCache::StoragePolicy::Permanent };
    // How long the disk cache keeps the answer: 0 reads its caching headers,
    // a negative age keeps it off the disk.
    double diskCacheMaxAge { 0 };
    bool persistentConnection { true };

    std::weak_ptr<LMHTTPImageRequestDelegate> delegate;

    // From the main loop. Downloads go through `transport`; local files are
    // read on a worker thread. The caller holds the request while it runs
    // (the view keeps it as its operation): a download reports only to a
    // request still held.
    void start(platform::HttpTransport& transport);
    // Nothing is reported after this.
    void cancel();
    bool isCancelled() const { return m_cancelled->load(); }

    // Read on the main loop once the request has answered.
    std::shared_ptr<platform::Image> const& imageCroppedAndSizedForDisplay() const { return m_image; }
    // The final address and headers; the body is dropped once decoded.
    platform::HttpResponse const& response() const { return m_response; }
    platform::HttpError const& error() const { return m_error; }
    // The download underneath, for a web address once started.
    std::shared_ptr<platform::HttpRequest> const& httpRequest() const { return m_httpRequest; }

    // Network activity (the status bar's spinner) for as long as the answer
    // is held, for a picture fetched without an image request; it may be let
    // go on any thread.
    static std::shared_ptr<void> networkActivity();

    // The processing, usable on any thread.
    static platform::Rect sourceRectWithImageSize(platform::Size imageSize, platform::Size displaySize, platform::ContentMode contentMode);
    static platform::Rect destinationRectWithImageSize(platform::Size imageSize, platform::Size displaySize, platform::ContentMode contentMode);
    // `screenScale` 0 reads the screen's; a request passes the one it read
    // on the main loop when it started.
    static std::shared_ptr<platform::Image> imageFromSource(std::shared_ptr<platform::Image> const& source, platform::ContentMode contentMode, platform::Rect const& cropRect,
        platform::Size displaySize, int scaleOptions, platform::InterpolationQuality quality, int borderRadius, double screenScale = 0);

private:
    struct Options;
    Options options() const;
    void startDownload(platform::HttpTransport& transport);
    void startLocalRead();
    void decodeDownload(std::string bytes, Options const& options);
    void downloadDecoded(std::shared_ptr<platform::Image> picture);
    void reportStarted();
    void reportFinished();
    void reportFailed(platform::HttpError error);
    void endActivity();

    std::string m_url;
    std::shared_ptr<platform::HttpDiskCache> m_diskCache;
    std::shared_ptr<platform::HttpRequest> m_httpRequest;
    std::shared_ptr<platform::Image> m_image;
    platform::HttpResponse m_response;
    platform::HttpError m_error;
    // Shared with the work under way on other threads, which must not hold
    // the request itself: its last owner may let go of it at any time.
    std::shared_ptr<std::atomic<bool>> m_cancelled = std::make_shared<std::atomic<bool>>(false);
    bool m_started { false };
    bool m_answered { false };
    bool m_countedAsActivity { false };
    bool m_reportedStart { false };
};
