#pragma once

#include "QVSwipeableTableViewCell.h"

#include <string>

// The swipeable row the theme lists make ("ThemeCell"): it shows the
// highlighted row background while the row is lit.
class SwipableCell : public QVSwipeableTableViewCell {
public:
    using QVSwipeableTableViewCell::QVSwipeableTableViewCell;

    void setTitle(std::string title, std::string date);

    void drawContentView(platform::Rect const& rect) override;
    void drawBackView(platform::Rect const&) override { }
    void backViewWillAppear() override { }
    void backViewDidDisappear() override { }
};
