#include "LMHTTPImageRequest.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedResets.h"
#include "platform/foundation/WorkQueue.h"
#include "platform/graphics/ImageCanvas.h"
#include "platform/graphics/Path.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

#include <cmath>

using namespace platform;

namespace {

// An address with this prefix is read from disk; startLocalRead strips the prefix to get the path.
constexpr std::string_view kFileScheme = "file://";

// The handset computes the placement in single precision; so do we, so that
// pictures land on the same pixels.
float floorOf(float value) { return std::floor(value); }
float roundOf(float value) { return std::round(value); }

// Whole numbers for a rectangle as the processing takes it: the origin
// rounded down, the size to the nearest.
Rect snapped(Rect const& rect)
{
    return { floorOf(float(rect.x())), floorOf(float(rect.y())), roundOf(float(rect.width())), roundOf(float(rect.height())) };
}

// Requests of the status bar's spinner; main loop only. A token let go
// after its main loop was replaced (a screen that outlives its test) cannot
// take itself off: the count starts over with the loop.
int& runningActivity()
{
    // The initializer runs once, on first use, and registers a reset that sets the count back to 0
    // at the State stage.
    static int count = [] {
        registerReset(ResetStage::State, "LMHTTPImageRequest activity", [] { runningActivity() = 0; });
        return 0;
    }();
    return count;
}

void changeActivity(int change)
{
    // The count is clamped at zero, so an extra decrement cannot make it negative: count 1 with
    // change -1 gives 0 and hides the spinner, and a second -1 leaves it at 0. The spinner shows
    // while at least one request is counted.
    runningActivity() = std::max(runningActivity() + change, 0);
    Application::shared().setNetworkActivityIndicatorVisible(runningActivity() > 0);
}

}

std::shared_ptr<void> LMHTTPImageRequest::networkActivity()
{
    changeActivity(1);
    // The token may end on another thread (with a request the HTTP thread
    // lets go last): the loop is named here, on the main loop.
    return std::shared_ptr<void>(nullptr, [answer = RunLoop::main().handle()](void*) { answer.post([] { changeActivity(-1); }); });
}

// A snapshot of the display settings and the screen scale, copied into worker lambdas so the
// processing never reads the request's fields off the main loop.
struct LMHTTPImageRequest::Options {
    Rect cropRect;
    Size displaySize;
    ContentMode contentMode { ContentMode::ScaleToFill };
    int scaleOptions { 0 };
    InterpolationQuality quality { InterpolationQuality::Default };
    int borderRadius { 0 };
    double screenScale { 1 };

    // Decode and process; null when the bytes are no picture.
    std::shared_ptr<Image> picture(std::string_view bytes) const
    {
        auto decoded = Image::decode(bytes);
        if (!decoded)
            return nullptr;
        return imageFromSource(decoded, contentMode, cropRect, displaySize, scaleOptions, quality, borderRadius, screenScale);
    }
};

std::shared_ptr<LMHTTPImageRequest> LMHTTPImageRequest::create(std::string url, std::shared_ptr<HttpDiskCache> diskCache)
{
    return std::make_shared<LMHTTPImageRequest>(std::move(url), std::move(diskCache));
}

LMHTTPImageRequest::LMHTTPImageRequest(std::string url, std::shared_ptr<HttpDiskCache> diskCache)
    : m_url(std::move(url))
    , m_diskCache(std::move(diskCache))
{
}

// Only the settings and the delegate are carried over, so both requests report to the same
// listener. The copy starts fresh: not started, not cancelled, with no response or image.
std::shared_ptr<LMHTTPImageRequest> LMHTTPImageRequest::copy() const
{
    auto other = create(m_url, m_diskCache);
    other->imageCropRect = imageCropRect;
    other->imageDisplaySize = imageDisplaySize;
    other->imageContentMode = imageContentMode;
    other->scaleOptions = scaleOptions;
    other->interpolationQuality = interpolationQuality;
    other->borderRadius = borderRadius;
    other->diskStoragePolicy = diskStoragePolicy;
    other->diskCacheMaxAge = diskCacheMaxAge;
    other->persistentConnection = persistentConnection;
    other->delegate = delegate;
    return other;
}

