#include "LMNetworkImageView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/net/HttpClient.h"

#include <cstdio>

using namespace platform;

namespace {

// The handset's text form of a size: "{64, 43}".
std::string sizeText(Size size)
{
    char text[64];
    // %g prints whole numbers without decimals, so a size of 64 by 43 gives "{64, 43}".
    std::snprintf(text, sizeof text, "{%g, %g}", size.width, size.height);
    return text;
}

}

LMNetworkImageView::LMNetworkImageView()
    : LMNetworkImageView(std::shared_ptr<Image> {})
{
}

LMNetworkImageView::LMNetworkImageView(Rect const& frame)
    : LMNetworkImageView(std::shared_ptr<Image> {})
{
    setFrame(frame);
}

LMNetworkImageView::LMNetworkImageView(std::shared_ptr<Image> initialImage)
    : ImageView(initialImage)
    , m_initialImage(std::move(initialImage))
    , m_imageMemoryCache(ImageMemoryCache::shared())
    , m_imageDiskCache(HttpDiskCache::shared())
{
}

LMNetworkImageView::~LMNetworkImageView()
{
    // Cancelling clears the request's delegate, so nothing reports to a view being destroyed.
    cancelOperation();
}

void LMNetworkImageView::setPathToNetworkImage(std::string const& path)
{
    setPathToNetworkImage(path, Size {}, contentMode(), Rect {});
}

void LMNetworkImageView::setPathToNetworkImage(std::string const& path, Size displaySize)
{
    setPathToNetworkImage(path, displaySize, contentMode(), Rect {});
}

void LMNetworkImageView::setPathToNetworkImage(std::string const& path, Size displaySize, ContentMode contentMode)
{
    setPathToNetworkImage(path, displaySize, contentMode, Rect {});
}

void LMNetworkImageView::setPathToNetworkImage(std::string const& path, ContentMode contentMode)
{
    setPathToNetworkImage(path, Size {}, contentMode, Rect {});
}

void LMNetworkImageView::setPathToNetworkImage(std::string const& path, Rect const& cropRect)
{
    setPathToNetworkImage(path, Size {}, contentMode(), cropRect);
}

void LMNetworkImageView::setPathToNetworkImage(std::string const& path, Size displaySize, ContentMode contentMode, Rect const& cropRect)
{
    cancelOperation();
    // With an empty path the previous load is still cancelled, but the shown image and the last
    // path stay as they are.
    if (path.empty())
        return;
    m_lastPathToNetworkImage = path;
    // A zero side falls back to the frame's size: a display size of {0, 50} on a 120x80 frame
    // becomes 120x80.
    if (displaySize.width <= 0 || displaySize.height <= 0)
        displaySize = frame().size;

    // A path starting with '/' is a local file; any other path is escaped. If escaping yields
    // nothing, nothing is loaded.
    std::string const url = path.starts_with('/') ? "file://" + path : percentEscapedAddress(path);
    if (url.empty())
        return;

    if (m_imageMemoryCache) {
        // On a hit the picture shows at once and the delegate is told, but no loading hooks run.
        if (auto cached = m_imageMemoryCache->image(cacheKeyForURL(url, displaySize, contentMode, m_scaleOptions))) {
            setImage(cached);
            if (auto listener = m_delegate.lock())
                listener->networkImageView(*this, currentImage());
            return;
        }
    }

    auto request = LMHTTPImageRequest::create(url, m_imageDiskCache);
    request->delegate = std::static_pointer_cast<LMNetworkImageView>(shared_from_this());
    request->persistentConnection = false;
    // A lifetime of 0 keeps the answer for the session only; any other value stores it
    // permanently.
    request->diskStoragePolicy = m_diskCacheLifetime == 0 ? HttpDiskCache::StoragePolicy::Session : HttpDiskCache::StoragePolicy::Permanent;
    // The same age rules the disk: a picture dropped from memory (an avatar
    // cleared with -1) must not come back from there either.
    request->diskCacheMaxAge = m_maxAge;
    request->borderRadius = m_borderRadius;
    request->imageCropRect = cropRect;
    request->scaleOptions = m_scaleOptions;
    request->interpolationQuality = interpolationQuality();
    // Without m_sizeForDisplay the request keeps its default display size and mode, so the picture
    // is not fitted, and the cache key carries no size either.
    if (m_sizeForDisplay) {
        request->imageDisplaySize = displaySize;
        request->imageContentMode = contentMode;
    }
    m_operation = request;
    // m_operation holds the request while it runs, because the request holds the view only weakly.
    request->start(networkOperationQueue());
}

void LMNetworkImageView::prepareForReuse()
{
    cancelOperation();
    setImage(m_initialImage);
}

void LMNetworkImageView::setInitialImage(std::shared_ptr<Image> image)
{
    if (image == m_initialImage)
        return;
    // The new initial image replaces the shown one only if the old initial image was showing; a
    // loaded picture stays.
    bool const showingInitial = ImageView::image() == m_initialImage;
    m_initialImage = std::move(image);
    if (showingInitial)
        setImage(m_initialImage);
}

void LMNetworkImageView::cancelOperation()
{
    if (!m_operation)
        return;
    m_operation->cancel();
    // A cancelled request reports nothing more, so whatever showed it was
    // under way stops here, also when the next picture comes from memory.
    networkImageViewDidCancelLoading();
}

std::string LMNetworkImageView::cacheKeyForURL(std::string const& url, Size imageSize, ContentMode contentMode, int scaleOptions) const
{
    std::string key = m_memoryCachePrefix ? *m_memoryCachePrefix + url : url;
    if (m_sizeForDisplay)
        key += sizeText(imageSize) + "{" + std::to_string(int(contentMode)) + "," + std::to_string(scaleOptions) + "}";
    return key;
}

HttpTransport& LMNetworkImageView::networkOperationQueue() const
{
    if (m_networkOperationQueue)
        return *m_networkOperationQueue;
    return HttpClient::shared();
}

void LMNetworkImageView::requestStarted(LMHTTPImageRequest&)
{
    if (auto listener = m_delegate.lock())
        listener->networkImageViewDidStartLoad(*this);
    networkImageViewDidStartLoading();
}

void LMNetworkImageView::requestDidFinish(LMHTTPImageRequest& request)
{
    // The expiry comes from the response's caching headers and m_maxAge, counted from the main
    // loop's current time.
    auto const expiry = HttpDiskCache::expiryDate(request.response(), m_maxAge, RunLoop::main().unixTime());
    auto const& picture = request.imageCroppedAndSizedForDisplay();
    // After a redirect the picture belongs to the address it came from.
    std::string const& url = request.response().finalUrl.empty() ? request.url() : request.response().finalUrl;
    if (m_imageMemoryCache)
        m_imageMemoryCache->store(cacheKeyForURL(url, request.imageDisplaySize, request.imageContentMode, request.scaleOptions), picture, expiry);

    setImage(picture);
    m_operation = nullptr;
    if (auto listener = m_delegate.lock())
        listener->networkImageView(*this, currentImage());
    networkImageViewDidLoadImage(picture);
}

void LMNetworkImageView::requestDidFail(LMHTTPImageRequest& request)
{
    auto error = request.error();
    m_operation = nullptr;
    // The delegate is told before the view's own failure hook, the same order as on success.
    if (auto listener = m_delegate.lock())
        listener->networkImageViewDidFailLoad(*this);
    networkImageViewDidFailToLoad(error);
}
