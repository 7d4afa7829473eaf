#pragma once

#include "View.h"

#include <memory>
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
// or below the middle turns it by a row; the delegate hears of the row that
// settles in the middle.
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
    void touchesBegan(Touch const&) override { }
    void touchesEnded(Touch const& touch) override;

private:
    std::weak_ptr<PickerViewDataSource> m_dataSource;
    std::weak_ptr<PickerViewDelegate> m_delegate;
    bool m_showsSelectionIndicator { true };
    int m_selected { 0 };
};

}
