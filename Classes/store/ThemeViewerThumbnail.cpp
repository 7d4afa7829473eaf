/*
 * Fetches the header picture for a theme page. fetch() refuses when the owner has gone, a fetch is
 * already out, or the address is not http or https. Otherwise it sets m_fetching and starts a
 * request with a timeout. On success the bytes are decoded on the picture queue, then posted back
 * to the main loop, which clears the flag and calls `arrived`. A failed or non-success answer
 * clears the flag without calling `arrived`, so a later call can ask again.
 */
#include "ThemeViewerThumbnail.h"

#include "Classes/shell/LMHTTPImageRequest.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WorkQueue.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"

using namespace platform;

namespace {

bool isWebAddress(std::string const& address)
{
    return address.starts_with("http://") || address.starts_with("https://");
}

}

void ThemeViewerThumbnail::fetch(std::string const& address, std::weak_ptr<ThemeViewerThumbnail> self,
    std::function<void(std::shared_ptr<Image> const&)> arrived)
{
    auto held = self.lock();
    if (!held || held->m_fetching || !isWebAddress(address))
        return;
    held->m_fetching = true;
    auto request = HttpRequest::create(address);
    request->setTimeout(kTimeout);
    // A picture on its way, like every other: the status bar's spinner
    // turns until the answer, or until the request goes unanswered.
    auto activity = std::make_shared<std::shared_ptr<void>>(LMHTTPImageRequest::networkActivity());
    request->onFinished = [self, activity, arrived](std::shared_ptr<HttpRequest> const& answer) {
        activity->reset();
        auto held = self.lock();
        if (!held)
            return;
        if (!answer->response().isSuccessStatus()) {
            // Not calling `arrived` here leaves the placeholder picture showing.
            held->m_fetching = false;
            return;
        }
        // Decoded on the picture threads: a hostile picture holds up
        // neither the page nor the other requests.
        WorkQueue::pictures().post([self, arrived, bytes = answer->response().body, loop = RunLoop::main().handle()] {
            auto thumbnail = headerPicture(bytes);
            loop.post([self, arrived, thumbnail] {
                if (auto held = self.lock()) {
                    // The flag stays set through decoding, so a fetch asked for meanwhile is
                    // refused.
                    held->m_fetching = false;
                    // `thumbnail` is null when decoding or cropping failed, and `arrived` still
                    // gets it.
                    arrived(thumbnail);
                }
            });
        });
    };
    request->onFailed = [self, activity](std::shared_ptr<HttpRequest> const&) {
        activity->reset();
        if (auto held = self.lock())
            held->m_fetching = false;
    };
    HttpClient::shared().start(request);
}

std::shared_ptr<Image> ThemeViewerThumbnail::headerPicture(std::string const& bytes)
{
    auto image = Image::decode(bytes);
    if (!image)
        return nullptr;
    Size const size = image->size();
    // The cut skips 30 points on the left and is size.width/1.9 points wide at full height, in
    // pixels. For 320 points at scale 2: x=60, width int(336.8)=336.
    PixelRect const cut { int(30 * image->scale()), 0, int(size.width / 1.9 * image->scale()), image->pixelHeight() };
    auto part = image->cropped(cut);
    if (!part)
        return nullptr;
    return part->roundedCorners(16, { 160, 160 });
}
