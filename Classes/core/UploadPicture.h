#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <cstddef>
#include <string>

// A picture as the service takes it in a file part: encoded bytes with their
// file name and type.
class UploadPicture {
public:
    // The service refuses a larger picture ("Images can be at most 5 MB.").
    static constexpr std::size_t kUploadLimit = 5 * 1024 * 1024;

    // The picture as it is, as PNG.
    static UploadPicture png(platform::Image const& picture);
    // The picture in the format it was picked in, as it is when it fits
    // within `limit`. Otherwise it is scaled down, keeping its proportions:
    // a wallpaper (`coversScreen`) to just cover the handset screen's
    // pixels (`screenPixels`), anything else to the screen's pixel width, and
    // smaller still until it fits. A picture is never scaled up.
    static UploadPicture fitting(platform::Image const& picture, platform::ImageFormat format, bool coversScreen, platform::Size screenPixels,
        std::size_t limit = kUploadLimit);

    std::string bytes;
    std::string fileName;
    std::string contentType;
    int pixelWidth { 0 };
    int pixelHeight { 0 };
};
