#pragma once

#include "Classes/shell/QVSwipeableTableView.h"
#include "Classes/shell/SwipableCell.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace shell_testing {

// A theme list as the list screens build it: swipeable "ThemeCell" rows of
// 60 points, and optionally a last row of the platform's own kind (as the
// empty-list row is). It writes down what the table and the rows tell it.
class SwipeList final : public platform::TableViewDataSource,
                        public platform::TableViewDelegate,
                        public QVSwipeableTableViewDelegate,
                        public SwipableCellDelegate,
                        public std::enable_shared_from_this<SwipeList> {
public:
    int themeRows { 12 };
    bool plainLastRow { false };
    bool hidesTrash { true };
    int made { 0 };
    std::vector<std::string> heard;
    std::function<void(std::string const&)> onHeard;
    // Shown in every theme row's thumbnail when set.
    std::shared_ptr<platform::Image> thumbnail;

    int numberOfRowsInSection(platform::TableView&, int) override { return themeRows + (plainLastRow ? 1 : 0); }

    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, platform::IndexPath const& indexPath) override
    {
        if (indexPath.row >= themeRows) {
            auto plain = table.dequeueReusableCellWithIdentifier("Plain");
            if (!plain)
                plain = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, "Plain");
            plain->textLabel()->setText("No themes");
            return plain;
        }
        // Rows with a trash button are a kind of their own: a like row must
        // never be handed out for them.
        std::string identifier = hidesTrash ? "ThemeCell" : "TrashCell";
        auto cell = std::dynamic_pointer_cast<SwipableCell>(table.dequeueReusableCellWithIdentifier(identifier));
        if (!cell) {
            cell = std::make_shared<SwipableCell>(platform::TableViewCellStyle::Default, identifier, hidesTrash);
            cell->setCellDelegate(weak_from_this());
            cell->setTableView(std::static_pointer_cast<QVSwipeableTableView>(table.shared_from_this()));
            ++made;
        }
        cell->setTitle("Theme " + std::to_string(indexPath.row), "December 14, 2026 - maker");
        if (thumbnail)
            cell->themeImageView()->setImage(thumbnail);
        return cell;
    }

    double heightForRowAtIndexPath(platform::TableView&, platform::IndexPath const&) override { return 60; }
    void didSelectRowAtIndexPath(platform::TableView&, platform::IndexPath const& indexPath) override
    {
        hear("select " + std::to_string(indexPath.row));
    }
    void didSwipeCellAtIndexPath(QVSwipeableTableView&, platform::IndexPath const& indexPath) override
    {
        hear("swipe " + std::to_string(indexPath.row));
    }
    void cellButtonPressedWithTag(int tag, platform::IndexPath const& indexPath) override
    {
        hear("button " + std::to_string(tag) + " row " + std::to_string(indexPath.row));
    }

private:
    void hear(std::string event)
    {
        if (onHeard)
            onHeard(event);
        heard.push_back(std::move(event));
    }
};

}
