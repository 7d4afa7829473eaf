#pragma once

// Private to the graphics layer: PNG and JPEG bytes from anywhere (the
// network, the photo folder, a dropped file) turned into a surface by
// decoders made for untrusted input, each within a budget.

#include "Image.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform {

// What one decode may cost. Past any of these the picture is refused as
// unreadable: a small file must not buy minutes of work or gigabytes.
struct PictureBudget {
    // Declared size, checked before a pixel is decoded.
    int maxSide { Image::kMaxSide };
    std::int64_t maxPixels { Image::kMaxDecodedPixels };
    // Progressive JPEG scans: a file repeating one scan costs a full pass
    // over every coefficient per copy.
    int maxScans { Image::kMaxProgressiveScans };
    int minScans { Image::kMinProgressiveScans };
    std::int64_t scanPixels { Image::kProgressiveScanPixels };
    // Warnings from the JPEG decoder about corrupt data: each is cheap, but a
    // file made of nothing else is not a picture.
    int maxWarnings { 1000 };
};

bool looksLikePNG(std::string_view bytes);
bool looksLikeJPEG(std::string_view bytes);

// A surface with premultiplied pixels (opaque pictures without alpha), or
// null with `error` set.
std::shared_ptr<Image::Surface> decodePNG(std::string_view bytes, PictureBudget const& budget, std::string& error);
std::shared_ptr<Image::Surface> decodeJPEG(std::string_view bytes, PictureBudget const& budget, std::string& error);

}
