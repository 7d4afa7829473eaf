#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <optional>

class QVSwipeableTableView;
class QVSwipeableTableViewCell;

// Told when a sideways swipe opens (or tries to open) a swipeable row.
class QVSwipeableTableViewDelegate {
public:
    virtual ~QVSwipeableTableViewDelegate() = default;
    // The row under the point where the swipe began.
    virtual void didSwipeCellAtIndexPath(QVSwipeableTableView&, platform::IndexPath const&) { }
};

// The table of every theme list. Swipeable rows get its own touch handling:
// a sideways swipe opens the row's back view, a touch that rests on the row
// highlights it and selects it when lifted (a quicker click highlights it as
// it lifts, and selects it too), and the row it opened last
// closes as soon as the next touch begins anywhere in the table. Other rows
// keep the platform's touch handling and selection.
class QVSwipeableTableView : public platform::TableView {
public:
    // A touch rests this long before its row lights up.
    static constexpr double kHighlightDelay = 0.06;
    // How far sideways a finger must go, drifting no more than kSwipeDrift
    // up or down, to open a row.
    static constexpr double kSwipeDistance = 18;
    static constexpr double kSwipeDrift = 8;

    QVSwipeableTableView(platform::Rect const& frame, platform::TableViewStyle style);
    ~QVSwipeableTableView() override;

    std::shared_ptr<QVSwipeableTableViewDelegate> swipeDelegate() const { return m_swipeDelegate.lock(); }
    void setSwipeDelegate(std::weak_ptr<QVSwipeableTableViewDelegate> delegate) { m_swipeDelegate = std::move(delegate); }

    // Closes the row recorded as open, sliding it back when animated. A row
    // scrolled off screen keeps its record until it can be closed.
    void hideVisibleBackView(bool animated);
    std::optional<platform::IndexPath> const& indexOfVisibleBackView() const { return m_indexOfVisibleBackView; }
    void setIndexOfVisibleBackView(std::optional<platform::IndexPath> indexPath) { m_indexOfVisibleBackView = indexPath; }
    // Where the current touch began, in the table's coordinates.
    platform::Point gestureStartPoint() const { return m_gestureStartPoint; }

    bool supportsSwipingForCellAtPoint(platform::Point point);
    void highlightTouchedRow();

    void touchesBegan(platform::Touch const& touch) override;
    void touchesMoved(platform::Touch const& touch) override;
    void touchesEnded(platform::Touch const& touch) override;
    void touchesCancelled(platform::Touch const& touch) override;

private:
    std::shared_ptr<QVSwipeableTableViewCell> swipeableRowAt(platform::Point point);
    static bool beganOnFrontView(platform::Touch const& touch);
    void cancelPendingHighlight();

    std::weak_ptr<QVSwipeableTableViewDelegate> m_swipeDelegate;
    std::optional<platform::IndexPath> m_indexOfVisibleBackView;
    platform::Point m_gestureStartPoint;
    platform::TimerHandle m_pendingHighlight { 0 };
    // The touch has neither been highlighted yet nor moved away: lifted
    // now, it is a tap.
    bool m_highlightOwed { false };
};