bool LMHTTPImageRequest::isLocalFile() const
{
    return m_url.starts_with(kFileScheme);
}

LMHTTPImageRequest::Options LMHTTPImageRequest::options() const
{
    // Read here on the main loop: the settings are not for other threads.
    return { imageCropRect, imageDisplaySize, imageContentMode, scaleOptions, interpolationQuality, borderRadius, Screen::scale() };
}

void LMHTTPImageRequest::start(HttpTransport& transport)
{
    // A request starts at most once. A cancelled request, one already started, or one with a
    // download already made does nothing here.
    if (isCancelled() || m_httpRequest || m_started)
        return;
    m_started = true;
    // Counted from here, not from the client's word that it began: a
    // picture asked for is on its way at once.
    m_countedAsActivity = true;
    changeActivity(1);
    if (isLocalFile())
        startLocalRead();
    else
        startDownload(transport);
}

void LMHTTPImageRequest::startDownload(HttpTransport& transport)
{
    auto request = HttpRequest::create(m_url);
    request->setPersistentConnection(persistentConnection);
    if (m_diskCache)
        request->setDiskCache(m_diskCache, diskStoragePolicy, diskCacheMaxAge);

    std::weak_ptr<LMHTTPImageRequest> weakSelf = weak_from_this();
    // Every callback holds the request weakly, so an answer that arrives after the owner let go is
    // dropped without a report.
    request->onStarted = [weakSelf](auto const&) {
        if (auto self = weakSelf.lock())
            self->reportStarted();
    };
    // options() is evaluated now, on the main loop while the download is set up, not when the
    // answer arrives on the client's thread.
    request->onFinished = [weakSelf, options = options()](std::shared_ptr<HttpRequest> const& answered) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        // The body is moved into a local and then cleared, so the stored response keeps only the
        // status, headers and final address.
        self->m_response = std::move(answered->response());
        std::string body = std::move(self->m_response.body);
        self->m_response.body.clear();
        // Only statuses of 400 and above fail before decoding; a 404, for example, gives "status
        // 404". Any lower code goes on to be decoded.
        if (self->m_response.statusCode >= 400) {
            self->reportFailed({ HttpError::Kind::BadStatus, "The picture could not be loaded (status " + std::to_string(self->m_response.statusCode) + ")." });
            return;
        }
        self->decodeDownload(std::move(body), options);
    };
    request->onFailed = [weakSelf](std::shared_ptr<HttpRequest> const& answered) {
        if (auto self = weakSelf.lock())
            self->reportFailed(answered->error());
    };
    m_httpRequest = request;
    transport.start(request);
}

// Decoded on the picture threads, never on the client's thread, where it
// would hold up every other request, nor on the main loop.
void LMHTTPImageRequest::decodeDownload(std::string bytes, Options const& options)
{
    if (isCancelled())
        return;
    std::weak_ptr<LMHTTPImageRequest> weakSelf = weak_from_this();
    // The job captures the shared cancel flag rather than the request. A cancel on the main loop
    // then stops work not yet begun, and a request released in the meantime is simply not found
    // when the result comes back.
    WorkQueue::pictures().post([weakSelf, cancelled = m_cancelled, bytes = std::move(bytes), options, answer = RunLoop::main().handle()] {
        // Checked again on the worker, since cancel may be called after the job was posted.
        if (cancelled->load())
            return;
        auto picture = options.picture(bytes);
        answer.post([weakSelf, picture] {
            if (auto self = weakSelf.lock())
                self->downloadDecoded(picture);
        });
    });
}

