/*
 * Measures text with fixed per-character advances. lineWidths splits the text at spaces and
 * newlines, then greedily wraps the words into lines of at most `width`. The size and end-of-text
 * queries are both built from those line widths.
 */
#include "FixedTextMeasurer.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

std::size_t characterCount(std::string_view text)
{
    // This counts UTF-8 lead bytes and skips continuation bytes of the form 10xxxxxx. The two-byte
    // "é" therefore counts as one character.
    return std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

}

double FixedTextMeasurer::measureWidth(std::string_view text, Font const& font)
{
    return double(characterCount(text)) * m_advance * font.size;
}

std::vector<double> FixedTextMeasurer::lineWidths(std::string_view text, Font const& font, double width)
{
    double space = measureWidth(" ", font);
    std::vector<double> lineWidths { 0 };
    std::size_t start = 0;
    // The condition `<=` lets text that ends in a space or newline yield one final empty word.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(" \n", start);
        std::string_view word = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        double wordWidth = measureWidth(word, font);
        double& current = lineWidths.back();
        // A word moves to a new line only when the current line is non-empty and the width is
        // positive. A word longer than the width keeps its own width. With size 10 and advance
        // 0.5, "ab cd" in width 20 gives 10 + 5 + 10 = 25, so the lines are 10 and 10.
        if (current > 0 && width > 0 && current + space + wordWidth > width)
            lineWidths.push_back(wordWidth);
        else
            current += (current > 0 ? space : 0) + wordWidth;
        if (end == std::string_view::npos)
            break;
        // A newline always opens a new line, even an empty one, so "a\n\nb" gives three lines.
        if (text[end] == '\n')
            lineWidths.push_back(0);
        start = end + 1;
    }
    return lineWidths;
}

Size FixedTextMeasurer::measureSize(std::string_view text, Font const& font, double width, int lines)
{
    if (text.empty())
        return {};
    auto lineWidths = this->lineWidths(text, font, width);
    // A positive `lines` value keeps only the first lines. Their widths and count then decide the
    // size.
    if (lines > 0 && lineWidths.size() > std::size_t(lines))
        lineWidths.resize(lines);
    double widest = *std::max_element(lineWidths.begin(), lineWidths.end());
    if (width > 0)
        widest = std::min(widest, width);
    return { widest, double(lineWidths.size()) * lineHeight(font) };
}

Point FixedTextMeasurer::measureEndOfText(std::string_view text, Font const& font, double width)
{
    if (text.empty())
        return {};
    auto const lines = lineWidths(text, font, width);
    // The end point is at the right end of the last line, capped at the width. Its y is the top of
    // that line.
    double const x = width > 0 ? std::min(lines.back(), width) : lines.back();
    return { x, double(lines.size() - 1) * lineHeight(font) };
}

}
