/*
 * Draws one picture, or its highlighted alternative while highlighted, placed by the content mode
 * within the area being drawn and optionally tinted. The view takes no touches and is not opaque.
 */
#include "ImageView.h"

#include "platform/graphics/Painter.h"

namespace platform {

ImageView::ImageView()
    : ImageView(Rect {})
{
}

ImageView::ImageView(Rect const& frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
    setOpaque(false);
}

// Framed at the origin at the picture's own size; a null picture keeps the empty frame. The field
// is set directly rather than through setImage.
ImageView::ImageView(std::shared_ptr<Image> image)
    : ImageView(Rect {})
{
    if (image)
        setFrame({ 0, 0, image->size().width, image->size().height });
    m_image = std::move(image);
}

void ImageView::setImage(std::shared_ptr<Image> image)
{
    // This setter and the highlight and tint setters all go through setDrawn.
    setDrawn(m_image, std::move(image));
}

void ImageView::setHighlightedImage(std::shared_ptr<Image> image)
{
    setDrawn(m_highlightedImage, std::move(image));
}

void ImageView::setHighlighted(bool highlighted)
{
    setDrawn(m_highlighted, highlighted);
}

void ImageView::setTint(std::optional<Color> tint)
{
    setDrawn(m_tint, tint);
}

std::shared_ptr<Image> const& ImageView::currentImage() const
{
    // The highlighted image is used only when the flag is on and that image is set; otherwise the
    // plain image is used, which may be null.
    if (m_highlighted && m_highlightedImage)
        return m_highlightedImage;
    return m_image;
}

Size ImageView::sizeThatFits(Size) const
{
    // Reports the plain image's size even while a highlighted one shows, and zero when there is
    // none; the offered size is ignored.
    return m_image ? m_image->size() : Size {};
}

void ImageView::draw(Painter& painter, Rect const& rect)
{
    auto const& image = currentImage();
    if (!image)
        return;
    // Placement works from rect, the area handed to draw, not from bounds.
    Rect placed = placeContent(contentMode(), image->size(), rect);
    if (m_tint)
        painter.drawTintedImage(*image, placed, *m_tint, m_quality);
    else
        painter.drawImage(*image, placed, m_quality);
}

}
