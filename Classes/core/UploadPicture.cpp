#include "UploadPicture.h"

#include <algorithm>
#include <cmath>

using platform::Image;
using platform::ImageFormat;

namespace {

// Each further try is this much smaller on each side.
constexpr double kStep = 0.75;
// Below this a picture is no longer worth sending smaller; the service says
// why it refuses what is sent.
constexpr int kSmallestSide = 64;

UploadPicture encoded(Image const& picture, ImageFormat format)
{
    UploadPicture upload;
    upload.bytes = picture.encoded(format).value_or("");
    upload.fileName = format == ImageFormat::JPEG ? "upload.jpg" : "upload.png";
    upload.contentType = format == ImageFormat::JPEG ? "image/jpeg" : "image/png";
    upload.pixelWidth = picture.pixelWidth();
    upload.pixelHeight = picture.pixelHeight();
    return upload;
}

// The factor that brings the picture to the size a theme can use on this
// handset: no larger than that is worth its bytes.
double screenFactor(Image const& picture, bool coversScreen, platform::Size screenPixels)
{
    double const width = screenPixels.width / picture.pixelWidth();
    double const height = screenPixels.height / picture.pixelHeight();
    return std::min(1.0, coversScreen ? std::max(width, height) : width);
}

}

UploadPicture UploadPicture::png(Image const& picture)
{
    return encoded(picture, ImageFormat::PNG);
}

UploadPicture UploadPicture::fitting(Image const& picture, ImageFormat format, bool coversScreen, platform::Size screenPixels, std::size_t limit)
{
    auto upload = encoded(picture, format);
    if (upload.bytes.size() <= limit)
        return upload;
    for (double factor = screenFactor(picture, coversScreen, screenPixels);; factor *= kStep) {
        int const width = std::max(1, int(std::lround(picture.pixelWidth() * factor)));
        int const height = std::max(1, int(std::lround(picture.pixelHeight() * factor)));
        if (factor < 1) {
            if (auto smaller = picture.scaledTo(width, height, platform::InterpolationQuality::High))
                upload = encoded(*smaller, format);
        }
        if (upload.bytes.size() <= limit || std::min(width, height) <= kSmallestSide)
            return upload;
    }
}
