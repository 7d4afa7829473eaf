#pragma once

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

// The picker's one cell while a list holds nothing: a panel saying so.
class DesignerPickerEmptyCell : public platform::CollectionViewCell {
public:
    explicit DesignerPickerEmptyCell(platform::Rect const& frame);

    void setEmptyText(std::string text);
    platform::Label& emptyLabel() const { return *m_emptyLabel; }

    void layoutSubviews() override;

private:
    std::shared_ptr<platform::ImageView> m_background;
    std::shared_ptr<platform::Label> m_emptyLabel;
};
