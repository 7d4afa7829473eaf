/*
 * Checks text measuring, drawing and placement. It covers the shared TextMeasurer and the exact
 * FixedTextMeasurer, drawing through an ImageCanvas painter, the per-thread TextLayoutCache,
 * ellipsis cutting in newTextLayout, bounding of texts with runaway combining marks, placeContent
 * and Color hex parsing. Drawing tests compare either counts of dark pixels or whole PNG bytes, so
 * any change in how text is laid out or cached shows up as a difference in the image. Cache tests
 * clear the thread's cache first, so their counts start from zero.
 */
#include "platform/graphics/Color.h"
#include "platform/graphics/ContentMode.h"
#include "platform/graphics/ImageCanvas.h"
#include "platform/graphics/FixedTextMeasurer.h"
#include "platform/graphics/PangoText.h"
#include "platform/graphics/TextLayoutCache.h"
#include "platform/foundation/DisplayText.h"
#include "tests/support/CountingMeasurer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace platform;

TEST(TextMeasurer, PangoMeasuresWiderTextWiderAndWrappedTextTaller)
{
    TextMeasurer::replaceForTesting(nullptr);
    auto& measurer = TextMeasurer::shared();
    Font font = Font::system(12);

    double short_ = measurer.widthOf("Back", font);
    double long_ = measurer.widthOf("Categories and more", font);
    // Real font metrics vary, so only bounds are checked: "Back" must take more than 10 points and
    // the longer text more than twice that.
    EXPECT_GT(short_, 10);
    EXPECT_GT(long_, short_ * 2);
    EXPECT_GT(measurer.widthOf("Back", Font::boldSystem(12)), short_) << "bold runs wider";
    // Doubling the size from 12 to 24 must double the width to within one point, so widths scale
    // with the font size.
    EXPECT_NEAR(measurer.widthOf("Back", Font::system(24)), 2 * short_, 1.0) << "width follows the size";

    double line = measurer.lineHeight(font);
    // Ten words in a 60-point column must wrap onto at least three lines; half a point of slack
    // allows for rounding of the line height.
    Size wrapped = measurer.sizeOf("one two three four five six seven eight nine ten", font, 60);
    EXPECT_LE(wrapped.width, 60);
    EXPECT_GE(wrapped.height, 3 * line - 0.5);
    // The fourth argument caps the line count, so the same text limited to 2 lines is about two
    // line heights tall, within one point.
    Size limited = measurer.sizeOf("one two three four five six seven eight nine ten", font, 60, 2);
    EXPECT_NEAR(limited.height, 2 * line, 1.0);
}

TEST(TextMeasurer, FixedMetricsAreExactForLayoutTests)
{
    FixedTextMeasurer measurer;
    Font font = Font::system(10);
    // The expected values imply 5 points per character and 12 points per line at size 10, so
    // "Back" is 4 × 5 = 20.
    EXPECT_DOUBLE_EQ(measurer.widthOf("Back", font), 20);
    // "café" is 5 bytes in UTF-8 but 4 characters, and its width is 20 rather than 25, so width
    // follows the character count.
    EXPECT_DOUBLE_EQ(measurer.widthOf("café", font), 20) << "characters, not bytes";
    // Wrapping at 50 points: "aaaa bbbb" is 9 characters, 45 points, and fits; "cccc" moves to a
    // second line, giving a size of 45 × 24.
    EXPECT_EQ(measurer.sizeOf("aaaa bbbb cccc", font, 50), (Size { 45, 24 }));
    // With at most one line, the height drops to 12 while the width stays that of the first line.
    EXPECT_EQ(measurer.sizeOf("aaaa bbbb cccc", font, 50, 1), (Size { 45, 12 }));
    // A width of 0 brings no wrapping here; the newline alone makes two 3-character lines, 15 wide
    // and 2 × 12 tall.
    EXPECT_EQ(measurer.sizeOf("one\ntwo", font, 0), (Size { 15, 24 }));
}

