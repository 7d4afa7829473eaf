#pragma once

#include "platform/graphics/TextMeasurer.h"

#include <string_view>

namespace testing_support {

// Measures every text as one block of a chosen height (and a point a byte
// wide), for rows whose height follows their text.
class BlockMeasurer final : public platform::TextMeasurer {
public:
    explicit BlockMeasurer(double height)
        : m_height(height)
    {
    }
    double lineHeight(platform::Font const&) override { return 18; }

protected:
    double measureWidth(std::string_view text, platform::Font const&) override { return double(text.size()); }
    platform::Size measureSize(std::string_view, platform::Font const&, double width, int) override { return { width, m_height }; }

private:
    double m_height;
};

}
