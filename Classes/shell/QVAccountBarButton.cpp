/*
 * Builds the avatar button from three layers, bottom to top: the network avatar, a black view that
 * darkens while the button is pressed, and a frame overlay. Each layer is placed on the same
 * 25-point square and none takes touches, so the button gets every tap. Avatar notifications from
 * the shared centre clear the picture or reload it under a new address.
 */
#include "QVAccountBarButton.h"

#include "Classes/core/DataSource.h"
#include "platform/graphics/ImageRegistry.h"

#include <any>

using namespace platform;

namespace {

Rect const kAvatarFrame { 3, 2, 25, 25 };
// Fetched at twice the shown frame's size, 50 by 50 for a 25 by 25 frame.
Size const kAvatarDisplaySize { 50, 50 };
// The black view's alpha while the button is pressed.
constexpr double kPressedDarkening = 0.4;

}

QVAccountBarButton::QVAccountBarButton(Rect const&)
    : Button(Rect { 0, 0, kSize, kSize })
{
    // The black view gives the pressed look, so the button's own image darkening is turned off.
    setAdjustsImageWhenHighlighted(false);
    auto& images = ImageRegistry::shared();
    setBackgroundImage(images.named("navBarAvatar.png"));
    setOpaque(false);

    m_imageView = std::make_shared<QVNetworkImageView>(kAvatarFrame);
    m_imageView->setBorderRadius(2);
    m_imageView->setInterpolationQuality(InterpolationQuality::Medium);
    m_imageView->setUserInteractionEnabled(false);
    m_imageView->setContentMode(ContentMode::ScaleAspectFill);
    addSubview(m_imageView);
    // With no signed-in icon the avatar stays empty until an update notification arrives.
    if (auto const& icon = DataSource::sharedDataSource().userIcon(); !icon.empty())
        m_imageView->setPathToNetworkImage(icon, kAvatarDisplaySize);

    m_selectedView = std::make_shared<View>(kAvatarFrame);
    m_selectedView->setBackgroundColor(Color::black());
    m_selectedView->setAlpha(0);
    m_selectedView->setCornerRadius(2);
    m_selectedView->setUserInteractionEnabled(false);
    addSubview(m_selectedView);

    m_overlayView = std::make_shared<ImageView>(images.named("navBarAvatarOverlay.png"));
    m_overlayView->setFrame(kAvatarFrame);
    m_overlayView->setUserInteractionEnabled(false);
    addSubview(m_overlayView);

    m_centre = NotificationCenter::sharedPointer();
    m_centre->addObserver(m_lifetime, kAvatarCleared, [this](Notification const& notification) { clearedAvatarImage(notification); });
    m_centre->addObserver(m_lifetime, kAvatarUpdated, [this](Notification const& notification) { updatedAvatarImage(notification); });
}

QVAccountBarButton::~QVAccountBarButton()
{
    // The held centre pointer keeps the centre alive here, so the observer can still be removed
    // when the button goes.
    m_centre->removeObserver(m_lifetime.weak());
}

void QVAccountBarButton::setHighlighted(bool highlighted)
{
    Button::setHighlighted(highlighted);
    m_selectedView->setAlpha(highlighted ? kPressedDarkening : 0);
}

void QVAccountBarButton::clearedAvatarImage(Notification const&)
{
    // A negative age keeps pictures loaded from now on out of both caches, per the view's max-age
    // setting.
    m_imageView->setMaxAge(-1);
    m_imageView->setImage(nullptr);
}

void QVAccountBarButton::updatedAvatarImage(Notification const& notification)
{
    auto const* address = std::any_cast<std::string>(&notification.object);
    // A notification whose object is not a string is ignored.
    if (!address)
        return;
    // Clears the picture only when the view last loaded this exact address. After an earlier
    // update the last path has a suffix, so it no longer matches.
    if (m_imageView->lastPathToNetworkImage() == *address)
        m_imageView->setImage(nullptr);
    m_imageView->setPathToNetworkImage(freshAddress(*address), kAvatarDisplaySize);
    // Set after the load has started, so it returns later loads to the answer's caching headers
    // after a clear.
    m_imageView->setMaxAge(0);
}

std::string QVAccountBarButton::freshAddress(std::string const& address)
{
    // The counter is shared by every button in the process, so no two calls ever return the same
    // suffix.
    static unsigned long long counter = 0;
    if (address.empty())
        return address;
    // For example, "a.png" becomes "a.png?1", and with the counter at 1 "a.png?s=50" becomes
    // "a.png?s=50&2".
    char const separator = address.find('?') == std::string::npos ? '?' : '&';
    return address + separator + std::to_string(++counter);
}
