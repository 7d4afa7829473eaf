#pragma once

#include "QVNetworkImageView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Lifetime.h"
#include "platform/ui/Button.h"

#include <memory>
#include <string>

// The account button: the signed-in user's avatar in a small framed button.
// Every account button on every screen follows the avatar notifications, so
// a new avatar shows everywhere at once.
class QVAccountBarButton : public platform::Button {
public:
    static constexpr double kSize = 31;
    static constexpr char const* kAvatarUpdated = "QVAccount_AvatarUpdated";
    static constexpr char const* kAvatarCleared = "QVAccount_AvatarCleared";

    // The frame is ignored: the button sizes itself.
    explicit QVAccountBarButton(platform::Rect const& frame);
    ~QVAccountBarButton() override;

    void setHighlighted(bool highlighted) override;

    void clearedAvatarImage(platform::Notification const& notification);
    // The notification's object is the new avatar address.
    void updatedAvatarImage(platform::Notification const& notification);

    std::shared_ptr<QVNetworkImageView> const& imageView() const { return m_imageView; }
    std::shared_ptr<platform::View> const& selectedView() const { return m_selectedView; }
    std::shared_ptr<platform::ImageView> const& overlayView() const { return m_overlayView; }

    // `address` with a suffix that no earlier call of this run gave, so that
    // a re-uploaded avatar is never answered from a cache under an old key.
    // An empty address stays empty.
    static std::string freshAddress(std::string const& address);

private:
    void loadAvatar(std::string const& address);

    std::shared_ptr<QVNetworkImageView> m_imageView;
    std::shared_ptr<platform::View> m_selectedView;
    std::shared_ptr<platform::ImageView> m_overlayView;
    // The notifications reach the button only while this lives, as long as
    // the button.
    platform::LifetimeToken m_lifetime;
    // The button lives in the root screens, which the application delegate
    // keeps until the process ends, past the shared centre itself.
    std::shared_ptr<platform::NotificationCenter> m_centre;
};
