/*
 * Lays a hidden button over the image view, always sized to the view's bounds. When darkened it
 * shows the picture in its highlighted state.
 */
#include "QVDarkeningNetworkImageView.h"

using namespace platform;

QVDarkeningNetworkImageView::QVDarkeningNetworkImageView()
    : QVDarkeningNetworkImageView(Rect {})
{
}

QVDarkeningNetworkImageView::QVDarkeningNetworkImageView(Rect const& frame)
    : QVNetworkImageView(frame)
    , m_button(std::make_shared<Button>())
{
    m_button->setHidden(true);
    // The bounds come from the frame the base constructor has already set.
    m_button->setFrame(bounds());
    m_button->setUserInteractionEnabled(false);
    addSubview(m_button);
}

void QVDarkeningNetworkImageView::setFrame(Rect const& frame)
{
    QVNetworkImageView::setFrame(frame);
    // The base constructors set the frame before the button exists.
    if (m_button)
        m_button->setFrame(bounds());
}

void QVDarkeningNetworkImageView::setDarkened(bool darkened)
{
    if (!darkened) {
        m_button->setHidden(true);
        return;
    }
    // Takes the picture shown at this moment, which may still be the initial one, as the button's
    // normal background.
    m_button->setBackgroundImage(currentImage(), Normal);
    m_button->setHidden(false);
    // Highlighted, the button draws its pressed look over that picture, which makes the darkening.
    m_button->setHighlighted(true);
}
