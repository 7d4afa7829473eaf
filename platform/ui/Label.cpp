/*
 * Draws text in one font. shownText limits it to kLongestText, and a one-line label to
 * kLongestLine, whose length setText records. Setters go through setDrawn, and measuring is done
 * by the shared TextMeasurer. effectiveFont shrinks the font of a one-line label that adjusts to
 * its width, caching the result in m_shrunk. linesShown decides how many lines a truncating label
 * uses. textRect centres the measured text vertically, and drawText paints it with colour, dimming
 * and shadow.
 */
#include "Label.h"

#include "platform/graphics/Painter.h"
#include "platform/foundation/DisplayText.h"
#include "platform/graphics/TextMeasurer.h"

#include <algorithm>
#include <cmath>

namespace platform {

Label::Label()
    : Label(Rect {})
{
}

Label::Label(Rect const& frame)
    : View(frame)
{
    // The handset's labels start white and opaque; screens clear them.
    setBackgroundColor(Color::whiteColor());
    setUserInteractionEnabled(false);
}

void Label::setText(std::string text)
{
    std::string shown(platform::shownText(text, kLongestText));
    // An unchanged text keeps the cache and skips the redraw.
    if (shown == m_text)
        return;
    m_text = std::move(shown);
    // Stored as a byte length into m_text, so shownText can cut a one-line label without limiting
    // it again.
    m_lineLength = platform::shownText(m_text, kLongestLine).size();
    // The cache matches text by its address, so it is dropped whenever m_text is replaced.
    m_shrunk.reset();
    setNeedsDisplay();
}

std::string_view Label::shownText() const
{
    std::string_view const text = m_text;
    // Zero lines means no limit, so only a label set to exactly one line is cut.
    return m_lines == 1 ? text.substr(0, m_lineLength) : text;
}

void Label::setFont(Font const& font)
{
    setDrawn(m_font, font);
}

void Label::setTextColor(Color const& color)
{
    setDrawn(m_textColor, color);
}

void Label::setHighlighted(bool highlighted)
{
    setDrawn(m_highlighted, highlighted);
}

void Label::setEnabled(bool enabled)
{
    setDrawn(m_enabled, enabled);
}

void Label::setShadowColor(std::optional<Color> color)
{
    setDrawn(m_shadowColor, color);
}

void Label::setShadowOffset(Point offset)
{
    setDrawn(m_shadowOffset, offset);
}

void Label::setTextAlignment(TextAlignment alignment)
{
    setDrawn(m_alignment, alignment);
}

void Label::setNumberOfLines(int lines)
{
    // Negative counts become 0, which the rest of the class reads as no limit.
    setDrawn(m_lines, std::max(lines, 0));
}

void Label::setLineBreakMode(LineBreakMode mode)
{
    setDrawn(m_lineBreak, mode);
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts)
{
    setDrawn(m_adjustsFontSize, adjusts);
}

void Label::setMinimumFontSize(double size)
{
    setDrawn(m_minimumFontSize, size);
}

Font Label::effectiveFont() const
{
    if (!m_adjustsFontSize || m_lines != 1 || m_text.empty())
        return m_font;
    std::string_view const text = shownText();
    double const width = bounds().width();
    double const minimum = std::max(m_minimumFontSize, 1.0);
    // Matched by the text's address and length rather than its contents, which is why setText
    // clears it.
    if (m_shrunk && m_shrunk->text.data() == text.data() && m_shrunk->text.size() == text.size() && m_shrunk->font == m_font
        && m_shrunk->width == width && m_shrunk->minimum == minimum)
        return m_shrunk->shrunk;
    // The sizes tried are the font's size less whole points down to the
    // minimum; the largest that fits is found by halving, so a text costs a
    // handful of measurements whatever the font's size.
    auto& measurer = TextMeasurer::shared();
    auto const sizeAt = [&](long step) { return std::max(m_font.size - double(step), minimum); };
    auto const fits = [&](long step) { return measurer.widthOf(text, m_font.withSize(sizeAt(step))) <= width; };
    // Steps are whole points below the font size, with the last clamped to the minimum. For
    // example, 17 down to 12.5 gives steps 0 to 5 with sizes 17, 16, 15, 14, 13 and 12.5.
    long const lastStep = m_font.size > minimum ? long(std::ceil(m_font.size - minimum)) : 0;
    long low = 0;
    long high = lastStep;
    // Step 0 is tried first; only if the full size overflows is the smallest fitting step in 1 to
    // lastStep searched for. high always holds a step known to fit or the last step, which is used
    // even if it still overflows.
    if (lastStep > 0 && !fits(0)) {
        low = 1;
        while (low < high) {
            long const middle = low + (high - low) / 2;
            if (fits(middle))
                high = middle;
            else
                low = middle + 1;
        }
    }
    Font const shrunk = low == 0 ? m_font : m_font.withSize(sizeAt(low));
    m_shrunk = ShrunkFont { text, m_font, width, minimum, shrunk };
    return shrunk;
}

int Label::linesShown(Rect const& bounds) const
{
    bool const truncates = m_lineBreak == LineBreakMode::TailTruncation || m_lineBreak == LineBreakMode::HeadTruncation
        || m_lineBreak == LineBreakMode::MiddleTruncation;
    if (!truncates || m_lines == 1)
        return m_lines;
    // A text that cuts keeps to the lines its bounds hold, and the last of
    // those ends with the ellipsis.
    double const lineHeight = TextMeasurer::shared().lineHeight(effectiveFont());
    // The 0.01 absorbs rounding, so exactly three lines' height counts as three: 60 points at 20
    // per line gives 3. At least one line is kept.
    int const fitting = lineHeight > 0 ? std::max(1, int(std::floor(bounds.height() / lineHeight + 0.01))) : 1;
    // With no limit set, the fitting count is used.
    return m_lines == 0 ? fitting : std::min(m_lines, fitting);
}

Rect Label::textRect(Rect const& bounds) const
{
    Font font = effectiveFont();
    Size size = TextMeasurer::shared().sizeOf(shownText(), font, bounds.width(), linesShown(bounds));
    double height = std::min(size.height, bounds.height());
    // The height is capped at the bounds and centred vertically; the width is the full bounds.
    return { bounds.x(), bounds.y() + (bounds.height() - height) / 2, bounds.width(), height };
}

Size Label::sizeThatFits(Size size) const
{
    auto& measurer = TextMeasurer::shared();
    // One line is measured at the set font, not the shrunk one. The offered width is used only as
    // a wrap width for more lines, with 0 when none is offered.
    if (m_lines == 1)
        return { measurer.widthOf(shownText(), m_font), measurer.lineHeight(m_font) };
    return measurer.sizeOf(shownText(), m_font, size.width > 0 ? size.width : 0, m_lines);
}

void Label::draw(Painter& painter, Rect const& rect)
{
    drawText(painter, textRect(rect));
}

void Label::drawText(Painter& painter, Rect const& rect)
{
    Color color = m_highlighted ? highlightedTextColor() : m_textColor;
    // Disabled text keeps 44% of its alpha.
    if (!m_enabled)
        color = color.withAlpha(color.alpha * 0.44);
    if (m_shadowColor)
        painter.setTextShadow(Shadow { *m_shadowColor, m_shadowOffset, 0 });
    // The line count is taken from bounds(), not from the text rect passed in.
    painter.drawText(shownText(), effectiveFont(), rect, color, TextStyle { m_alignment, m_lineBreak, linesShown(bounds()) });
    // The shadow is cleared after each draw, so later drawing on this painter has none.
    painter.setTextShadow(std::nullopt);
}

}