TEST(TextDrawing, TextLeavesInkInsideItsRectangle)
{
    // A 100 × 30 point canvas at scale 2 gives a 200 × 60 pixel image, so pixel column 150 below
    // is the 75-point mark.
    ImageCanvas canvas({ 100, 30 }, 2);
    canvas.painter().fill({ 0, 0, 100, 30 }, Color::whiteColor());
    canvas.painter().drawText("Hello", Font::boldSystem(20), { 0, 0, 100, 30 }, Color::black());
    auto image = canvas.finish();
    int dark = 0;
    int darkRightHalf = 0;
    for (int y = 0; y < image->pixelHeight(); ++y) {
        for (int x = 0; x < image->pixelWidth(); ++x) {
            // The background is white and the text black, so reading the red channel alone is
            // enough to tell ink from background.
            if (image->pixelAt(x, y).red < 100) {
                ++dark;
                if (x > 150)
                    ++darkRightHalf;
            }
        }
    }
    // More than 200 dark pixels shows that text was really drawn.
    EXPECT_GT(dark, 200);
    EXPECT_EQ(darkRightHalf, 0) << "five letters of 20 points stay in the left 75 points";
}

TEST(ContentMode, PlacesContentOfItsOwnSizeByMode)
{
    // The 100 × 60 content is larger than the 60 × 40 bounds on both axes, so every mode either
    // scales it down or lets it overflow.
    Rect bounds { 0, 0, 60, 40 };
    Size content { 100, 60 };
    struct Case {
        ContentMode mode;
        Rect expected;
    };
    // Aspect fit scales by min(60/100, 40/60) = 0.6 to 60 × 36, centred at y = (40 − 36)/2 = 2.
    // Aspect fill scales by the larger factor, 2/3, to 66.67 × 40, centred at x = (60 − 66.67)/2 =
    // −3.33. Unscaled modes centre at (60 − 100)/2 = −20 and (40 − 60)/2 = −10, or align an edge,
    // as x = 60 − 100 = −40 for the right.
    std::vector<Case> cases {
        { ContentMode::ScaleToFill, { 0, 0, 60, 40 } },
        { ContentMode::ScaleAspectFit, { 0, 2, 60, 36 } },
        { ContentMode::ScaleAspectFill, { -3.3333333333333357, 0, 66.666666666666671, 40 } },
        { ContentMode::Center, { -20, -10, 100, 60 } },
        { ContentMode::Top, { -20, 0, 100, 60 } },
        { ContentMode::Bottom, { -20, -20, 100, 60 } },
        { ContentMode::Left, { 0, -10, 100, 60 } },
        { ContentMode::Right, { -40, -10, 100, 60 } },
        { ContentMode::TopLeft, { 0, 0, 100, 60 } },
        { ContentMode::TopRight, { -40, 0, 100, 60 } },
        { ContentMode::BottomLeft, { 0, -20, 100, 60 } },
        { ContentMode::BottomRight, { -40, -20, 100, 60 } },
    };
    for (auto const& test : cases) {
        Rect placed = placeContent(test.mode, content, bounds);
        // A tolerance of 1e-9 absorbs rounding in the two-thirds scale, and the mode's number
        // identifies a failing case.
        EXPECT_NEAR(placed.x(), test.expected.x(), 1e-9) << int(test.mode);
        EXPECT_NEAR(placed.y(), test.expected.y(), 1e-9) << int(test.mode);
        EXPECT_NEAR(placed.width(), test.expected.width(), 1e-9) << int(test.mode);
        EXPECT_NEAR(placed.height(), test.expected.height(), 1e-9) << int(test.mode);
    }
}

TEST(Color, HexTextBothWays)
{
    // Six hex digits give red, green and blue as bytes over 255, with or without a leading '#';
    // fromHex returns an optional-like value compared directly with a Color.
    EXPECT_EQ(Color::fromHex("#FF8000"), Color::rgb(1, 128 / 255.0, 0));
    // Eight digits carry alpha in the last pair, here 0x80 = 128, giving 128/255.
    EXPECT_EQ(Color::fromHex("00000080")->alpha, 128 / 255.0);
    // hexText writes six uppercase digits with no '#'.
    EXPECT_EQ(Color::rgb(1, 128 / 255.0, 0).hexText(), "FF8000");
    // Rejected inputs: empty text, five or seven digits, non-hex letters and an embedded space.
    for (auto bad : { "", "#12345", "GG0000", "#1234567", "12 456" })
        EXPECT_FALSE(Color::fromHex(bad)) << bad;
}

