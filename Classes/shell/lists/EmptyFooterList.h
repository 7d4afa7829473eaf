#pragma once

#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <memory>

// A list screen's table data source and delegate whose section ends in an
// empty footer a point high, which keeps the table from drawing separator
// lines below the last row.
class EmptyFooterList : public platform::TableViewDataSource,
                        public platform::TableViewDelegate {
public:
    double heightForFooterInSection(platform::TableView&, int) override { return 1; }
    std::shared_ptr<platform::View> viewForFooterInSection(platform::TableView&, int) override { return std::make_shared<platform::View>(); }
};
