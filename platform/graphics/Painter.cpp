#include "Painter.h"

#include "CairoSurface.h"
#include "PangoText.h"
#include "TextLayoutCache.h"

#include "platform/foundation/DisplayText.h"
#include "platform/foundation/OutsideNumber.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// Fontconfig and pango keep their font caches for the life of the process,
// and SDL's start-up leaves a D-Bus connection's buffer behind when a desktop
// session is there; the leak checker of the test builds must not count them.
// Weak, so that a program with suppressions of its own keeps those (and
// should add these).
extern "C" __attribute__((weak)) char const* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libpango\nleak:libharfbuzz\nleak:libglib\nleak:libgobject\nleak:libdbus-1\n";
}

namespace platform {

void appendPath(cairo_t* context, Path const& path)
{
    for (auto const& element : path.elements()) {
        switch (element.kind) {
        case Path::Kind::Move:
            cairo_move_to(context, element.points[0].x, element.points[0].y);
            break;
        case Path::Kind::Line:
            cairo_line_to(context, element.points[0].x, element.points[0].y);
            break;
        case Path::Kind::Quad: {
            double x0 = 0, y0 = 0;
            if (cairo_has_current_point(context))
                cairo_get_current_point(context, &x0, &y0);
            Point c = element.points[0];
            Point e = element.points[1];
            cairo_curve_to(context, x0 + 2.0 / 3 * (c.x - x0), y0 + 2.0 / 3 * (c.y - y0),
                e.x + 2.0 / 3 * (c.x - e.x), e.y + 2.0 / 3 * (c.y - e.y), e.x, e.y);
            break;
        }
        case Path::Kind::Cubic:
            cairo_curve_to(context, element.points[0].x, element.points[0].y, element.points[1].x, element.points[1].y,
                element.points[2].x, element.points[2].y);
            break;
        case Path::Kind::Arc:
            if (element.clockwise)
                cairo_arc_negative(context, element.points[0].x, element.points[0].y, element.radius, element.startAngle, element.endAngle);
            else
                cairo_arc(context, element.points[0].x, element.points[0].y, element.radius, element.startAngle, element.endAngle);
            break;
        case Path::Kind::Close:
            cairo_close_path(context);
            break;
        }
    }
}

namespace {

// A layout's width, unbounded, with `text` as its text.
int naturalWidth(PangoLayout* layout, std::string const& text)
{
    pango_layout_set_text(layout, text.data(), int(text.size()));
    int width = 0;
    pango_layout_get_size(layout, &width, nullptr);
    return width;
}

// `text` cut at its start, middle or end (as `mode` says) around one
// ellipsis, keeping as many characters as fit in `limit` Pango units; the
// layout is unbounded and holds `text` when called. Spaces next to the
// ellipsis go with the cut.
std::string cutAroundEllipsis(PangoLayout* layout, std::string const& text, int limit, PangoEllipsizeMode mode)
{
    // The places a cut may fall: between characters as a person sees them.
    int count = 0;
    PangoLogAttr const* attributes = pango_layout_get_log_attrs_readonly(layout, &count);
    std::vector<std::size_t> stops;
    for (int index = 0; index < count; ++index) {
        if (attributes[index].is_cursor_position)
            stops.push_back(std::size_t(g_utf8_offset_to_pointer(text.c_str(), index) - text.c_str()));
    }
    if (stops.empty() || stops.front() != 0)
        stops.insert(stops.begin(), 0);
    if (stops.back() != text.size())
        stops.push_back(text.size());
    int const characters = int(stops.size()) - 1;
    auto const keeping = [&](int kept) {
        int const head = mode == PANGO_ELLIPSIZE_END ? kept : mode == PANGO_ELLIPSIZE_START ? 0
                                                                                            : (kept + 1) / 2;
        std::string headText = text.substr(0, stops[std::size_t(head)]);
        std::string tailText = text.substr(stops[std::size_t(characters - (kept - head))]);
        while (!headText.empty() && headText.back() == ' ')
            headText.pop_back();
        tailText.erase(0, std::min(tailText.find_first_not_of(' '), tailText.size()));
        return headText + "\xE2\x80\xA6" + tailText;
    };
    // The ellipsis alone is the least there is to show.
    int low = 0;
    int high = characters - 1;
    while (low < high) {
        int const middle = low + (high - low + 1) / 2;
        if (naturalWidth(layout, keeping(middle)) <= limit)
            low = middle;
        else
            high = middle - 1;
    }
    return keeping(low);
}

}

PangoLayout* makeTextLayout(cairo_t* context, std::string_view text, Font const& font, double width, TextStyle const& style)
{
    return TextLayoutCache::forThisThread().layout(context, text, font, width, style);
}

PangoLayout* newTextLayout(cairo_t* context, std::string_view text, Font const& font, double width, TextStyle const& style)
{
    PangoLayout* layout = pango_cairo_create_layout(context);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    // Glyphs rounded to whole pixels would make a text narrower or wider at
    // two pixels a point than at one: measured and drawn would part.
    pango_context_set_round_glyph_positions(pango_layout_get_context(layout), FALSE);
    pango_layout_context_changed(layout);

    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, Font::kFamily);
    pango_font_description_set_absolute_size(description, std::clamp(font.size, 1.0, double(Font::kLargestSize)) * PANGO_SCALE);
    pango_font_description_set_weight(description, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description, font.italic ? PANGO_STYLE_OBLIQUE : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);