void LMHTTPImageRequest::downloadDecoded(std::shared_ptr<Image> picture)
{
    m_image = std::move(picture);
    if (!m_image) {
        // The disk would otherwise hand the same bytes back next time.
        if (m_diskCache)
            m_diskCache->remove(m_response.finalUrl.empty() ? m_url : m_response.finalUrl);
        reportFailed({ HttpError::Kind::BadAnswer, "The answer is not a picture." });
        return;
    }
    reportFinished();
}

void LMHTTPImageRequest::startLocalRead()
{
    // Unlike a download, the local read captures the request itself, so the request lives until
    // the answer has run on the main loop. The start is posted, so requestStarted always comes
    // after start() has returned.
    auto self = shared_from_this();
    RunLoop::main().post([self] { self->reportStarted(); });
    std::string path = m_url.substr(kFileScheme.size());
    WorkQueue::pictures().post([self, path, options = options(), answer = RunLoop::main().handle()] {
        // Cancellation is checked only before reading; a cancel that comes later is still dropped
        // by the report methods.
        if (self->isCancelled())
            return;
        std::string why;
        // Files larger than kMaxLocalFileBytes are refused. On any failure `why` holds the reason,
        // which goes into the message.
        auto bytes = readHandsetFile(path, kMaxLocalFileBytes, &why);
        if (!bytes) {
            answer.post([self, why] { self->reportFailed({ HttpError::Kind::FileError, "The picture file cannot be read: " + why + "." }); });
            return;
        }
        auto picture = options.picture(*bytes);
        answer.post([self, picture] {
            // Status 200 and the file's own address are filled in so the view can compute its
            // expiry and cache key as it does for a successful download.
            self->m_response.statusCode = 200;
            self->m_response.finalUrl = self->m_url;
            self->m_image = picture;
            if (picture)
                self->reportFinished();
            else
                self->reportFailed({ HttpError::Kind::BadAnswer, "The file is not a picture." });
        });
    });
}

void LMHTTPImageRequest::reportStarted()
{
    // The start is reported once, and never after an answer or a cancel.
    if (isCancelled() || m_answered || m_reportedStart)
        return;
    m_reportedStart = true;
    if (auto listener = delegate.lock())
        listener->requestStarted(*this);
}

// m_countedAsActivity makes the decrement happen exactly once, whichever of finish, fail or cancel
// comes first.
void LMHTTPImageRequest::endActivity()
{
    if (!m_countedAsActivity)
        return;
    m_countedAsActivity = false;
    changeActivity(-1);
}

void LMHTTPImageRequest::reportFinished()
{
    if (isCancelled() || m_answered)
        return;
    // Set before the delegate is called, so any later answer is dropped: after a success, a
    // failure is ignored, and after a failure, a success is ignored.
    m_answered = true;
    endActivity();
    if (auto listener = delegate.lock())
        listener->requestDidFinish(*this);
}

void LMHTTPImageRequest::reportFailed(HttpError error)
{
    if (isCancelled() || m_answered)
        return;
    m_answered = true;
    m_error = std::move(error);
    endActivity();
    if (auto listener = delegate.lock())
        listener->requestDidFail(*this);
}

void LMHTTPImageRequest::cancel()
{
    // exchange returns the old value, so only the first cancel goes on. It drops the delegate,
    // ends the activity count and stops the download.
    if (m_cancelled->exchange(true))
        return;
    delegate.reset();
    endActivity();
    if (m_httpRequest)
        m_httpRequest->cancel();
}