namespace {

// Draws the text in bold at 16 points, with a half-transparent shadow one point below it, on a
// white 160 × 30 canvas at the given scale. It returns the PNG bytes, or an empty string if
// encoding fails, so two drawings can be compared byte for byte.
std::string drawnText(std::string const& text, double scale)
{
    ImageCanvas canvas({ 160, 30 }, scale);
    canvas.painter().fill({ 0, 0, 160, 30 }, Color::whiteColor());
    // With a shadow set, drawText paints the text twice, which the cache test below still expects
    // to count as a single layout.
    canvas.painter().setTextShadow(Shadow { Color::black().withAlpha(0.5), { 0, 1 }, 0 });
    canvas.painter().drawText(text, Font::boldSystem(16), { 4, 4, 150, 22 }, Color::black());
    return canvas.finish()->pngData().value_or("");
}

}

// Layouts are kept from frame to frame; what is drawn must not depend on
// what was drawn before, at another scale or before the layout was let go.
TEST(TextDrawing, ATextDrawsTheSameWhetherItsLayoutWasKeptOrMadeAnew)
{
    // The cache belongs to this thread, so clearing it touches only layouts made by this test's
    // drawing.
    auto& cache = TextLayoutCache::forThisThread();
    cache.clear();
    std::string const atTwo = drawnText("Featured Theme 12", 2);
    // Taken after one drawing at scale 2, shadow included, from an empty cache.
    std::size_t const kept = cache.count();
    EXPECT_EQ(kept, 1u) << "the shadow and the text share one layout";
    std::string const atOne = drawnText("Featured Theme 12", 1);
    EXPECT_EQ(cache.count(), 2u) << "another scale is laid out on its own";
    // Comparing PNG bytes checks that a reused layout draws output identical to the first drawing.
    EXPECT_EQ(drawnText("Featured Theme 12", 2), atTwo);
    EXPECT_EQ(cache.count(), 2u) << "drawn again, nothing is laid out again";

    // After clearing, layouts are built fresh and must still draw exactly the same bytes at both
    // scales.
    cache.clear();
    EXPECT_EQ(drawnText("Featured Theme 12", 1), atOne);
    EXPECT_EQ(drawnText("Featured Theme 12", 2), atTwo);

    // Drawing kCapacity + 10 distinct texts overfills the cache, so the count is expected to stop
    // at 512 and earlier layouts are pushed out; the next drawing of the first text must build its
    // layout again.
    for (std::size_t index = 0; index < TextLayoutCache::kCapacity + 10; ++index)
        drawnText("Theme " + std::to_string(index), 2);
    EXPECT_EQ(cache.count(), 512u);
    EXPECT_EQ(drawnText("Featured Theme 12", 2), atTwo) << "after its layout was let go";
}

// The handset's frames were made for Helvetica: the system font must take
// the same room (the widths below are Helvetica's own), and every text a
// person may type, emoji and Chinese, Japanese and Korean too, must find a
// font rather than show boxes.
TEST(TextDrawing, TheSystemFontHasHelveticasWidthsAndNoTextShowsAsBoxes)
{
    TextMeasurer::replaceForTesting(nullptr);
    auto& measurer = TextMeasurer::shared();
    struct Width {
        char const* text;
        Font font;
        double helvetica;
    };
    // The expected widths are the reference figures the frames were designed around; each measured
    // width, bold or regular, must land within 1.5 points of its figure.
    Width const widths[] = {
        { "Comments", Font::boldSystem(17), 87.8 },
        { "Comments", Font::system(17), 82.2 },
        { "2013", Font::system(17), 37.8 },
        { "Profile Icon", Font::boldSystem(17), 92.6 },
    };
    for (auto const& width : widths)
        EXPECT_NEAR(measurer.widthOf(width.text, width.font), width.helvetica, 1.5) << width.text;

    // A 1 × 1 image surface exists only to give newTextLayout a cairo context; nothing is drawn on
    // it.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* context = cairo_create(surface);
    // Covers plain Latin text, emoji and three East Asian scripts, all at the system size of 17.
    for (char const* text : { "Aurora Glass", "\xF0\x9F\x98\x80\xF0\x9F\x8C\x8C", "北极光", "オーロラ", "오로라" }) {
        PangoLayout* layout = newTextLayout(context, text, Font::system(17), 0, {});
        // Pango counts the glyphs for which no font had the character, so zero means nothing would
        // render as a box.
        EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout), 0) << text;
        g_object_unref(layout);
    }
    cairo_destroy(context);
    cairo_surface_destroy(surface);
}

