/*
 * Adds a centred white spinner to the network image view and drives it from the base class's
 * loading callbacks. Each callback runs the base version first; a start spins the spinner, and a
 * load, failure or cancel stops it.
 */
#include "QVNetworkImageView.h"

using namespace platform;

namespace {

constexpr double kSpinnerSide = 20;

}

QVNetworkImageView::QVNetworkImageView()
    : QVNetworkImageView(Rect {})
{
}

QVNetworkImageView::QVNetworkImageView(Rect const& frame)
    : LMNetworkImageView(frame)
    , m_activityIndicator(std::make_shared<ActivityIndicatorView>(ActivityIndicatorView::Style::White))
{
    m_activityIndicator->setHidesWhenStopped(true);
    // It stays hidden until the first load starts it.
    m_activityIndicator->setHidden(true);
    centreActivityIndicator();
    addSubview(m_activityIndicator);
}

void QVNetworkImageView::setFrame(Rect const& frame)
{
    LMNetworkImageView::setFrame(frame);
    // The base constructor sets the frame before the spinner exists.
    if (m_activityIndicator)
        centreActivityIndicator();
}

void QVNetworkImageView::centreActivityIndicator()
{
    Rect const area = bounds();
    // Centres a 20-point square, so bounds of 64 by 43 put it at (22, 11.5).
    m_activityIndicator->setFrame({ (area.width() - kSpinnerSide) / 2, (area.height() - kSpinnerSide) / 2, kSpinnerSide, kSpinnerSide });
}

void QVNetworkImageView::networkImageViewDidStartLoading()
{
    LMNetworkImageView::networkImageViewDidStartLoading();
    m_activityIndicator->startAnimating();
}

void QVNetworkImageView::networkImageViewDidLoadImage(std::shared_ptr<Image> const& image)
{
    LMNetworkImageView::networkImageViewDidLoadImage(image);
    m_activityIndicator->stopAnimating();
}

void QVNetworkImageView::networkImageViewDidFailToLoad(HttpError const& error)
{
    LMNetworkImageView::networkImageViewDidFailToLoad(error);
    m_activityIndicator->stopAnimating();
}

void QVNetworkImageView::networkImageViewDidCancelLoading()
{
    LMNetworkImageView::networkImageViewDidCancelLoading();
    m_activityIndicator->stopAnimating();
}
