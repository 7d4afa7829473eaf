#pragma once

#include "QVViewController.h"

#include "Classes/core/TransferQueue.h"
#include "platform/ui/TableView.h"

#include <memory>

class TransfersTableCellView;

// The Transfers tab: one row for each install the transfer queue holds, the
// first with the live progress of its download, or a single "No pending
// transfers." row. Swiping a row and confirming its delete button cancels
// that install. The queue's list is read as it stands; no copy is kept.
class TransfersViewController : public QVViewController,
                                public platform::TableViewDataSource,
                                public platform::TableViewDelegate,
                                public TransferQueueDelegate {
public:
    static constexpr double kTableHeightReserve = 112;
    static constexpr double kEmptyRowReserve = 80;
    static constexpr char const* kEmptyText = "No pending transfers.";

    TransfersViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    std::shared_ptr<platform::TableView> const& infoTableView() const { return m_infoTableView; }

    // The queue's calls.
    void reloadTransferList() override;
    void updateProgress(double progress) override;

    int numberOfRowsInSection(platform::TableView&, int section) override;
    double heightForRowAtIndexPath(platform::TableView& table, platform::IndexPath const&) override;
    std::shared_ptr<platform::View> viewForFooterInSection(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, platform::IndexPath const& indexPath) override;

    bool canEditRowAtIndexPath(platform::TableView&, platform::IndexPath const&) override { return true; }
    void willBeginEditingRowAtIndexPath(platform::TableView& table, platform::IndexPath const& indexPath) override;
    void didEndEditingRowAtIndexPath(platform::TableView& table, platform::IndexPath const& indexPath) override;
    void commitEditingStyle(platform::TableView& table, platform::TableViewCellEditingStyle, platform::IndexPath const& indexPath) override;

private:
    static bool hasTransfers();
    std::shared_ptr<platform::TableViewCell> emptyCell(platform::TableView& table);
    std::shared_ptr<platform::TableViewCell> transferCell(platform::TableView& table, int row);
    static std::shared_ptr<TransfersTableCellView> transferCellAt(platform::TableView& table, platform::IndexPath const& indexPath);
    static void restLayout(TransfersTableCellView& cell);

    std::shared_ptr<platform::TableView> m_infoTableView;
};
