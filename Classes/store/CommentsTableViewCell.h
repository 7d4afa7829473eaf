#pragma once

#include "Classes/shell/QVNetworkImageView.h"
#include "platform/foundation/Lifetime.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextView.h"

#include <memory>
#include <string>

class CommentsTableViewCellDelegate {
public:
    virtual ~CommentsTableViewCellDelegate() = default;
    virtual void viewProfile(platform::Button& sender) = 0;
};

// One comment of the comment list: the author's framed avatar (a button over
// it opens the author's profile), the name, when it was posted and the text;
// or, for a list without comments, only the invitation to write the first.
class CommentsTableViewCell : public platform::TableViewCell {
public:
    static constexpr char const* kNoCommentsText = "No comments yet. Be the first!";

    CommentsTableViewCell(platform::TableViewCellStyle style, std::string reuseIdentifier);

    std::shared_ptr<CommentsTableViewCellDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<CommentsTableViewCellDelegate> delegate) { m_delegate = std::move(delegate); }

    std::shared_ptr<QVNetworkImageView> const& icon() const { return m_icon; }
    std::shared_ptr<platform::ImageView> const& iconContainer() const { return m_iconContainer; }
    std::shared_ptr<platform::Button> const& viewProfileButton() const { return m_viewProfile; }
    std::shared_ptr<platform::Label> const& user() const { return m_user; }
    std::shared_ptr<platform::Label> const& date() const { return m_date; }
    std::shared_ptr<platform::TextView> const& post() const { return m_post; }
    std::shared_ptr<platform::Label> const& nocomments() const { return m_nocomments; }

    // The profile button's action.
    void viewProfile(platform::Button& sender);

private:
    std::shared_ptr<QVNetworkImageView> m_icon;
    std::shared_ptr<platform::ImageView> m_iconContainer;
    std::shared_ptr<platform::Button> m_viewProfile;
    std::shared_ptr<platform::Label> m_user;
    std::shared_ptr<platform::Label> m_date;
    std::shared_ptr<platform::TextView> m_post;
    std::shared_ptr<platform::Label> m_nocomments;
    std::weak_ptr<CommentsTableViewCellDelegate> m_delegate;
    // The button's action runs only while this lives, as long as the cell.
    platform::LifetimeToken m_lifetime;
};
