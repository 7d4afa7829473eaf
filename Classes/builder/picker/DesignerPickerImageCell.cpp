/*
 * A picker item cell made of a shadow picture, a darkening network image view and a delete badge.
 * setImageType sizes the views for the item's kind, and setImageURL starts a load. setDeleting
 * fades the badge and keeps the picture dark, and while deleting, highlight and selection changes
 * are ignored. Create cells with make(), which registers the cell weakly as the image view's
 * delegate and as the badge's target. The badge tap goes to m_delegate, and a loaded icon gets
 * rounded corners.
 */
#include "DesignerPickerImageCell.h"

#include "Classes/builder/apps/IconCornerRule.h"

#include "platform/graphics/ImageRegistry.h"
#include "platform/ui/Animator.h"

using namespace platform;

namespace {

Color rgb255(int red, int green, int blue)
{
    return Color::rgb(red / 255.0, green / 255.0, blue / 255.0);
}

}

DesignerPickerImageCell::DesignerPickerImageCell(Rect const& frame)
    : CollectionViewCell(frame)
    , m_imageShadowView(std::make_shared<ImageView>(Rect {}))
    , m_imageView(std::make_shared<QVDarkeningNetworkImageView>(Rect {}))
    , m_deleteButton(std::make_shared<Button>(Rect { -10, -10, 30, 30 }))
{
    // The badge reaches outside the cell.
    setOpaque(true);
    setClipsToBounds(false);
    contentView()->setBackgroundColor(rgb255(25, 26, 28));
    contentView()->addSubview(m_imageShadowView);
    // Matching the content colour lets an unloaded or smaller picture blend into the cell.
    m_imageView->setBackgroundColor(contentView()->backgroundColor());
    contentView()->addSubview(m_imageView);

    // The badge starts transparent and hidden; setDeleting fades it in and out.
    m_deleteButton->setAlpha(0);
    m_deleteButton->setHidden(true);
    m_deleteButton->setImage(ImageRegistry::shared().named("builderPickerDelete.png"), Normal);
    // The badge goes on the cell itself rather than the content view.
    addSubview(m_deleteButton);
}

std::shared_ptr<DesignerPickerImageCell> DesignerPickerImageCell::make(Rect const& frame)
{
    // The cell can name itself as a weak target only once it is owned.
    auto cell = std::make_shared<DesignerPickerImageCell>(frame);
    std::weak_ptr<DesignerPickerImageCell> weakCell = cell;
    // Weak references here keep the cell's own subviews from owning it.
    cell->m_imageView->setDelegate(std::weak_ptr<LMNetworkImageViewDelegate>(weakCell));
    cell->m_deleteButton->addTarget(weakCell, TouchUpInside, [weakCell](Control&) {
        if (auto shown = weakCell.lock())
            shown->deleteImage();
    });
    return cell;
}

void DesignerPickerImageCell::setImageType(int imageType)
{
    m_imageType = imageType;
    // Kind 0 is a 60-point square icon, clipped so the corner radius set on load shows. Kinds 1
    // and 2 are 78x117 portrait pictures over a slightly larger shadow frame. Kind 3 is a 286x80
    // dock strip on dark grey. Any other kind keeps the empty frames from construction.
    switch (imageType) {
    case 0:
        m_imageView->setFrame({ 0, 0, 60, 60 });
        m_imageView->setClipsToBounds(true);
        break;
    case 1:
    case 2:
        m_imageView->setFrame({ 2, 0, 78, 117 });
        m_imageShadowView->setFrame({ 0, 0, 82, 122 });
        m_imageShadowView->setImage(ImageRegistry::shared().named("builderPickerShadowBackground.png"));
        break;
    case 3:
        m_imageView->setFrame({ 2, 0, 286, 80 });
        m_imageView->setBackgroundColor(rgb255(43, 45, 46));
        m_imageShadowView->setFrame({ 0, 0, 290, 85 });
        m_imageShadowView->setImage(ImageRegistry::shared().named("builderPickerShadowDock.png"));
        break;
    default:
        break;
    }
}

void DesignerPickerImageCell::setImageURL(std::string const& address)
{
    // A reused cell never shows the last item's picture while this one loads.
    m_imageView->setImage(nullptr);
    m_imageView->setPathToNetworkImage(address);
}

void DesignerPickerImageCell::setDeleting(bool deleting)
{
    m_deleting = deleting;
    if (deleting) {
        m_deleteButton->setHidden(false);
        m_imageView->setDarkened(true);
        Animator::animate(kBadgeFadeDuration, [this] { m_deleteButton->setAlpha(1); });
        return;
    }
    // On leaving delete mode, the picture lightens at once while the badge fades. The badge is
    // hidden only if the fade finished, so an interrupted fade leaves it in place.
    m_imageView->setDarkened(false);
    // The completion holds the badge weakly, so it doesn't keep the button alive.
    std::weak_ptr<Button> badge = m_deleteButton;
    Animator::animate(
        kBadgeFadeDuration, [this] { m_deleteButton->setAlpha(0); },
        [badge](bool finished) {
            if (auto shown = badge.lock(); shown && finished)
                shown->setHidden(true);
        });
}

void DesignerPickerImageCell::setHighlighted(bool highlighted)
{
    // While deleting, highlight changes are ignored, which keeps the picture dark and the cell's
    // highlight state unchanged.
    if (m_deleting)
        return;
    CollectionViewCell::setHighlighted(highlighted);
    m_imageView->setDarkened(highlighted);
}

void DesignerPickerImageCell::setSelected(bool selected)
{
    // Selection is frozen the same way during delete mode.
    if (m_deleting)
        return;
    CollectionViewCell::setSelected(selected);
    m_imageView->setDarkened(selected);
}

bool DesignerPickerImageCell::pointInside(Point point) const
{
    // The badge answers for its corner whether it shows or not, so a finger
    // just outside the cell's top-left edge still lands on the cell.
    if (m_deleteButton->frame().contains(point))
        return true;
    return CollectionViewCell::pointInside(point);
}

void DesignerPickerImageCell::networkImageView(LMNetworkImageView&, std::shared_ptr<Image> const& image)
{
    // Only icons, kind 0, get rounded corners, and a failed load with no image is ignored.
    if (m_imageType != 0 || !image)
        return;
    m_imageView->setCornerRadius(iconCornerRadius(*image));
}

void DesignerPickerImageCell::deleteImage()
{
    // With no delegate, the badge tap does nothing.
    if (auto delegate = m_delegate.lock())
        delegate->deleteImage(*this);
}
