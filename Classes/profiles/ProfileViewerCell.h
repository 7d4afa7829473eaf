#pragma once

#include "ProfileFollowersButton.h"

#include "platform/foundation/Lifetime.h"
#include "Classes/shell/QVNetworkImageView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextView.h"

#include <memory>
#include <string>

// Who hears the header row's two count buttons.
class ProfileViewerCellDelegate {
public:
    virtual ~ProfileViewerCellDelegate() = default;
    // `button` is the followers (tag 1) or the following count.
    virtual void viewFollowers(platform::Button& button) = 0;
};

// The one cell of the profile page: the header (avatar, name, location and
// the two counts), the bio, the Themes and Comments rows and the web site
// all use it. Every element is made here once; the page hides them all and
// shows and places what its row needs each time the cell is used.
class ProfileViewerCell : public platform::TableViewCell {
public:
    ProfileViewerCell(platform::TableViewCellStyle style, std::string reuseIdentifier, std::weak_ptr<ProfileViewerCellDelegate> delegate);

    // The dark grey of the rows, behind every label.
    static platform::Color cellBackgroundColor();

    std::weak_ptr<ProfileViewerCellDelegate> const& delegate() const { return m_delegate; }

    // Hides every element, clears the icon and puts back the frames the page
    // moves.
    void resetElements();

    std::shared_ptr<platform::Label> const& titleLabel() const { return m_titleLabel; }
    std::shared_ptr<platform::Label> const& detailTitleLabel() const { return m_detailTitleLabel; }
    std::shared_ptr<platform::TextView> const& descriptionLabel() const { return m_descriptionLabel; }
    std::shared_ptr<platform::ImageView> const& icon() const { return m_icon; }
    std::shared_ptr<platform::ImageView> const& accessory() const { return m_accessory; }
    std::shared_ptr<QVNetworkImageView> const& thumbnail() const { return m_thumbnail; }
    std::shared_ptr<platform::ImageView> const& thumbContainer() const { return m_thumbContainer; }
    std::shared_ptr<platform::Label> const& userTitle() const { return m_userTitle; }
    std::shared_ptr<platform::Label> const& userLocation() const { return m_userLocation; }
    std::shared_ptr<platform::Button> const& badge() const { return m_badge; }
    std::shared_ptr<ProfileFollowersButton> const& followersButton() const { return m_followersButton; }
    std::shared_ptr<ProfileFollowersButton> const& followingButton() const { return m_followingButton; }

private:
    void buildElements();
    std::shared_ptr<ProfileFollowersButton> makeCountButton(platform::Rect const& frame, int tag);

    std::weak_ptr<ProfileViewerCellDelegate> m_delegate;

    std::shared_ptr<platform::Label> m_titleLabel;
    std::shared_ptr<platform::Label> m_detailTitleLabel;
    std::shared_ptr<platform::TextView> m_descriptionLabel;
    std::shared_ptr<platform::ImageView> m_icon;
    std::shared_ptr<platform::ImageView> m_accessory;
    std::shared_ptr<QVNetworkImageView> m_thumbnail;
    std::shared_ptr<platform::ImageView> m_thumbContainer;
    std::shared_ptr<platform::Label> m_userTitle;
    std::shared_ptr<platform::Label> m_userLocation;
    std::shared_ptr<platform::Button> m_badge;
    std::shared_ptr<ProfileFollowersButton> m_followersButton;
    std::shared_ptr<ProfileFollowersButton> m_followingButton;
    // The controls' actions run only while this lives, as long as the cell.
    platform::LifetimeToken m_lifetime;
};
