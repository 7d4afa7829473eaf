// The one place the stb decoders and the JPEG writer are compiled; only PNG
// and JPEG are wanted.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

// The writer stays private to this file, so that a program or test that
// compiles its own copy does not clash with ours.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#include "StbImage.h"

namespace platform {

bool encodeJPEG(unsigned char const* rgb, int width, int height, int quality, std::string& bytes)
{
    auto append = [](void* context, void* chunk, int size) { static_cast<std::string*>(context)->append(static_cast<char const*>(chunk), std::size_t(size)); };
    return stbi_write_jpg_to_func(append, &bytes, width, height, 3, rgb, quality) != 0;
}

}
