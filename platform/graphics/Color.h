#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A colour in device RGB with straight (not premultiplied) alpha, each part
// from 0 to 1.
struct Color {
    double red { 0 };
    double green { 0 };
    double blue { 0 };
    double alpha { 0 };

    friend bool operator==(Color const&, Color const&) = default;

    static Color rgb(double red, double green, double blue, double alpha = 1) { return { red, green, blue, alpha }; }
    static Color white(double white, double alpha = 1) { return { white, white, white, alpha }; }
    static Color clear() { return {}; }
    static Color black() { return white(0); }
    static Color whiteColor() { return white(1); }
    // The handset's named greys.
    static Color gray() { return white(0.5); }
    static Color lightGray() { return white(2.0 / 3.0); }
    static Color darkGray() { return white(1.0 / 3.0); }

    Color withAlpha(double newAlpha) const { return { red, green, blue, newAlpha }; }
    bool isClear() const { return alpha <= 0; }

    // "RRGGBB" or "RRGGBBAA", with or without a leading '#'; absent for
    // anything else.
    static std::optional<Color> fromHex(std::string_view text);
    // "RRGGBB" in upper case, alpha left out.
    std::string hexText() const;
};

}
