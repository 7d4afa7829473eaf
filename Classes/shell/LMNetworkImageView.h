#pragma once

#include "LMHTTPImageRequest.h"

#include "platform/graphics/ImageMemoryCache.h"
#include "platform/net/HttpDiskCache.h"
#include "platform/net/HttpTransport.h"
#include "platform/ui/ImageView.h"

#include <memory>
#include <optional>
#include <string>

class LMNetworkImageView;

// Followers of a network image view's loads; every operation is optional.
class LMNetworkImageViewDelegate {
public:
    virtual ~LMNetworkImageViewDelegate() = default;
    // A request of the view has started.
    virtual void networkImageViewDidStartLoad(LMNetworkImageView&) { }
    // didLoadImage: a picture is shown, from the network or from memory.
    virtual void networkImageView(LMNetworkImageView&, std::shared_ptr<platform::Image> const& /*image*/) { }
    // A request of the view failed; the picture shown before stays.
    virtual void networkImageViewDidFailLoad(LMNetworkImageView&) { }
};

// The image view of every picture that comes from the network (or from a
// local file, for a path beginning with "/"). A load shows the picture held
// in memory for that address and display size at once, or fetches it
// through the HTTP client's disk cache, has it processed off the main thread
// for the view's display size, content mode and corner radius, keeps it in
// the shared memory cache until its expiry and shows it. Subclasses follow
// requests through the three hooks; a cancelled request reports nothing.
// Always made with std::make_shared.
class LMNetworkImageView : public platform::ImageView, public LMHTTPImageRequestDelegate {
public:
    LMNetworkImageView();
    explicit LMNetworkImageView(platform::Rect const& frame);
    explicit LMNetworkImageView(std::shared_ptr<platform::Image> initialImage);
    // Cancels the running request first.
    ~LMNetworkImageView() override;

    // Loading. The shorter forms fill in a zero display size (the frame's
    // size is used then), the view's content mode and an empty crop.
    void setPathToNetworkImage(std::string const& path);
    void setPathToNetworkImage(std::string const& path, platform::Size displaySize);
    void setPathToNetworkImage(std::string const& path, platform::Size displaySize, platform::ContentMode contentMode);
    void setPathToNetworkImage(std::string const& path, platform::ContentMode contentMode);
    // The crop is in fractions of the picture's width and height.
    void setPathToNetworkImage(std::string const& path, platform::Rect const& cropRect);
    void setPathToNetworkImage(std::string const& path, platform::Size displaySize, platform::ContentMode contentMode, platform::Rect const& cropRect);

    // Cancels the running request and shows the initial image.
    void prepareForReuse();
    std::shared_ptr<platform::Image> const& initialImage() const { return m_initialImage; }
    void setInitialImage(std::shared_ptr<platform::Image> image);
    // The request stops reporting; `operation` keeps pointing at it.
    void cancelOperation();
    bool isLoading() const { return m_operation != nullptr; }
    std::shared_ptr<LMHTTPImageRequest> const& operation() const { return m_operation; }

    std::string cacheKeyForURL(std::string const& url, platform::Size imageSize, platform::ContentMode contentMode, int scaleOptions) const;

    bool sizeForDisplay() const { return m_sizeForDisplay; }
    void setSizeForDisplay(bool sizeForDisplay) { m_sizeForDisplay = sizeForDisplay; }
    // LMHTTPImageRequest::kScaleOptionShrinkToFit and kScaleOptionGrowToFill.
    int scaleOptions() const { return m_scaleOptions; }
    void setScaleOptions(int options) { m_scaleOptions = options; }
    // The interpolation quality is the image view's own; requests take it.
    std::optional<std::string> const& memoryCachePrefix() const { return m_memoryCachePrefix; }
    void setMemoryCachePrefix(std::optional<std::string> prefix) { m_memoryCachePrefix = std::move(prefix); }
    std::string const& lastPathToNetworkImage() const { return m_lastPathToNetworkImage; }
    // Seconds a loaded picture stays in memory and on disk: 0 reads the
    // answer's caching headers, a negative age keeps it out of both.
    double maxAge() const { return m_maxAge; }
    void setMaxAge(double seconds) { m_maxAge = seconds; }
    // 0: the disk cache keeps answers for this run only; else permanently.
    int diskCacheLifetime() const { return m_diskCacheLifetime; }
    void setDiskCacheLifetime(int lifetime) { m_diskCacheLifetime = lifetime; }
    std::shared_ptr<platform::ImageMemoryCache> const& imageMemoryCache() const { return m_imageMemoryCache; }
    void setImageMemoryCache(std::shared_ptr<platform::ImageMemoryCache> cache) { m_imageMemoryCache = std::move(cache); }
    std::shared_ptr<platform::HttpDiskCache> const& imageDiskCache() const { return m_imageDiskCache; }
    void setImageDiskCache(std::shared_ptr<platform::HttpDiskCache> cache) { m_imageDiskCache = std::move(cache); }
    // Where downloads run; none selects the HTTP client's shared one.
    platform::HttpTransport& networkOperationQueue() const;
    void setNetworkOperationQueue(std::shared_ptr<platform::HttpTransport> queue) { m_networkOperationQueue = std::move(queue); }
    std::weak_ptr<LMNetworkImageViewDelegate> const& delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<LMNetworkImageViewDelegate> delegate) { m_delegate = std::move(delegate); }
    // Corner radius in points for every later request; 0 keeps corners square.
    int borderRadius() const { return m_borderRadius; }
    void setBorderRadius(int radius) { m_borderRadius = radius; }

    // The request's reports, on the main loop.
    void requestStarted(LMHTTPImageRequest& request) override;
    void requestDidFinish(LMHTTPImageRequest& request) override;
    void requestDidFail(LMHTTPImageRequest& request) override;

protected:
    // Hooks for subclasses, empty here.
    virtual void networkImageViewDidStartLoading() { }
    // Not sent for a picture answered from memory.
    virtual void networkImageViewDidLoadImage(std::shared_ptr<platform::Image> const& /*image*/) { }
    virtual void networkImageViewDidFailToLoad(platform::HttpError const& /*error*/) { }
    virtual void networkImageViewDidCancelLoading() { }

private:
    std::shared_ptr<LMHTTPImageRequest> m_operation;
    std::shared_ptr<platform::Image> m_initialImage;
    bool m_sizeForDisplay { true };
    int m_scaleOptions { 0 };
    std::optional<std::string> m_memoryCachePrefix;
    std::string m_lastPathToNetworkImage;
    double m_maxAge { 0 };
    int m_diskCacheLifetime { 1 };
    std::shared_ptr<platform::ImageMemoryCache> m_imageMemoryCache;
    std::shared_ptr<platform::HttpDiskCache> m_imageDiskCache;
    std::shared_ptr<platform::HttpTransport> m_networkOperationQueue;
    std::weak_ptr<LMNetworkImageViewDelegate> m_delegate;
    int m_borderRadius { 0 };
};
