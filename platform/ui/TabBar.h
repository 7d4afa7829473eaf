#pragma once

#include "View.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

// The row of tabs under a tab bar controller's screens.
class TabBar : public View {
public:
    static constexpr double kHeight = 49;

    TabBar();

    void setTitles(std::vector<std::string> titles);
    std::vector<std::string> const& titles() const { return m_titles; }
    std::size_t selectedIndex() const { return m_selected; }
    void setSelectedIndex(std::size_t index);

    // A tab pressed by the user.
    std::function<void(std::size_t)> onSelect;

    void draw(Painter& painter, Rect const& rect) override;
    void touchesBegan(Touch const&) override { }
    void touchesEnded(Touch const& touch) override;

private:
    std::vector<std::string> m_titles;
    std::size_t m_selected { 0 };
};

}
