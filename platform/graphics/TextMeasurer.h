#pragma once

#include "Font.h"
#include "Geometry.h"

#include <memory>
#include <string_view>

namespace platform {

// How much room a text takes. Screens size their labels and buttons with it;
// tests replace the shared one with fixed metrics so that layouts do not
// depend on the font files installed.
//
// Every text is measured as it may be laid out (platform::shownText: its
// runs of combining marks cut, and at most kLongestText units), whoever
// asks: a row's height, a text view's, a title's width. A text from outside
// can be tens of thousands of marks on one letter, which would hold the
// main loop for a minute. The painter draws through the same bound, so
// what is measured is what is drawn.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;

    // The width of the text on one line.
    double widthOf(std::string_view text, Font const& font);
    // The size of the text wrapped at `width` points, at most `lines` lines
    // (0 for any number).
    Size sizeOf(std::string_view text, Font const& font, double width, int lines = 0);
    virtual double lineHeight(Font const& font) = 0;
    // Where a caret after the text's last character stands when the text is
    // wrapped at `width` points: its top left, from the text's top left.
    Point endOfText(std::string_view text, Font const& font, double width);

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

protected:
    // The same, for a text already bounded.
    virtual double measureWidth(std::string_view text, Font const& font) = 0;
    virtual Size measureSize(std::string_view text, Font const& font, double width, int lines) = 0;
    virtual Point measureEndOfText(std::string_view text, Font const& font, double width);
};

}
