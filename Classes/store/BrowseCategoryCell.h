#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

// The row of the Categories list: the category's name over the row
// background, with a chevron; the background lights while the row is
// highlighted or selected.
class BrowseCategoryCell : public platform::TableViewCell {
public:
    BrowseCategoryCell(platform::TableViewCellStyle style, std::string reuseIdentifier);

    std::shared_ptr<platform::ImageView> const& rowBG() const { return m_rowBG; }
    std::shared_ptr<platform::Label> const& categoryLabel() const { return m_categoryLabel; }
    void setCategoryLabel(std::shared_ptr<platform::Label> label);
    std::shared_ptr<platform::ImageView> const& chevron() const { return m_chevron; }

    void setSelected(bool selected, bool animated = false) override;
    void setHighlighted(bool highlighted, bool animated = false) override;

private:
    void showBackground(bool lit);

    std::shared_ptr<platform::ImageView> m_rowBG;
    std::shared_ptr<platform::Label> m_categoryLabel;
    std::shared_ptr<platform::ImageView> m_chevron;
};
