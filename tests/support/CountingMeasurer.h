/*
 * Wraps another measurer. Each width, size and end-of-text request is noted, then passed to the
 * inner measurer's public calls, so results match it exactly while tests read the three public
 * counters afterwards. Line height is forwarded without being noted.
 */
#pragma once

#include "platform/graphics/TextMeasurer.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace testing_support {

// Another measurer's metrics, noting what reaches it: how many texts, the
// longest in bytes, and the longest run of one piece (a combining mark, say)
// in any of them.
class CountingMeasurer final : public platform::TextMeasurer {
public:
    explicit CountingMeasurer(std::shared_ptr<platform::TextMeasurer> measurer, std::string piece = {})
        : m_measurer(std::move(measurer))
        , m_piece(std::move(piece))
    {
    }

    int measurements { 0 };
    std::size_t longest { 0 };
    std::size_t longestRun { 0 };

    double lineHeight(platform::Font const& font) override { return m_measurer->lineHeight(font); }

protected:
    double measureWidth(std::string_view text, platform::Font const& font) override
    {
        note(text);
        return m_measurer->widthOf(text, font);
    }
    platform::Size measureSize(std::string_view text, platform::Font const& font, double width, int lines) override
    {
        note(text);
        return m_measurer->sizeOf(text, font, width, lines);
    }
    platform::Point measureEndOfText(std::string_view text, platform::Font const& font, double width) override
    {
        note(text);
        return m_measurer->endOfText(text, font, width);
    }

private:
    void note(std::string_view text)
    {
        ++measurements;
        longest = std::max(longest, text.size());
        // With no piece, runs are not counted; an empty piece would match at every position
        // without moving forward.
        if (m_piece.empty())
            return;
        std::size_t run = 0;
        // Matches are counted without overlap. With piece "ab", the text "ababxab" gives runs of 1
        // and 2, then 0 at "x", then 1, so longestRun becomes 2.
        for (std::size_t at = 0; at < text.size();) {
            if (text.substr(at, m_piece.size()) == m_piece) {
                longestRun = std::max(longestRun, ++run);
                at += m_piece.size();
                continue;
            }
            run = 0;
            ++at;
        }
    }

    std::shared_ptr<platform::TextMeasurer> m_measurer;
    std::string m_piece;
};

}
