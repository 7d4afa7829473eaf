#pragma once

#include "Classes/core/Records.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <functional>
#include <memory>
#include <vector>

// Home's banner over the Featured list: the first two adverts' pictures and
// names on the strip, each a button that tells which advert was pressed.
class BrowseAdvertBanner {
public:
    static constexpr double kRowHeight = 115;

    // Built once: a reused banner keeps the adverts it was built with.
    static std::shared_ptr<platform::TableViewCell> dequeue(platform::TableView& table, std::vector<Theme> const& adverts,
        std::weak_ptr<void> owner, std::function<void(int index)> pressed);
};
