#pragma once

#include "Classes/shell/QVNetworkImageView.h"

// The picture of one advert in the Featured list's banner row: the advert's
// image, cut to the part that fits the banner's frame.
class BrowseAdvertImageView : public QVNetworkImageView {
public:
    using QVNetworkImageView::QVNetworkImageView;

    // The part of a loaded bitmap the banner shows, in its pixels.
    static platform::PixelRect cropRectForScreenScale(double scale);

    // Public so that a loaded picture can be handed in directly.
    void networkImageViewDidLoadImage(std::shared_ptr<platform::Image> const& image) override;
};