// A text too wide for its one line is cut around one ellipsis, where its
// mode says, keeping as much as fits; the ellipsis takes its glyph's width
// and no more, so no gap opens after the dots and a centred text stays
// centred ("Game Center" in a builder cell, a title in a bar).
TEST(TextDrawing, ATextCutToItsWidthKeepsNoGapAfterTheEllipsis)
{
    struct Case {
        LineBreakMode mode;
        char const* begins;
        char const* ends;
    };
    Case const cases[] = {
        { LineBreakMode::MiddleTruncation, "Gam", "ter" },
        { LineBreakMode::TailTruncation, "Game", "\xE2\x80\xA6" },
        { LineBreakMode::HeadTruncation, "\xE2\x80\xA6", "nter" },
    };
    std::string const text = "Game Center";
    Font const font = Font::boldSystem(11);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* context = cairo_create(surface);
    // Pango sizes are in units of PANGO_SCALE per point, so the logical width is divided back into
    // points.
    auto const widthOf = [&](PangoLayout* layout) {
        int width = 0;
        pango_layout_get_size(layout, &width, nullptr);
        return double(width) / PANGO_SCALE;
    };
    // With a width of 0 and a default style, this layout stands for the uncut text, and its width
    // is taken as the full width.
    PangoLayout* whole = newTextLayout(context, text, font, 0, {});
    double const wholeWidth = widthOf(whole);
    g_object_unref(whole);
    // The cell is 80% of the full width, floored: a 70.4-point text would get floor(56.32) = 56,
    // too narrow for it on one line.
    double const cell = std::floor(wholeWidth * 0.8);
    for (auto const& test : cases) {
        SCOPED_TRACE(int(test.mode));
        // Centred, at most one line, in the case's truncation mode; the text read back from the
        // layout is the cut string itself, so the checks below see where the ellipsis went.
        PangoLayout* cut = newTextLayout(context, text, font, cell, { TextAlignment::Center, test.mode, 1 });
        std::string const shown = pango_layout_get_text(cut);
        EXPECT_TRUE(shown.starts_with(test.begins)) << shown;
        EXPECT_TRUE(shown.ends_with(test.ends)) << shown;
        // At least one ellipsis must appear; the next two checks forbid a space on either side of
        // it, since a cut in "Game Center" can land next to the space.
        EXPECT_NE(shown.find("\xE2\x80\xA6"), std::string::npos) << shown;
        EXPECT_EQ(shown.find(" \xE2\x80\xA6"), std::string::npos) << "no space before the ellipsis: " << shown;
        EXPECT_EQ(shown.find("\xE2\x80\xA6 "), std::string::npos) << "no space after the ellipsis: " << shown;
        double const cutWidth = widthOf(cut);
        EXPECT_LE(cutWidth, cell);
        // As wide as the same characters laid out on their own: the
        // ellipsis is not widened to fill the cell.
        PangoLayout* alone = newTextLayout(context, shown, font, 0, {});
        // Exact equality holds because both widths are whole Pango units divided by PANGO_SCALE,
        // with no rounding in between.
        EXPECT_DOUBLE_EQ(cutWidth, widthOf(alone)) << shown;
        g_object_unref(alone);
        // Centred: as much room on the left as on the right.
        PangoRectangle ink {}, logical {};
        pango_layout_get_extents(cut, &ink, &logical);
        // logical.x is the left offset of the centred line inside the cell, so it should be half
        // the unused width, to within half a point.
        EXPECT_NEAR(double(logical.x) / PANGO_SCALE, (cell - cutWidth) / 2, 0.5) << shown;
        g_object_unref(cut);
    }
    // A text that fits is left whole.
    PangoLayout* fits = newTextLayout(context, text, font, std::ceil(wholeWidth) + 1, { TextAlignment::Center, LineBreakMode::MiddleTruncation, 1 });
    EXPECT_EQ(std::string(pango_layout_get_text(fits)), text);
    g_object_unref(fits);
    cairo_destroy(context);
    cairo_surface_destroy(surface);
}