    pango_layout_set_text(layout, text.data(), int(text.size()));
    // Pango counts in ints of 1/1024 point: a width past that wraps nothing.
    if (width > 0)
        pango_layout_set_width(layout, checkedInteger<int>(width * PANGO_SCALE).value_or(-1));
    pango_layout_set_alignment(layout, style.alignment == TextAlignment::Center ? PANGO_ALIGN_CENTER : style.alignment == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                                                                                               : PANGO_ALIGN_LEFT);
    pango_layout_set_wrap(layout, style.lineBreak == LineBreakMode::CharacterWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
    if (width > 0) {
        if (style.lineBreak == LineBreakMode::TailTruncation)
            ellipsize = PANGO_ELLIPSIZE_END;
        else if (style.lineBreak == LineBreakMode::HeadTruncation)
            ellipsize = PANGO_ELLIPSIZE_START;
        else if (style.lineBreak == LineBreakMode::MiddleTruncation)
            ellipsize = PANGO_ELLIPSIZE_MIDDLE;
    }
    // Pango limits the number of lines only while it ellipsizes.
    if (style.lines > 0 && width > 0 && ellipsize == PANGO_ELLIPSIZE_NONE)
        ellipsize = PANGO_ELLIPSIZE_END;
    // Pango widens its ellipsis to fill the width it was given: a gap opens
    // after the dots, and a centred text is pulled off centre ("Gam...  enter").
    // A text of one line is cut here instead, around an ellipsis as wide as
    // its glyph, and laid out whole.
    if (ellipsize != PANGO_ELLIPSIZE_NONE && style.lines <= 1 && text.find('\n') == std::string_view::npos) {
        int const limit = pango_layout_get_width(layout);
        pango_layout_set_width(layout, -1);
        std::string const whole(text);
        if (naturalWidth(layout, whole) > limit)
            naturalWidth(layout, cutAroundEllipsis(layout, whole, limit, ellipsize));
        pango_layout_set_width(layout, limit);
        ellipsize = PANGO_ELLIPSIZE_NONE;
    }
    pango_layout_set_ellipsize(layout, ellipsize);
    if (style.lines > 0)
        pango_layout_set_height(layout, -style.lines);
    return layout;
}

Painter::Painter(_cairo* context)
    : m_context(context)
{
}

void Painter::save()
{
    cairo_save(m_context);
}

void Painter::restore()
{
    cairo_restore(m_context);
}

void Painter::translate(double dx, double dy)
{
    cairo_translate(m_context, dx, dy);
}

void Painter::scale(double sx, double sy)
{
    cairo_scale(m_context, sx, sy);
}

void Painter::clip(Rect const& rect)
{
    cairo_rectangle(m_context, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_clip(m_context);
}

void Painter::clipToPixels(Rect const& rect)
{
    cairo_matrix_t matrix;
    cairo_get_matrix(m_context, &matrix);
    if (matrix.xy != 0 || matrix.yx != 0) {
        clip(rect);
        return;
    }
    double left = rect.minX();
    double top = rect.minY();
    double right = rect.maxX();
    double bottom = rect.maxY();
    cairo_user_to_device(m_context, &left, &top);
    cairo_user_to_device(m_context, &right, &bottom);
    cairo_identity_matrix(m_context);
    // Each edge goes to its nearest pixel line, as a resampled picture's
    // edges do (resampledPlace, below). These are the window's pixels: a part
    // of the window drawn on its own moves its bitmap by the surface's device
    // offset, which the current matrix does not hold, so it takes the same
    // edges.
    double const x = std::round(std::min(left, right));
    double const y = std::round(std::min(top, bottom));
    cairo_rectangle(m_context, x, y, std::round(std::max(left, right)) - x, std::round(std::max(top, bottom)) - y);
    cairo_clip(m_context);
    cairo_set_matrix(m_context, &matrix);
}

void Painter::clip(Path const& path)
{
    cairo_new_path(m_context);
    appendPath(m_context, path);
    cairo_clip(m_context);
}

void Painter::beginLayer(double alpha)
{
    m_layerAlphas.push_back(alpha);
    cairo_push_group(m_context);
}

void Painter::endLayer()
{
    if (m_layerAlphas.empty())
        return;
    double alpha = m_layerAlphas.back();
    m_layerAlphas.pop_back();
    cairo_pop_group_to_source(m_context);
    cairo_paint_with_alpha(m_context, alpha);
}

void Painter::fill(Rect const& rect, Color const& color)
{
    cairo_set_source_rgba(m_context, color.red, color.green, color.blue, color.alpha);
    cairo_rectangle(m_context, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_fill(m_context);
}

void Painter::fill(Path const& path, Color const& color)
{
    cairo_new_path(m_context);
    appendPath(m_context, path);
    cairo_set_source_rgba(m_context, color.red, color.green, color.blue, color.alpha);
    cairo_fill(m_context);
}

void Painter::stroke(Path const& path, Color const& color, double lineWidth)
{
    cairo_new_path(m_context);
    appendPath(m_context, path);
    cairo_set_source_rgba(m_context, color.red, color.green, color.blue, color.alpha);
    cairo_set_line_width(m_context, lineWidth);
    cairo_stroke(m_context);
}

namespace {

// Where the source pixels `from` land on the target when drawing needs no
// turn and changes their size: the rectangle of whole target pixels nearest
// to where they would land, or nothing when they keep their size (a copy
// then needs no resampling) or the drawing turns them.
std::optional<PixelRect> resampledPlace(cairo_t* context, double fw, double fh, Rect const& to)
{
    cairo_matrix_t matrix;
    cairo_get_matrix(context, &matrix);
    if (matrix.xy != 0 || matrix.yx != 0 || matrix.xx <= 0 || matrix.yy <= 0)
        return std::nullopt;
    double const width = to.width() * matrix.xx;
    double const height = to.height() * matrix.yy;
    if (std::abs(width - fw) < 1e-6 && std::abs(height - fh) < 1e-6)
        return std::nullopt;
    double x = to.x(), y = to.y();
    cairo_user_to_device(context, &x, &y);
    // Each edge goes to its nearest pixel line, so that two pictures that
    // meet at a fraction of a pixel still meet, with no seam between them
    // (rounding the size apart from the place left one at some scales).
    int const left = int(std::lround(x));
    int const top = int(std::lround(y));
    PixelRect place { left, top, int(std::lround(x + width)) - left, int(std::lround(y + height)) - top };
    if (place.width < 1 || place.height < 1)
        return std::nullopt;
    return place;
}

// Draws the source pixels `from` stretched into the point rectangle `to`.
void drawPart(cairo_t* context, Image const& image, double fx, double fy, double fw, double fh, Rect const& to,
    cairo_filter_t filter, double alpha)
{
    if (fw <= 0 || fh <= 0 || to.width() <= 0 || to.height() <= 0)
        return;
    // Resampled once and kept, the picture is then only copied, frame after
    // frame, to the nearest whole pixel.
    if (auto place = resampledPlace(context, fw, fh, to)) {
        if (cairo_surface_t* resampled = image.surface().resampled(fx, fy, fw, fh, place->width, place->height, filter)) {
            cairo_save(context);
            cairo_identity_matrix(context);
            cairo_rectangle(context, place->x, place->y, place->width, place->height);
            cairo_clip(context);
            cairo_set_source_surface(context, resampled, place->x, place->y);
            cairo_paint_with_alpha(context, alpha);
            cairo_restore(context);
            cairo_surface_destroy(resampled);
            return;
        }
    }
    cairo_save(context);
    cairo_rectangle(context, to.x(), to.y(), to.width(), to.height());
    cairo_clip(context);
    cairo_translate(context, to.x(), to.y());
    cairo_scale(context, to.width() / fw, to.height() / fh);
    cairo_set_source_surface(context, image.surface().handle, -fx, -fy);
    cairo_pattern_set_filter(cairo_get_source(context), filter);
    cairo_pattern_set_extend(cairo_get_source(context), CAIRO_EXTEND_PAD);
    cairo_paint_with_alpha(context, alpha);
    cairo_restore(context);
}

struct Slice {
    double from;
    double length;
    double to;
    double toLength;
};

// One axis of a stretchable image: up to three slices of source pixels and
// where they land.
std::vector<Slice> slices(int pixels, double scale, int capPoints, double target)
{
    if (capPoints <= 0)
        return { { 0, double(pixels), 0, target } };
    double cap = std::min<double>(capPoints * scale, pixels);
    double middle = std::min(scale, pixels - cap);
    double rest = pixels - cap - middle;
    double capTarget = std::min(cap / scale, target);
    double restTarget = std::min(rest / scale, target - capTarget);
    double middleTarget = std::max(target - capTarget - restTarget, 0.0);
    return { { 0, cap, 0, capTarget }, { cap, middle, capTarget, middleTarget },
        { cap + middle, rest, capTarget + middleTarget, restTarget } };
}

}

void Painter::drawImage(Image const& image, Rect const& rect, InterpolationQuality quality, double alpha)
{
    cairo_filter_t filter = cairoFilter(quality);
    auto columns = slices(image.pixelWidth(), image.scale(), image.leftCapWidth(), rect.width());
    auto rows = slices(image.pixelHeight(), image.scale(), image.topCapHeight(), rect.height());
    for (auto const& row : rows) {
        for (auto const& column : columns) {
            drawPart(m_context, image, column.from, row.from, column.length, row.length,
                { rect.x() + column.to, rect.y() + row.to, column.toLength, row.toLength }, filter, alpha);
        }
    }
}

void Painter::drawTintedImage(Image const& image, Rect const& rect, Color const& tint, InterpolationQuality quality)
{
    cairo_push_group(m_context);
    drawImage(image, rect, quality);
    cairo_set_operator(m_context, CAIRO_OPERATOR_ATOP);
    cairo_set_source_rgba(m_context, tint.red, tint.green, tint.blue, tint.alpha);
    cairo_rectangle(m_context, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_fill(m_context);
    cairo_pop_group_to_source(m_context);
    cairo_paint(m_context);
}

void Painter::drawImagePattern(Image const& image, Rect const& rect)
{
    cairo_save(m_context);
    cairo_rectangle(m_context, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_clip(m_context);
    // A tile resampled once to whole pixels, then only repeated: resampling
    // a whole screen's background every frame was a window frame's largest
    // cost where the window's scale is not the picture's.
    Size const tile = image.size();
    if (auto place = resampledPlace(m_context, image.pixelWidth(), image.pixelHeight(), { 0, 0, tile.width, tile.height })) {
        cairo_surface_t* resampled
            = image.surface().resampled(0, 0, image.pixelWidth(), image.pixelHeight(), place->width, place->height, CAIRO_FILTER_GOOD);
        if (resampled) {
            cairo_identity_matrix(m_context);
            cairo_set_source_surface(m_context, resampled, place->x, place->y);
            cairo_pattern_set_extend(cairo_get_source(m_context), CAIRO_EXTEND_REPEAT);
            cairo_paint(m_context);
            cairo_surface_destroy(resampled);
            cairo_restore(m_context);
            return;
        }
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image.surface().handle);
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, image.scale(), image.scale());
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_set_source(m_context, pattern);
    cairo_paint(m_context);
    cairo_pattern_destroy(pattern);
    cairo_restore(m_context);
}

void Painter::drawText(std::string_view whole, Font const& font, Rect const& rect, Color const& color, TextStyle const& style)
{
    if (whole.empty() || color.isClear())
        return;
    // Bounded as the text measurer bounds what it measures, so that what
    // was measured is what is drawn.
    std::string storage;
    std::string_view const text = shownText(whole, storage);
    if (m_textShadow && !m_textShadow->color.isClear()) {
        Shadow const& shadow = *m_textShadow;
        Rect at = rect.offsetBy(shadow.offset.x, shadow.offset.y);
        if (shadow.blur <= 0) {
            drawTextOnce(text, font, at, shadow.color, style);
        } else {
            // A soft shadow from a few faint copies around the offset.
            double b = shadow.blur / 2;
            Color faint = shadow.color.withAlpha(shadow.color.alpha * 0.35);
            for (Point nudge : { Point { 0, 0 }, Point { -b, 0 }, Point { b, 0 }, Point { 0, -b }, Point { 0, b } })
                drawTextOnce(text, font, at.offsetBy(nudge.x, nudge.y), faint, style);
        }
    }
    drawTextOnce(text, font, rect, color, style);
}

void Painter::drawTextOnce(std::string_view text, Font const& font, Rect const& rect, Color const& color, TextStyle const& style)
{
    PangoLayout* layout = makeTextLayout(m_context, text, font, rect.width(), style);
    cairo_save(m_context);
    cairo_set_source_rgba(m_context, color.red, color.green, color.blue, color.alpha);
    cairo_move_to(m_context, rect.x(), rect.y());
    pango_cairo_show_layout(m_context, layout);
    cairo_restore(m_context);
    g_object_unref(layout);
}

}
