#pragma once

#include <string>

namespace platform {

enum class TextAlignment { Left,
    Center,
    Right };

enum class LineBreakMode { WordWrap,
    CharacterWrap,
    Clip,
    HeadTruncation,
    TailTruncation,
    MiddleTruncation };

// A font of the one family that stands in for the handset's system font:
// Nimbus Sans has Helvetica's metrics, so texts take the room the handset's
// frames were made for. Characters it lacks (emoji; Chinese, Japanese and
// Korean) come from the fonts fontconfig finds for them, which the install
// script brings. Naming those fonts here would be worse: an emoji font
// named in the list draws the digits too.
struct Font {
    double size { 17 };
    bool bold { false };
    bool italic { false };

    friend bool operator==(Font const&, Font const&) = default;

    static Font system(double size) { return { size, false, false }; }
    static Font boldSystem(double size) { return { size, true, false }; }
    static Font italicSystem(double size) { return { size, false, true }; }

    Font withSize(double newSize) const { return { newSize, bold, italic }; }

    static constexpr char const* kFamily = "Nimbus Sans";
    // Text is drawn no larger than this many points: a page may ask for any
    // size, and past a few million the text engine's own sums overflow.
    static constexpr int kLargestSize = 2048;
};

}
