#pragma once

#include "DesignerPickerImageDelegate.h"

#include "Classes/shell/QVDarkeningNetworkImageView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"

#include <memory>
#include <string>

// One preset or upload thumbnail of the image picker, laid out for the kind
// of slot being chosen for. It darkens while touched or selected; in delete
// mode it stays darkened, ignores touches and shows a badge on its top-left
// corner that reaches 10 points beyond it.
class DesignerPickerImageCell : public platform::CollectionViewCell, public LMNetworkImageViewDelegate {
public:
    static constexpr double kBadgeFadeDuration = 0.1;

    // Made through make(), which links the cell to its image view and badge.
    explicit DesignerPickerImageCell(platform::Rect const& frame);
    static std::shared_ptr<DesignerPickerImageCell> make(platform::Rect const& frame);

    std::shared_ptr<DesignerPickerImageDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<DesignerPickerImageDelegate> delegate) { m_delegate = std::move(delegate); }

    int imageType() const { return m_imageType; }
    // Lays the cell out for the kind; set it before the address, since the
    // thumbnail is scaled for the frame it has when its load starts.
    void setImageType(int imageType);
    void setImageURL(std::string const& address);

    bool isDeleting() const { return m_deleting; }
    void setDeleting(bool deleting);

    void setHighlighted(bool highlighted) override;
    void setSelected(bool selected) override;
    bool pointInside(platform::Point point) const override;

    QVDarkeningNetworkImageView& imageView() const { return *m_imageView; }
    platform::ImageView& imageShadowView() const { return *m_imageShadowView; }
    platform::Button& deleteButton() const { return *m_deleteButton; }

    // From the image view.
    void networkImageView(LMNetworkImageView& view, std::shared_ptr<platform::Image> const& image) override;

private:
    void deleteImage();

    std::weak_ptr<DesignerPickerImageDelegate> m_delegate;
    int m_imageType { 0 };
    std::shared_ptr<platform::ImageView> m_imageShadowView;
    std::shared_ptr<QVDarkeningNetworkImageView> m_imageView;
    bool m_deleting { false };
    std::shared_ptr<platform::Button> m_deleteButton;
};
