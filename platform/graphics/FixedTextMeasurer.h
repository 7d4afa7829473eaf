#pragma once

#include "TextMeasurer.h"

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

    double widthOf(std::string_view text, Font const& font) override;
    Size sizeOf(std::string_view text, Font const& font, double width, int lines = 0) override;
    double lineHeight(Font const& font) override { return font.size * m_lineFactor; }

private:
    double m_advance;
    double m_lineFactor;
};

}