// For the fixed-position modes the window is display-sized and can reach past the picture, with a
// negative origin when the display is larger; imageFromSource keeps only the overlap. ScaleToFill,
// ScaleAspectFit and Redraw keep the whole picture.
Rect LMHTTPImageRequest::sourceRectWithImageSize(Size imageSize, Size displaySize, ContentMode contentMode)
{
    float const width = float(imageSize.width);
    float const height = float(imageSize.height);
    float const displayWidth = float(displaySize.width);
    float const displayHeight = float(displaySize.height);
    // Example: a 400x300 image with a 100x100 display gives centreX 150 and centreY 100, so Center
    // keeps {150, 100, 100, 100}.
    float const centreX = floorOf((width - displayWidth) / 2);
    float const centreY = floorOf((height - displayHeight) / 2);
    switch (contentMode) {
    case ContentMode::ScaleAspectFill: {
        // With a zero display side there are no proportions to match, so the whole picture is
        // kept.
        if (displayWidth <= 0 || displayHeight <= 0)
            return { 0, 0, width, height };
        // Example: a 400x300 image with a 100x100 display gives factor min(4, 3) = 3, a 300x300
        // window, and the rect {50, 0, 300, 300}.
        float const factor = std::min(width / displayWidth, height / displayHeight);
        float const keptWidth = displayWidth * factor;
        float const keptHeight = displayHeight * factor;
        return { floorOf((width - keptWidth) / 2), floorOf((height - keptHeight) / 2), keptWidth, keptHeight };
    }
    case ContentMode::Center:
        return { centreX, centreY, displayWidth, displayHeight };
    case ContentMode::Top:
        return { centreX, 0, displayWidth, displayHeight };
    case ContentMode::Bottom:
        return { centreX, height - displayHeight, displayWidth, displayHeight };
    case ContentMode::Left:
        return { 0, centreY, displayWidth, displayHeight };
    case ContentMode::Right:
        return { width - displayWidth, centreY, displayWidth, displayHeight };
    case ContentMode::TopLeft:
        return { 0, 0, displayWidth, displayHeight };
    case ContentMode::TopRight:
        return { width - displayWidth, 0, displayWidth, displayHeight };
    case ContentMode::BottomLeft:
        return { 0, height - displayHeight, displayWidth, displayHeight };
    case ContentMode::BottomRight:
        return { width - displayWidth, height - displayHeight, displayWidth, displayHeight };
    case ContentMode::ScaleToFill:
    case ContentMode::ScaleAspectFit:
    case ContentMode::Redraw:
        break;
    }
    return { 0, 0, width, height };
}

Rect LMHTTPImageRequest::destinationRectWithImageSize(Size imageSize, Size displaySize, ContentMode contentMode)
{
    float const width = float(imageSize.width);
    float const height = float(imageSize.height);
    float const displayWidth = float(displaySize.width);
    float const displayHeight = float(displaySize.height);
    // Only aspect-fit leaves margins; every other mode, or an empty image, fills the whole
    // display.
    if (contentMode != ContentMode::ScaleAspectFit || width <= 0 || height <= 0)
        return { 0, 0, displayWidth, displayHeight };
    float const factor = std::min(displayWidth / width, displayHeight / height);
    // Example: a 400x200 image with a 100x100 display gives factor 0.25, a 100x50 picture, placed
    // at {0, 25}.
    return { floorOf((displayWidth - width * factor) / 2), floorOf((displayHeight - height * factor) / 2), width * factor, height * factor };
}

