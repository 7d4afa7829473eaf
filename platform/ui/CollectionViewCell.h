#pragma once

#include "CollectionReusableView.h"

#include <memory>

namespace platform {

// One item of a grid. What the item shows goes in the content view; a
// background view stands behind it and a selected-background view, when
// set, shows over the background while the item is selected or touched.
class CollectionViewCell : public CollectionReusableView {
public:
    CollectionViewCell();
    explicit CollectionViewCell(Rect const& frame);

    std::shared_ptr<View> const& contentView() const { return m_contentView; }
    std::shared_ptr<View> const& backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<View> view);
    std::shared_ptr<View> const& selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    // While a finger is on the item.
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);

    // Puts the cell back to unselected and untouched.
    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    void updateSelectedLook();

    std::shared_ptr<View> m_contentView;
    std::shared_ptr<View> m_backgroundView;
    std::shared_ptr<View> m_selectedBackgroundView;
    bool m_selected { false };
    bool m_highlighted { false };
};

}
