#pragma once

#include "View.h"

#include "platform/graphics/Font.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Read-only text: one line by default, cut at the end with an ellipsis;
// centred vertically in the label.
class Label : public View {
public:
    Label();
    explicit Label(Rect const& frame);

    // The text as it is laid out: outside texts can be of any length, so it
    // is cut to platform::kLongestText units (to kLongestLine for a label of
    // one line, see shownText()) with runs of combining marks bounded.
    std::string const& text() const { return m_text; }
    void setText(std::string text);
    Font const& font() const { return m_font; }
    void setFont(Font const& font);
    Color textColor() const { return m_textColor; }
    void setTextColor(Color const& color);
    Color highlightedTextColor() const { return m_highlightedTextColor.value_or(m_textColor); }
    void setHighlightedTextColor(Color const& color) { m_highlightedTextColor = color; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // No shadow while absent.
    std::optional<Color> shadowColor() const { return m_shadowColor; }
    void setShadowColor(std::optional<Color> color);
    Point shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(Point offset);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    // 0 allows any number of lines.
    int numberOfLines() const { return m_lines; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return m_lineBreak; }
    void setLineBreakMode(LineBreakMode mode);
    bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSize; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    double minimumFontSize() const { return m_minimumFontSize; }
    void setMinimumFontSize(double size);

    // The font the text is drawn in: smaller than font() when one line does
    // not fit and shrinking is allowed, never below the minimum size.
    Font effectiveFont() const;
    // Where the text goes within `bounds`.
    Rect textRect(Rect const& bounds) const;
    // How many lines the text may take in `bounds` (0: any number): a text
    // that cuts with an ellipsis wraps, keeps to the lines that fit and
    // ends the last of them with the ellipsis.
    int linesShown(Rect const& bounds) const;

    Size sizeThatFits(Size size) const override;
    void draw(Painter& painter, Rect const& rect) override;

protected:
    // What is measured and drawn: a line's worth for a label of one line.
    std::string_view shownText() const;
    // Draws the text into `rect`; subclasses wrap it (a shadow, say).
    virtual void drawText(Painter& painter, Rect const& rect);

private:
    std::string m_text;
    // The bytes of m_text that make a line's worth.
    std::size_t m_lineLength { 0 };
    // The last shrink-to-fit, kept while its inputs stay: drawing asks for
    // the font several times.
    struct ShrunkFont {
        std::string_view text;
        Font font;
        double width;
        double minimum;
        Font shrunk;
    };
    mutable std::optional<ShrunkFont> m_shrunk;
    Font m_font { Font::system(17) };
    Color m_textColor { Color::black() };
    std::optional<Color> m_highlightedTextColor;
    bool m_highlighted { false };
    bool m_enabled { true };
    std::optional<Color> m_shadowColor;
    Point m_shadowOffset { 0, -1 };
    TextAlignment m_alignment { TextAlignment::Left };
    int m_lines { 1 };
    LineBreakMode m_lineBreak { LineBreakMode::TailTruncation };
    bool m_adjustsFontSize { false };
    double m_minimumFontSize { 0 };
};

}
