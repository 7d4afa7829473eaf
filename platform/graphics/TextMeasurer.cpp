/*
 * Measures text by laying it out with pango against a private 1x1 cairo surface. The public calls
 * first bound the text with shownText, then pass it to the protected measuring calls that each
 * measurer supplies. The shared measurer lives in a SharedSlot that tests may fill with their own,
 * and forAnotherThread hands a thread either that replacement or a fresh pango measurer.
 */
#include "TextMeasurer.h"

#include "PangoText.h"
#include "platform/foundation/DisplayText.h"
#include "platform/foundation/SharedSlot.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

class PangoTextMeasurer final : public TextMeasurer {
public:
    // The surface only gives pango a cairo context to lay out against; nothing is drawn on it.
    PangoTextMeasurer()
        : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1))
        , m_context(cairo_create(m_surface))
    {
    }
    ~PangoTextMeasurer() override
    {
        cairo_destroy(m_context);
        cairo_surface_destroy(m_surface);
    }

    double lineHeight(Font const& font) override
    {
        // A sample with a capital and a descender gives the full height of one line.
        return measure("Xg", font, 0, {}).height;
    }

protected:
    double measureWidth(std::string_view text, Font const& font) override
    {
        return measure(text, font, 0, { TextAlignment::Left, LineBreakMode::Clip, 1 }).width;
    }

    Size measureSize(std::string_view text, Font const& font, double width, int lines) override
    {
        return measure(text, font, width, { TextAlignment::Left, LineBreakMode::WordWrap, lines });
    }

    Point measureEndOfText(std::string_view text, Font const& font, double width) override
    {
        PangoLayout* layout = makeTextLayout(m_context, text, font, width, { TextAlignment::Left, LineBreakMode::WordWrap, 0 });
        PangoRectangle caret {};
        // The caret index is a byte offset, so text.size() places it after the last character.
        // Pango units are divided by PANGO_SCALE to get points.
        pango_layout_get_cursor_pos(layout, int(text.size()), &caret, nullptr);
        g_object_unref(layout);
        return { double(caret.x) / PANGO_SCALE, double(caret.y) / PANGO_SCALE };
    }

private:
    Size measure(std::string_view text, Font const& font, double width, TextStyle const& style)
    {
        PangoLayout* layout = makeTextLayout(m_context, text, font, width, style);
        int w = 0, h = 0;
        pango_layout_get_size(layout, &w, &h);
        g_object_unref(layout);
        return { double(w) / PANGO_SCALE, double(h) / PANGO_SCALE };
    }

    cairo_surface_t* m_surface;
    cairo_t* m_context;
};

}

double TextMeasurer::widthOf(std::string_view text, Font const& font)
{
    // shownText may return a view into storage, so storage must live until the measurement
    // returns.
    std::string storage;
    return measureWidth(shownText(text, storage), font);
}

Size TextMeasurer::sizeOf(std::string_view text, Font const& font, double width, int lines)
{
    std::string storage;
    return measureSize(shownText(text, storage), font, width, lines);
}

Point TextMeasurer::endOfText(std::string_view text, Font const& font, double width)
{
    std::string storage;
    return measureEndOfText(shownText(text, storage), font, width);
}

// Near enough for a measurer without a layout of its own: the last line's
// start is taken as after the last line break.
Point TextMeasurer::measureEndOfText(std::string_view text, Font const& font, double width)
{
    if (text.empty())
        return {};
    // For "ab\ncd" the last line is "cd", and its width is the caret's x, held to width when
    // wrapping. The caret's y is the whole height less one line, so two 20-point lines give 40 -
    // 20 = 20.
    auto const lastBreak = text.rfind('\n');
    std::string_view const lastLine = lastBreak == std::string_view::npos ? text : text.substr(lastBreak + 1);
    double const height = measureSize(text, font, width, 0).height;
    double x = measureWidth(lastLine, font);
    if (width > 0)
        x = std::min(x, width);
    return { x, std::max(0.0, height - lineHeight(font)) };
}

TextMeasurer& TextMeasurer::shared()
{
    return *SharedSlot<TextMeasurer>::instance([] { return std::make_shared<PangoTextMeasurer>(); });
}

std::shared_ptr<TextMeasurer> TextMeasurer::forAnotherThread()
{
    // A held pango measurer belongs to the main thread and is not handed over; the other thread
    // gets a fresh one.
    if (auto const& replacement = SharedSlot<TextMeasurer>::held(); replacement && !dynamic_cast<PangoTextMeasurer*>(replacement.get()))
        return replacement;
    return std::make_shared<PangoTextMeasurer>();
}

void TextMeasurer::replaceForTesting(std::shared_ptr<TextMeasurer> measurer)
{
    registerReset(ResetStage::State, "TextMeasurer", [] { SharedSlot<TextMeasurer>::reset(); });
    SharedSlot<TextMeasurer>::held() = std::move(measurer);
}

void TextMeasurer::startLoadingFonts()
{
    // Pango's default font map sets fontconfig up on a thread of its own.
    pango_cairo_font_map_get_default();
}

}