// A text from outside may be one letter under tens of thousands of combining
// accents, which pango lays out for the better part of a minute. Whoever
// measures it, and however, gets the letter with a few accents; the painter
// lays out that same text (its layout is the one a measurement of the
// bounded text finds kept).
TEST(TextMeasurer, EveryMeasurementAndDrawingOfAHostileTextGetsItBounded)
{
    // The combining accent takes two bytes in UTF-8, so the bounded length below is one byte for
    // "a" plus two per mark kept.
    std::string const accent = "\u0301";
    std::string hostile = "a";
    for (int i = 0; i < 20'000; ++i)
        hostile += accent;
    // shownText keeps the letter and kMostMarksPerCharacter of its marks; the assertion pins that
    // exact byte length.
    std::string const bounded = shownText(hostile);
    ASSERT_EQ(bounded.size(), 1 + kMostMarksPerCharacter * accent.size());
    Font const font = Font::system(15);

    // Each path is one TextMeasurer entry point; the lambdas capture nothing, so they convert to
    // plain function pointers.
    struct Path {
        char const* name;
        void (*measure)(TextMeasurer&, std::string const&, Font const&);
    } const paths[] = {
        { "width", [](TextMeasurer& m, std::string const& text, Font const& f) { m.widthOf(text, f); } },
        { "size", [](TextMeasurer& m, std::string const& text, Font const& f) { m.sizeOf(text, f, 200); } },
        { "size of two lines", [](TextMeasurer& m, std::string const& text, Font const& f) { m.sizeOf(text, f, 200, 2); } },
        { "end of the text", [](TextMeasurer& m, std::string const& text, Font const& f) { m.endOfText(text, f, 200); } },
    };
    TextMeasurer::replaceForTesting(nullptr);
    // Both a FixedTextMeasurer and the measurer for another thread are checked, so the bounding
    // must hold whichever measurer does the work.
    std::shared_ptr<TextMeasurer> const measurers[] = { std::make_shared<FixedTextMeasurer>(), TextMeasurer::forAnotherThread() };
    for (auto const& measurer : measurers) {
        for (auto const& path : paths) {
            SCOPED_TRACE(path.name);
            // For every path and measurer, at least one measurement must pass through the wrapper.
            // The longest run of accents it sees must equal kMostMarksPerCharacter, and the
            // longest text must equal the bounded length, so no path hands the raw text down.
            testing_support::CountingMeasurer counting(measurer, accent);
            path.measure(counting, hostile, font);
            EXPECT_GT(counting.measurements, 0);
            EXPECT_EQ(counting.longestRun, kMostMarksPerCharacter);
            EXPECT_EQ(counting.longest, bounded.size());
        }
        // Called directly, the raw and bounded texts must also give identical results.
        EXPECT_EQ(measurer->widthOf(hostile, font), measurer->widthOf(bounded, font));
        EXPECT_EQ(measurer->sizeOf(hostile, font, 200), measurer->sizeOf(bounded, font, 200));
    }

    auto& cache = TextLayoutCache::forThisThread();
    // Cleared so that the single entry present after drawing can only be the painter's own layout.
    cache.clear();
    ImageCanvas canvas({ 200, 40 }, 1);
    Rect const area { 0, 0, 200, 40 };
    TextStyle const style { TextAlignment::Left, LineBreakMode::WordWrap, 0 };
    canvas.painter().drawText(hostile, font, area, Color::black(), style);
    ASSERT_EQ(cache.count(), 1u);
    // Asking for a layout of the bounded text, with the same font, width and style, leaves the
    // count at one, so it matched the painter's entry; the returned reference is released at once.
    g_object_unref(makeTextLayout(canvas.painter().context(), bounded, font, area.width(), style));
    EXPECT_EQ(cache.count(), 1u) << "the painter laid out the bounded text";
}
