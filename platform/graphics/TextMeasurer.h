#pragma once

#include "Font.h"
#include "Geometry.h"

#include <memory>
#include <string_view>

namespace platform {

// How much room a text takes. Screens size their labels and buttons with it;
// tests replace the shared one with fixed metrics so that layouts do not
// depend on the font files installed.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;

    // The width of the text on one line.
    virtual double widthOf(std::string_view text, Font const& font) = 0;
    // The size of the text wrapped at `width` points, at most `lines` lines
    // (0 for any number).
    virtual Size sizeOf(std::string_view text, Font const& font, double width, int lines = 0) = 0;
    virtual double lineHeight(Font const& font) = 0;
    // Where a caret after the text's last character stands when the text is
    // wrapped at `width` points: its top left, from the text's top left.
    virtual Point endOfText(std::string_view text, Font const& font, double width);

    // The pango measurer unless a test replaced it. Main thread only.
    static TextMeasurer& shared();
    // A measurer for one other thread, made on the main thread: the test's
    // replacement when there is one (it keeps no state), else a pango
    // measurer of its own, which measures as the shared one does.
    static std::shared_ptr<TextMeasurer> forAnotherThread();
    // Null puts the pango measurer back.
    static void replaceForTesting(std::shared_ptr<TextMeasurer> measurer);

    // Starts reading the system's font configuration in the background, so
    // that it goes on while the app starts rather than holding up its first
    // text. Call it early, once; the first text waits for what is left.
    static void startLoadingFonts();
};

}
