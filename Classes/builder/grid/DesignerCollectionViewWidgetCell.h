#pragma once

#include "DesignerCollectionViewWidgetCellView.h"
#include "DesignerCollectionViewWidgetDelegate.h"

#include "Classes/shell/LMNetworkImageView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionViewCell.h"

#include <memory>
#include <optional>
#include <string>

// The wallpapers card (a lock-screen and a home-screen slot) and the dock
// card (one slot) of the builder's Backgrounds tab. Each slot is a button
// showing a plus or the slot's picture; a tap opens the picker for the
// slot's kind of image. The slots' pictures are fetched by two loaders that
// never show themselves: they hand what they load to the buttons.
class DesignerCollectionViewWidgetCell : public platform::CollectionViewCell, public LMNetworkImageViewDelegate {
public:
    explicit DesignerCollectionViewWidgetCell(platform::Rect const& frame);

    std::shared_ptr<DesignerCollectionViewWidgetDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<DesignerCollectionViewWidgetDelegate> delegate) { m_delegate = std::move(delegate); }
    // 0 the wallpapers card, 1 the dock card.
    int widgetType() const { return m_widgetType; }
    void setWidgetType(int type);

    // A slot's image: an address, or "none" or nothing for an empty slot.
    void setImage1(std::optional<std::string> const& image);
    void setImage2(std::optional<std::string> const& image);

    // Lays the card out for its kind and redraws it; the builder calls it
    // once the kind and the images are set.
    void setNeedsDisplay() override;
    void layoutSubviews() override;

    // A slot button's tap.
    void pickImage(platform::Button& slot);

    void networkImageViewDidStartLoad(LMNetworkImageView& loader) override;
    void networkImageView(LMNetworkImageView& loader, std::shared_ptr<platform::Image> const& image) override;

    DesignerCollectionViewWidgetCellView& cellView() const { return *m_cellView; }
    LMNetworkImageView& imageView1() const { return *m_imageView1; }
    LMNetworkImageView& imageView2() const { return *m_imageView2; }
    platform::Button& addButton1() const { return *m_addButton1; }
    platform::Button& addButton2() const { return *m_addButton2; }

private:
    void setImage(LMNetworkImageView& loader, platform::Button& slot, std::optional<std::string> const& image);
    platform::Button& slotOf(LMNetworkImageView const& loader) const;
    void layoutCard();

    std::weak_ptr<DesignerCollectionViewWidgetDelegate> m_delegate;
    int m_widgetType { DesignerCollectionViewWidgetCellView::Wallpapers };
    std::shared_ptr<DesignerCollectionViewWidgetCellView> m_cellView;
    std::shared_ptr<LMNetworkImageView> m_imageView1;
    std::shared_ptr<LMNetworkImageView> m_imageView2;
    std::shared_ptr<platform::Button> m_addButton1;
    std::shared_ptr<platform::Button> m_addButton2;
};
