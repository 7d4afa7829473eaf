/*
 * Paints RGBA images in memory and encodes them as PNG bytes. Colour builds a colour from hue,
 * saturation and value, and mixes two colours linearly. Canvas keeps a row-major buffer of four
 * bytes per pixel, which starts transparent black. Every shape and each glyph quad goes through
 * blend, which clips to the canvas and composites by alpha, while fill overwrites pixels outright.
 * Text is laid out by stb_easy_font, and each quad it returns is painted as a scaled rectangle.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_easy_font.h>
#pragma GCC diagnostic pop
#include <stb_image_write.h>

namespace theme_service {

Colour Colour::fromHue(double hue, double saturation, double value)
{
    // The double fmod wraps negative hues too: -30 gives -30, plus 360 is 330, and fmod leaves
    // 330.
    hue = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0);
    double chroma = value * saturation;
    // This is the middle channel of the sector. For hue 90, 90/60 is 1.5, fmod 2 leaves 1.5, and
    // |1.5-1| is 0.5, so it equals half the chroma.
    double second = chroma * (1 - std::fabs(std::fmod(hue / 60.0, 2.0) - 1));
    double base = value - chroma;
    double red = 0, green = 0, blue = 0;
    // The hue is in [0,360), so the sector is 0 to 5 and default handles sector 5.
    switch (static_cast<int>(hue / 60.0)) {
    case 0:
        red = chroma;
        green = second;
        break;
    case 1:
        red = second;
        green = chroma;
        break;
    case 2:
        green = chroma;
        blue = second;
        break;
    case 3:
        green = second;
        blue = chroma;
        break;
    case 4:
        red = second;
        blue = chroma;
        break;
    default:
        red = chroma;
        blue = second;
        break;
    }
    // Base lifts every channel so the strongest equals value. Hue 0 with saturation 1 and value 1
    // gives red 255, green 0 and blue 0.
    auto channel = [&](double part) { return static_cast<std::uint8_t>(std::clamp((part + base) * 255.0, 0.0, 255.0)); };
    return { channel(red), channel(green), channel(blue), 255 };
}

Colour Colour::mixed(Colour other, double amount) const
{
    auto channel = [&](std::uint8_t one, std::uint8_t two) {
        // Amount 0 keeps this colour and 1 gives the other. Values beyond that range are clamped
        // per channel.
        return static_cast<std::uint8_t>(std::clamp(one + (two - one) * amount, 0.0, 255.0));
    };
    return { channel(red, other.red), channel(green, other.green), channel(blue, other.blue), channel(alpha, other.alpha) };
}

// Sizes below 1 become 1, so the buffer always holds at least one pixel.
Canvas::Canvas(int width, int height)
    : m_width(std::max(1, width))
    , m_height(std::max(1, height))
    , m_pixels(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4, 0)
{
}

void Canvas::blend(int x, int y, Colour colour)
{
    // Points off the canvas are dropped, which is how every shape is clipped.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    auto* pixel = &m_pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)) * 4];
    double alpha = colour.alpha / 255.0;
    pixel[0] = static_cast<std::uint8_t>(pixel[0] * (1 - alpha) + colour.red * alpha);
    pixel[1] = static_cast<std::uint8_t>(pixel[1] * (1 - alpha) + colour.green * alpha);
    pixel[2] = static_cast<std::uint8_t>(pixel[2] * (1 - alpha) + colour.blue * alpha);
    // Coverage accumulates without passing 255. An existing alpha of 128 under a colour alpha of
    // 128 gives 128+128*(1-128/255), about 191.
    pixel[3] = static_cast<std::uint8_t>(std::min(255.0, pixel[3] + colour.alpha * (1 - pixel[3] / 255.0)));
}

void Canvas::fill(Colour colour)
{
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            auto* pixel = &m_pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)) * 4];
            pixel[0] = colour.red;
            pixel[1] = colour.green;
            pixel[2] = colour.blue;
            pixel[3] = colour.alpha;
        }
    }
}

void Canvas::verticalGradient(Colour top, Colour bottom)
{
    for (int y = 0; y < m_height; ++y) {
        // The first row gets exactly top and the last row exactly bottom. A one-row canvas uses
        // top.
        Colour row = top.mixed(bottom, m_height > 1 ? static_cast<double>(y) / (m_height - 1) : 0);
        fillRectangle(0, y, m_width, 1, row);
    }
}

void Canvas::fillRectangle(int x, int y, int width, int height, Colour colour)
{
    // Bounds are clipped to the canvas. A zero or negative width or height paints nothing.
    for (int row = std::max(0, y); row < std::min(m_height, y + height); ++row) {
        for (int column = std::max(0, x); column < std::min(m_width, x + width); ++column)
            blend(column, row, colour);
    }
}

void Canvas::fillRoundedRectangle(int x, int y, int width, int height, int radius, Colour colour)
{
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            // dx and dy measure how far a pixel lies into a corner square. Pixels outside every
            // corner have both at zero and are always painted.
            int dx = column < radius ? radius - column : (column >= width - radius ? column - (width - radius - 1) : 0);
            int dy = row < radius ? radius - row : (row >= height - radius ? row - (height - radius - 1) : 0);
            if (dx * dx + dy * dy <= radius * radius)
                blend(x + column, y + row, colour);
        }
    }
}

void Canvas::fillCircle(int centreX, int centreY, int radius, Colour colour)
{
    for (int y = -radius; y <= radius; ++y) {
        for (int x = -radius; x <= radius; ++x) {
            // The boundary counts as inside, so radius 0 paints a single pixel.
            if (x * x + y * y <= radius * radius)
                blend(centreX + x, centreY + y, colour);
        }
    }
}

int Canvas::textWidth(std::string_view text, int scale)
{
    // The copy gives stb_easy_font a terminated, writable string.
    std::string copy(text);
    return stb_easy_font_width(copy.data()) * scale;
}

int Canvas::drawText(int x, int y, std::string_view text, int scale, Colour colour)
{
    std::string copy(text);
    // This is room for the glyph vertices. The colour passed here is unused, since quads are
    // filled with the given colour.
    std::vector<char> vertices(copy.size() * 300 + 1000);
    unsigned char noColour[4] = { 255, 255, 255, 255 };
    int quads = stb_easy_font_print(0, 0, copy.data(), noColour, vertices.data(), static_cast<int>(vertices.size()));
    // Each quad is four vertices of 16 bytes whose first two floats are x and y.
    for (int quad = 0; quad < quads; ++quad) {
        float minimumX = 1e9f, minimumY = 1e9f, maximumX = -1e9f, maximumY = -1e9f;
        for (int corner = 0; corner < 4; ++corner) {
            auto const* vertex = reinterpret_cast<float const*>(vertices.data() + (quad * 4 + corner) * 16);
            minimumX = std::min(minimumX, vertex[0]);
            maximumX = std::max(maximumX, vertex[0]);
            minimumY = std::min(minimumY, vertex[1]);
            maximumY = std::max(maximumY, vertex[1]);
        }
        // Offsets and sizes are multiplied by scale and truncated to whole pixels.
        fillRectangle(x + static_cast<int>(minimumX * scale), y + static_cast<int>(minimumY * scale),
            static_cast<int>((maximumX - minimumX) * scale), static_cast<int>((maximumY - minimumY) * scale), colour);
    }
    // Returns the scaled advance width of the text.
    return textWidth(text, scale);
}

std::string Canvas::encodePng() const
{
    std::string bytes;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<char const*>(data), static_cast<std::size_t>(size));
    };
    // Each row is m_width*4 bytes, and the PNG arrives in pieces through append.
    stbi_write_png_to_func(append, &bytes, m_width, m_height, 4, m_pixels.data(), m_width * 4);
    return bytes;
}

}
