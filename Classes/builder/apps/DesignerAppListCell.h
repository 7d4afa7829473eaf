#pragma once

#include "AppIcon.h"
#include "DesignerAppListCellView.h"

#include "Classes/shell/QVNetworkImageView.h"
#include "platform/graphics/Image.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

// One application as a table row: its icon at the left over the drawn face
// of DesignerAppListCellView, which shows the row selected while the row is
// selected or pressed. The row keeps no selection style of the table's own.
class DesignerAppListCell : public platform::TableViewCell {
public:
    using AppIcon = ::AppIcon;
    static constexpr double kHeight = 56;
    static platform::Rect iconFrame() { return { 9, 7, 41, 42 }; }

    DesignerAppListCell(platform::TableViewCellStyle style, std::string reuseIdentifier);

    // A picture shows as it is; an address is loaded; anything else leaves
    // the icon as it was.
    void setAppIcon(AppIcon const& icon);
    void setAppTitle(std::string title);
    void setAppSubtitle(std::string subtitle);

    void setSelected(bool selected, bool animated = false) override;
    void setHighlighted(bool highlighted, bool animated = false) override;

    std::shared_ptr<DesignerAppListCellView> const& cellView() const { return m_cellView; }
    std::shared_ptr<QVNetworkImageView> const& iconView() const { return m_iconView; }

private:
    void showSelected(bool selected);

    std::shared_ptr<DesignerAppListCellView> m_cellView;
    std::shared_ptr<QVNetworkImageView> m_iconView;
};
