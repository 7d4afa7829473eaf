#pragma once

#include <string>

namespace testing_support {

enum class PictureFormat { PNG,
    JPEG };

// A picture whose pixels tell where they came from: red is x and green is y
// (both modulo 256), blue and alpha are full, so a test can see which part of
// a source landed where. Answers the encoded file's bytes.
std::string coordinatePicture(int width, int height, PictureFormat format = PictureFormat::PNG);

// A picture of opaque noise, which neither PNG nor JPEG can make much
// smaller: its file is about as large as its pixels. The same `seed` gives
// the same picture.
std::string noisePicture(int width, int height, PictureFormat format, unsigned seed = 1);

// The pixel layouts a PNG file may have besides 8-bit RGBA.
enum class PNGLayout { RGB16,
    Palette8,
    Grey8 };

// A PNG of one colour (8-bit components, red first) in `layout`; grey keeps
// the colour's luminance.
std::string solidPNG(int width, int height, unsigned char red, unsigned char green, unsigned char blue, PNGLayout layout);

}
