#include "TestPictures.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
// Kept to this file: a test may compile the encoder for itself as well.
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <vector>

namespace testing_support {

std::string coordinatePicture(int width, int height, PictureFormat format)
{
    std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* pixel = &pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            pixel[0] = static_cast<unsigned char>(x % 256);
            pixel[1] = static_cast<unsigned char>(y % 256);
            pixel[2] = 255;
            pixel[3] = 255;
        }
    }
    std::string bytes;
    auto append = [](void* closure, void* data, int size) {
        static_cast<std::string*>(closure)->append(static_cast<char const*>(data), std::size_t(size));
    };
    if (format == PictureFormat::PNG)
        stbi_write_png_to_func(append, &bytes, width, height, 4, pixels.data(), width * 4);
    else
        stbi_write_jpg_to_func(append, &bytes, width, height, 4, pixels.data(), 90);
    return bytes;
}

}
