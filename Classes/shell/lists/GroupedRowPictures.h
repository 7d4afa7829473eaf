#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

#include <memory>

// The rounded group pictures behind the theme page's rows and the lists
// drawn like it: each row shows the picture of its place in its group, and
// thin separator rows carry a line between two rows of a group.
class GroupedRowPictures {
public:
    enum class Position { Top,
        Middle,
        Bottom,
        Both,
        Screenshot };
    // The picture views inside a row's background and selected background.
    static constexpr int kBackgroundImageTag = 2;
    static constexpr int kSelectedBackgroundImageTag = 4;
    static constexpr char const* kSeparatorCell = "Separator";

    // A page of grouped rows at `frame`, told to `screen` (its data source
    // and delegate): clear, without separator lines.
    template <typename Screen>
    static std::shared_ptr<platform::TableView> makeTable(platform::Rect const& frame, std::shared_ptr<Screen> const& screen)
    {
        auto table = std::make_shared<platform::TableView>(frame, platform::TableViewStyle::Plain);
        table->setDataSource(std::weak_ptr<platform::TableViewDataSource>(screen));
        table->setDelegate(std::weak_ptr<platform::TableViewDelegate>(screen));
        table->setBackgroundColor(platform::Color::clear());
        table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
        return table;
    }

    // A plain view holding one image view of its own size, tagged.
    static std::shared_ptr<platform::View> backgroundHolder(platform::Rect const& frame, int tag);
    // Gives a new row its two holders, for the background and the pressed
    // picture, `size` large.
    static void addBackgroundHolders(platform::TableViewCell& cell, platform::Size size);
    // The place of `row` in a group of `rows`: one row alone has both ends.
    static Position positionOf(int row, int rows);
    // Gives a row made with the two holders its place's pictures in `frame`;
    // a row that cannot be selected keeps its normal picture when pressed.
    static void show(platform::TableViewCell& cell, Position position, platform::Rect const& frame, bool selectable);
    // A separator row, reused from the table when it has one.
    static std::shared_ptr<platform::TableViewCell> separatorCell(platform::TableView& table);
};
