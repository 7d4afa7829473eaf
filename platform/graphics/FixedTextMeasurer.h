#pragma once

#include "TextMeasurer.h"

#include <vector>

namespace platform {

// Every character `advance` times the font size wide, every line
// `lineFactor` times the font size high; wraps at spaces.
class FixedTextMeasurer final : public TextMeasurer {
public:
    explicit FixedTextMeasurer(double advance = 0.5, double lineFactor = 1.2)
        : m_advance(advance)
        , m_lineFactor(lineFactor)
    {
    }

    double lineHeight(Font const& font) override { return font.size * m_lineFactor; }

protected:
    double measureWidth(std::string_view text, Font const& font) override;
    Size measureSize(std::string_view text, Font const& font, double width, int lines) override;
    Point measureEndOfText(std::string_view text, Font const& font, double width) override;

private:
    std::vector<double> lineWidths(std::string_view text, Font const& font, double width);

    double m_advance;
    double m_lineFactor;
};

}
