#pragma once

#include "Classes/shell/QVViewController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TextView.h"

#include <memory>
#include <string>

class CommentsPostViewControllerDelegate {
public:
    virtual ~CommentsPostViewControllerDelegate() = default;
    // The text as it was sent and the new comment's id from the service.
    virtual void finishPostingComment(std::string const& /*text*/, std::string const& /*commentID*/) { }
};

// The modal editor of one comment on a theme, or on a user's profile wall
// when no theme is set. It refuses a blank comment, covers the window with
// "Posting..." while the service answers, hands a posted comment to its
// delegate and closes; a failed post leaves the text for another try.
class CommentsPostViewController : public QVViewController {
public:
    static constexpr char const* kPostingText = "Posting...";
    static constexpr char const* kBlankMessage = "Please enter a comment.";

    CommentsPostViewController();
    ~CommentsPostViewController() override;

    void setThemeID(std::string themeID) { m_themeID = std::move(themeID); }
    void setUserID(std::string userID) { m_userID = std::move(userID); }
    std::string const& themeID() const { return m_themeID; }
    std::string const& userID() const { return m_userID; }
    std::shared_ptr<CommentsPostViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<CommentsPostViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    void viewDidLoad() override;

    // The bar buttons' actions.
    void postComment();
    void cancelComment();
    // Cancel drops the comment, so Escape keeps an editor that holds one.
    bool leavingDropsChanges() const override { return m_textView && !m_textView->text().empty(); }

    // Answers.
    void didPostComment(std::string const& commentID) override;
    void didFailPostingComment() override;

    std::shared_ptr<platform::TextView> const& textView() const { return m_textView; }
    std::shared_ptr<platform::ProgressOverlay> const& progressOverlay() const { return m_progressOverlay; }

private:
    bool send(std::string const& text);
    void returnToEditing();
    void close();
    // The text fills the room the keyboard leaves: above it while it is up,
    // down to the screen's bottom while it is down ("Posting..." shows).
    void fitTextAboveKeyboard(platform::Rect const& keyboardFrame);

    std::string m_themeID;
    std::string m_userID;
    std::weak_ptr<CommentsPostViewControllerDelegate> m_delegate;
    std::shared_ptr<platform::TextView> m_textView;
    std::shared_ptr<platform::ProgressOverlay> m_progressOverlay;
};
