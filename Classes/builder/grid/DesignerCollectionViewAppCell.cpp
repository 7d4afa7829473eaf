#include "DesignerCollectionViewAppCell.h"

#include "Classes/builder/apps/AppIcon.h"

#include "platform/graphics/ImageRegistry.h"

#include <algorithm>
#include <cmath>

using namespace platform;

DesignerCollectionViewAppCell::DesignerCollectionViewAppCell(Rect const& frame)
    : CollectionViewCell(frame)
{
    double const width = frame.width();
    setClipsToBounds(true);

    m_imageView = std::make_shared<QVDarkeningNetworkImageView>(Rect { std::round((width - kIconWidth) / 2), 8, kIconWidth, kIconHeight });
    // The corner radius only shows when the icon is clipped to it.
    m_imageView->setClipsToBounds(true);
    m_imageView->setImage(ImageRegistry::shared().named(kBlankIcon));
    contentView()->addSubview(m_imageView);

    // A margin on each side keeps neighbouring names apart: a name as wide
    // as its cell ("Game Center") ran into the next, or to the screen's edge.
    m_displayNameLabel = std::make_shared<Label>(Rect { kNameMargin, 72, std::max(0.0, width - 2 * kNameMargin), 12 });
    m_displayNameLabel->setBackgroundColor(Color::clear());
    m_displayNameLabel->setTextColor(Color::rgb(186 / 255.0, 186 / 255.0, 186 / 255.0));
    m_displayNameLabel->setShadowColor(Color::black().withAlpha(0.75));
    m_displayNameLabel->setShadowOffset({ 0, -1 });
    m_displayNameLabel->setFont(Font::boldSystem(11));
    m_displayNameLabel->setTextAlignment(TextAlignment::Center);
    m_displayNameLabel->setLineBreakMode(LineBreakMode::MiddleTruncation);
    contentView()->addSubview(m_displayNameLabel);

    m_separator = std::make_shared<ImageView>(ImageRegistry::shared().named("builderGridSeparator.png"));
    m_separator->setFrame({ 0, 93, width, 2 });
    contentView()->addSubview(m_separator);
}

void DesignerCollectionViewAppCell::setDisplayName(std::string name) { m_displayNameLabel->setText(std::move(name)); }

void DesignerCollectionViewAppCell::setIconImage(std::shared_ptr<Image> picture)
{
    showAppIcon(*m_imageView, std::move(picture));
}

void DesignerCollectionViewAppCell::setIconImage(std::string const& address)
{
    if (address.empty())
        return;
    m_imageView->setDelegate(std::dynamic_pointer_cast<LMNetworkImageViewDelegate>(shared_from_this()));
    m_imageView->setPathToNetworkImage(address);
}

void DesignerCollectionViewAppCell::setShowsSeparator(bool shows) { m_separator->setHidden(!shows); }

void DesignerCollectionViewAppCell::setHighlighted(bool highlighted)
{
    CollectionViewCell::setHighlighted(highlighted);
    m_imageView->setDarkened(highlighted);
}

void DesignerCollectionViewAppCell::setSelected(bool selected)
{
    CollectionViewCell::setSelected(selected);
    m_imageView->setDarkened(selected);
}

void DesignerCollectionViewAppCell::prepareForReuse()
{
    CollectionViewCell::prepareForReuse();
    // The next application may bring no picture at all; it must not show
    // this one's.
    m_imageView->cancelOperation();
    m_imageView->activityIndicator().stopAnimating();
    m_imageView->setImage(ImageRegistry::shared().named(kBlankIcon));
    m_imageView->setDarkened(false);
}

void DesignerCollectionViewAppCell::networkImageView(LMNetworkImageView& view, std::shared_ptr<Image> const& image)
{
    // Only a bitmap with a pixel to read has a first pixel; any other
    // picture keeps the corners it has.
    if (!image || image->pixelWidth() < 1 || image->pixelHeight() < 1)
        return;
    view.setCornerRadius(image->pixelAt(0, 0).alpha == 0 ? 0 : kIconCornerRadius);
}
