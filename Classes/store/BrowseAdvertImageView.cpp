#include "BrowseAdvertImageView.h"

#include "platform/foundation/Settings.h"

using namespace platform;

PixelRect BrowseAdvertImageView::cropRectForScreenScale(double scale)
{
    if (scale == 2)
        return { 20, 0, 200, 170 };
    return { 10, 0, 100, 85 };
}

// A plain cut of the bitmap's pixels, nothing resampled; a bitmap smaller
// than the cut gives what lies inside it.
void BrowseAdvertImageView::networkImageViewDidLoadImage(std::shared_ptr<Image> const& image)
{
    QVNetworkImageView::networkImageViewDidLoadImage(image);
    if (!image)
        return;
    auto cut = image->withScale(1)->cropped(cropRectForScreenScale(Settings::shared().screenScale));
    if (cut)
        setImage(cut);
}