std::shared_ptr<Image> LMHTTPImageRequest::imageFromSource(std::shared_ptr<Image> const& source, ContentMode contentMode, Rect const& cropRect,
    Size displaySize, int scaleOptions, InterpolationQuality quality, int borderRadius, double screenScale)
{
    if (!source)
        return nullptr;
    auto working = source;
    float regionWidth = float(source->pixelWidth());
    float regionHeight = float(source->pixelHeight());

    // The crop rect holds fractions of the pixel size. Example: 1000x800 pixels with a crop of
    // {0.1, 0.2, 0.5, 0.5} gives the pixels {100, 160, 500, 400}.
    bool const wholePicture = cropRect == Rect { 0, 0, 1, 1 };
    if (!cropRect.isEmpty() && !wholePicture) {
        PixelRect const part { int(floorOf(regionWidth * float(cropRect.x()))), int(floorOf(regionHeight * float(cropRect.y()))),
            int(floorOf(regionWidth * float(cropRect.width()))), int(floorOf(regionHeight * float(cropRect.height()))) };
        // If the crop is empty or fails, the unprocessed source is returned.
        working = part.isEmpty() ? nullptr : source->cropped(part);
        if (!working)
            return source;
        regionWidth = float(part.width);
        regionHeight = float(part.height);
    }

    float displayWidth = float(displaySize.width);
    float displayHeight = float(displaySize.height);
    // The size in points (pixels divided by the image's scale), used when there is no display size
    // to round the corners against.
    Size shownSize { regionWidth / working->scale(), regionHeight / working->scale() };
    std::shared_ptr<Image> result = working;
    if (displayWidth > 0 && displayHeight > 0) {
        float const pictureRatio = regionWidth / regionHeight;
        float const displayRatio = displayWidth / displayHeight;
        // Example: a 400x200 region (ratio 2) with a 100x100 display grows the width to 200, so a
        // 200x100 canvas shows the whole picture and nothing is cropped away.
        if ((scaleOptions & kScaleOptionGrowToFill) && contentMode == ContentMode::ScaleAspectFill) {
            if (pictureRatio > displayRatio)
                displayWidth = displayHeight * pictureRatio;
            else if (pictureRatio < displayRatio)
                displayHeight = displayWidth * regionHeight / regionWidth;
        } else if ((scaleOptions & kScaleOptionShrinkToFit) && contentMode == ContentMode::ScaleAspectFit) {
            // Example: the same 400x200 region with a 100x100 display shrinks the height to
            // 100*200/400 = 50, giving a 100x50 canvas with no margins.
            if (pictureRatio > displayRatio)
                displayHeight = displayWidth * regionHeight / regionWidth;
            else if (pictureRatio < displayRatio)
                displayWidth = displayHeight * pictureRatio;
        }

        Size const fitted { displayWidth, displayHeight };
        Rect const region { 0, 0, regionWidth, regionHeight };
        Rect const kept = snapped(sourceRectWithImageSize(region.size, fitted, contentMode));
        // The window equals the region when the mode keeps the whole picture, and then no second
        // crop is made.
        if (kept != region) {
            // Windows that reach past the picture keep only what lies on it.
            Rect const onPicture = kept.intersection(region);
            if (onPicture.isEmpty())
                return source;
            working = working->cropped({ int(onPicture.x()), int(onPicture.y()), int(onPicture.width()), int(onPicture.height()) });
            if (!working)
                return source;
        }
        Rect const destination = snapped(destinationRectWithImageSize(kept.size, fitted, contentMode));
        shownSize = { roundOf(displayWidth), roundOf(displayHeight) };

        if (borderRadius > 0) {
            // The rounded copy is kept one pixel a point whatever the
            // screen, so the picture is scaled straight to that and its
            // corners cut on the way, rather than scaled for the screen
            // first and then again for the corners.
            ImageCanvas canvas(shownSize, 1);
            if (!canvas.isValid())
                return source;
            canvas.painter().clip(Path::roundedRect({ 0, 0, shownSize.width, shownSize.height }, borderRadius));
            canvas.painter().drawImage(*working, destination, quality);
            auto rounded = canvas.finish();
            return rounded ? rounded : source;
        }
        // Falls back to the current screen's scale, and then to 1, when no positive scale was
        // passed in.
        double const scale = screenScale > 0 ? screenScale : (Screen::scale() > 0 ? Screen::scale() : 1);
        ImageCanvas canvas(shownSize, scale);
        if (!canvas.isValid())
            return source;
        canvas.painter().drawImage(*working, destination, quality);
        result = canvas.finish();
        if (!result)
            return source;
        // A list draws its thumbnails on every frame it scrolls; an opaque
        // picture is drawn faster held without alpha. Rounded corners let
        // the background through anyway.
        return result->withoutUnusedAlpha();
    }

    // Without a display size the picture is not redrawn, only rounded if a radius is set. If
    // rounding fails, the unrounded picture is returned.
    if (borderRadius <= 0)
        return result;
    auto rounded = result->roundedCorners(borderRadius, shownSize);
    return rounded ? rounded : result;
}
