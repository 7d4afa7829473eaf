/*
 * Declares the picture view: a plain and a highlighted image, a highlight flag, an optional tint
 * and an interpolation quality, all read by draw through currentImage.
 */
#pragma once

#include "View.h"

#include <optional>

namespace platform {

// Shows a picture placed by the view's content mode.
class ImageView : public View {
public:
    ImageView();
    explicit ImageView(Rect const& frame);
    // Explicit, so a shared_ptr<Image> does not silently become a view.
    explicit ImageView(std::shared_ptr<Image> image);

    std::shared_ptr<Image> const& image() const { return m_image; }
    // The only virtual setter, so a subclass can react to a new picture.
    virtual void setImage(std::shared_ptr<Image> image);
    std::shared_ptr<Image> const& highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(std::shared_ptr<Image> image);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    // Laid over the picture's pixels while set.
    std::optional<Color> tint() const { return m_tint; }
    void setTint(std::optional<Color> tint);
    InterpolationQuality interpolationQuality() const { return m_quality; }
    // Writes the field directly, without going through setDrawn as the other setters do.
    void setInterpolationQuality(InterpolationQuality quality) { m_quality = quality; }

    // The picture shown now.
    std::shared_ptr<Image> const& currentImage() const;

    Size sizeThatFits(Size size) const override;
    void draw(Painter& painter, Rect const& rect) override;

private:
    // Only this image decides sizeThatFits.
    std::shared_ptr<Image> m_image;
    std::shared_ptr<Image> m_highlightedImage;
    bool m_highlighted { false };
    std::optional<Color> m_tint;
    InterpolationQuality m_quality { InterpolationQuality::Default };
};

}
