/*
 * Makes encoded test pictures in memory. coordinatePicture and noisePicture fill an RGBA buffer
 * and pass it to stb's writers, whose output a callback appends to a string. solidPNG writes the
 * PNG by hand, chunk by chunk, with zlib compressing the rows and giving each chunk's CRC.
 */
#include "TestPictures.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
// Kept to this file: a test may compile the encoder for itself as well.
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace testing_support {

namespace {

std::string encoded(std::vector<unsigned char> const& pixels, int width, int height, PictureFormat format)
{
    std::string bytes;
    // The writer may call this several times, each with the next piece of the file; the closure is
    // the output string.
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

std::string coordinatePicture(int width, int height, PictureFormat format)
{
    // The sizes are widened before multiplying, so that large dimensions do not overflow int.
    std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* pixel = &pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            // For example, pixel (300, 5) gets red 44 and green 5.
            pixel[0] = static_cast<unsigned char>(x % 256);
            pixel[1] = static_cast<unsigned char>(y % 256);
            pixel[2] = 255;
            pixel[3] = 255;
        }
    }
    return encoded(pixels, width, height, format);
}

std::string noisePicture(int width, int height, PictureFormat format, unsigned seed)
{
    std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height) * 4);
    // The seed sets the starting state; each channel then advances the state once and takes its
    // top eight bits, so equal seeds give equal pictures.
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::size_t at = 0; at < pixels.size(); at += 4) {
        for (std::size_t channel = 0; channel < 3; ++channel) {
            state = state * 1664525u + 1013904223u;
            pixels[at + channel] = static_cast<unsigned char>(state >> 24);
        }
        pixels[at + 3] = 255;
    }
    return encoded(pixels, width, height, format);
}

namespace {

void appendBigEndian(std::string& bytes, std::uint32_t value)
{
    // Writes the most significant byte first; for example, 300 becomes 00 00 01 2C.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void appendChunk(std::string& file, char const* type, std::string const& data)
{
    // The length covers the data only, while the CRC covers the type and the data together, never
    // the length.
    appendBigEndian(file, static_cast<std::uint32_t>(data.size()));
    std::string const typed = std::string(type, 4) + data;
    file += typed;
    appendBigEndian(file, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<Bytef const*>(typed.data()), static_cast<uInt>(typed.size()))));
}

}

std::string solidPNG(int width, int height, unsigned char red, unsigned char green, unsigned char blue, PNGLayout layout)
{
    std::string pixel;
    unsigned char colourType = 2;
    unsigned char bitDepth = 8;
    switch (layout) {
    case PNGLayout::RGB16:
        bitDepth = 16;
        // Each 8-bit component is doubled into two bytes, so 0x80 becomes 0x8080 in 16-bit.
        for (unsigned char component : { red, green, blue })
            pixel += std::string(2, static_cast<char>(component));
        break;
    case PNGLayout::Palette8:
        colourType = 3;
        // Every pixel is index 0 into the one-entry palette written below.
        pixel.push_back('\0');
        break;
    case PNGLayout::Grey8:
        colourType = 0;
        // For example, pure red (255, 0, 0) gives (255*299)/1000 = 76.
        pixel.push_back(static_cast<char>((red * 299 + green * 587 + blue * 114) / 1000));
        break;
    }

    std::string rows;
    for (int y = 0; y < height; ++y) {
        // Each scanline starts with its filter byte, so a row of two RGB8 pixels takes 1 + 6 = 7
        // bytes.
        rows.push_back('\0'); // no filter
        for (int x = 0; x < width; ++x)
            rows += pixel;
    }
    // compressBound gives zlib's worst-case size; compress shrinks packedSize to what it actually
    // wrote, and that zlib stream is the IDAT data.
    std::vector<Bytef> packed(compressBound(static_cast<uLong>(rows.size())));
    uLongf packedSize = static_cast<uLongf>(packed.size());
    compress(packed.data(), &packedSize, reinterpret_cast<Bytef const*>(rows.data()), static_cast<uLong>(rows.size()));

    std::string header;
    appendBigEndian(header, static_cast<std::uint32_t>(width));
    appendBigEndian(header, static_cast<std::uint32_t>(height));
    // The last three bytes are the compression, filter and interlace methods, all zero.
    header += { static_cast<char>(bitDepth), static_cast<char>(colourType), 0, 0, 0 };

    std::string file("\x89PNG\r\n\x1a\n", 8);
    appendChunk(file, "IHDR", header);
    if (layout == PNGLayout::Palette8)
        appendChunk(file, "PLTE", { static_cast<char>(red), static_cast<char>(green), static_cast<char>(blue) });
    appendChunk(file, "IDAT", std::string(reinterpret_cast<char const*>(packed.data()), packedSize));
    appendChunk(file, "IEND", "");
    return file;
}

}
