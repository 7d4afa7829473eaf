// A picture from outside (an avatar, a theme thumbnail, a page's picture, a
// photo dropped on the window): whatever its bytes, decoding answers a
// picture within the size limits or a reason, and the app's processing of
// a thumbnail (crop, fit, scale, round the corners) takes what it answers.
// The whole input is the file, so real pictures serve as seeds.
#include "fuzz/FuzzHandset.h"

#include "Classes/shell/LMHTTPImageRequest.h"
#include "platform/graphics/Image.h"

using fuzzing::require;
using namespace platform;

namespace {

struct Processing {
    ContentMode mode;
    Rect crop;
    Size display;
    int scaleOptions;
    int borderRadius;
};

// The ways the app's screens ask for a thumbnail.
Processing const kProcessings[] = {
    { ContentMode::ScaleAspectFill, {}, { 76, 57 }, LMHTTPImageRequest::kScaleOptionGrowToFill, 0 },
    { ContentMode::ScaleAspectFit, { 0.1, 0.1, 0.5, 0.8 }, { 44, 44 }, LMHTTPImageRequest::kScaleOptionShrinkToFit, 8 },
    { ContentMode::ScaleToFill, {}, { 320, 100 }, 0, 0 },
    { ContentMode::Center, {}, {}, 0, 5 },
};

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    fuzzing::FuzzHandset::shared();
    std::string_view const bytes(reinterpret_cast<char const*>(data), size);

    std::string error;
    auto picture = Image::decode(bytes, 2, &error);
    if (!picture) {
        require(!error.empty(), "a picture refused without a reason");
        return 0;
    }
    require(picture->pixelWidth() > 0 && picture->pixelHeight() > 0, "a decoded picture with no pixels");
    require(std::int64_t(picture->pixelWidth()) * picture->pixelHeight() <= Image::kMaxDecodedPixels, "a picture past the pixel limit decoded");
    picture->pixelAt(picture->pixelWidth() - 1, picture->pixelHeight() - 1);

    auto const& processing = kProcessings[size % std::size(kProcessings)];
    auto shown = LMHTTPImageRequest::imageFromSource(picture, processing.mode, processing.crop, processing.display, processing.scaleOptions,
        InterpolationQuality::Default, processing.borderRadius, 2);
    require(shown != nullptr, "a decoded picture lost in processing");
    return 0;
}
