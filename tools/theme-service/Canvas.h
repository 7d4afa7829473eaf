#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace theme_service {

struct Colour {
    std::uint8_t red { 0 };
    std::uint8_t green { 0 };
    std::uint8_t blue { 0 };
    std::uint8_t alpha { 255 };

    // A colour of the given hue (0 to 360), saturation and value (0 to 1).
    static Colour fromHue(double hue, double saturation, double value);
    Colour mixed(Colour other, double amount) const;
};

// A small RGBA raster for the demo catalogue's pictures: thumbnails,
// screenshots, wallpapers, icons and avatars.
class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }

    void fill(Colour colour);
    void verticalGradient(Colour top, Colour bottom);
    void fillRectangle(int x, int y, int width, int height, Colour colour);
    void fillRoundedRectangle(int x, int y, int width, int height, int radius, Colour colour);
    void fillCircle(int centreX, int centreY, int radius, Colour colour);
    // Blocky text, `scale` pixels per font pixel; answers the width drawn.
    int drawText(int x, int y, std::string_view text, int scale, Colour colour);
    static int textWidth(std::string_view text, int scale);

    // PNG file bytes.
    std::string encodePng() const;

private:
    void blend(int x, int y, Colour colour);

    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_pixels;
};

}
