#pragma once

#include "View.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfRowsInComponent(PickerView&, int component) = 0;
};

class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual std::string titleForRow(PickerView&, int /*row*/, int /*component*/) { return {}; }
    virtual void didSelectRow(PickerView&, int /*row*/, int /*component*/) { }
};

// A spinning wheel of titles, one component, 216 points high. A tap above
// or below the middle turns it by a row; a drag moves the rows with the
// finger, and the mouse wheel turns them a row a notch, as any list moves;
// the delegate hears of the row that settles in the middle.
class PickerView : public View {
public:
    static constexpr double kRowHeight = 44;

    PickerView();
    explicit PickerView(Rect const& frame);

    void setDataSource(std::weak_ptr<PickerViewDataSource> dataSource) { m_dataSource = std::move(dataSource); }
    void setDelegate(std::weak_ptr<PickerViewDelegate> delegate) { m_delegate = std::move(delegate); }
    bool showsSelectionIndicator() const { return m_showsSelectionIndicator; }
    void setShowsSelectionIndicator(bool shows) { m_showsSelectionIndicator = shows; }

    int numberOfRowsInComponent(int component) const;
    std::string titleForRow(int row) const;
    // -1 when the wheel has no rows.
    int selectedRowInComponent(int component) const;
    // From code: the delegate is not told.
    void selectRow(int row, int component, bool animated);
    void reloadAllComponents();

    void draw(Painter& painter, Rect const& rect) override;
    void touchesBegan(Touch const& touch) override;
    void touchesMoved(Touch const& touch) override;
    void touchesEnded(Touch const& touch) override;
    void touchesCancelled(Touch const& touch) override;
    bool wheelTurned(double distance) override;

    // A finger that moves this far is dragging the rows, not tapping.
    static constexpr double kDragThreshold = 10;

private:
    // The row that the rows moved `travel` points up from where the touch
    // began bring to the middle.
    int rowAfterTravel(double travel) const;
    void settle(int row);

    std::weak_ptr<PickerViewDataSource> m_dataSource;
    std::weak_ptr<PickerViewDelegate> m_delegate;
    bool m_showsSelectionIndicator { true };
    int m_selected { 0 };
    // Where a touch began and the row in the middle then.
    std::optional<Point> m_touchStart;
    int m_rowAtTouchStart { 0 };
    bool m_dragging { false };
    // Wheel turns not yet a whole row.
    double m_wheelTravel { 0 };
};

}
