#pragma once

#include <string>

namespace testing_support {

enum class PictureFormat { PNG, JPEG };

// A picture whose pixels tell where they came from: red is x and green is y
// (both modulo 256), blue and alpha are full, so a test can see which part of
// a source landed where. Answers the encoded file's bytes.
std::string coordinatePicture(int width, int height, PictureFormat format = PictureFormat::PNG);

}
