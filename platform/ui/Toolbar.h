#pragma once

#include "ToolbarItem.h"
#include "View.h"

#include <memory>
#include <vector>

namespace platform {

enum class BarStyle { Default,
    Black };

// A bar along the bottom of a screen holding a row of items from left to
// right: fixed spaces keep their width, flexible spaces share what the
// others leave, and each item's view stands centred on the bar's height.
class Toolbar : public View {
public:
    static constexpr double kHeight = 44;

    Toolbar();
    explicit Toolbar(Rect const& frame);

    std::vector<std::shared_ptr<ToolbarItem>> const& items() const { return m_items; }
    // The bar shows exactly these, in this order; nothing is animated.
    void setItems(std::vector<std::shared_ptr<ToolbarItem>> items, bool animated = false);

    BarStyle barStyle() const { return m_barStyle; }
    void setBarStyle(BarStyle style);

    void layoutSubviews() override;
    void draw(Painter& painter, Rect const& rect) override;

private:
    std::vector<std::shared_ptr<ToolbarItem>> m_items;
    BarStyle m_barStyle { BarStyle::Default };
};

}
