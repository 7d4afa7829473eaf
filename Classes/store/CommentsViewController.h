#pragma once

#include "CommentsPostViewController.h"
#include "CommentsTableViewCell.h"

#include "Classes/core/Records.h"
#include "Classes/shell/PageRequest.h"
#include "Classes/shell/QVViewController.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

#include <memory>
#include <string>

// The comments on one theme, or on one user's profile wall when no theme is
// set: the first page of them as the service lists them, under a "New
// comment..." row that opens the editor. A comment the user has just posted
// goes to the top at once, without asking the service again. Every comment
// is two rows: a thin separator, then the comment.
class CommentsViewController : public QVViewController,
                               public platform::TableViewDataSource,
                               public platform::TableViewDelegate,
                               public platform::TextFieldDelegate,
                               public CommentsPostViewControllerDelegate,
                               public CommentsTableViewCellDelegate {
public:
    static constexpr char const* kFirstPage = "1";
    static constexpr char const* kPageSize = "50";
    static constexpr char const* kNewCommentPlaceholder = "New comment...";
    static constexpr char const* kJustNow = "just now";
    static constexpr double kNewCommentRowHeight = 50;
    static constexpr double kSeparatorRowHeight = 2;
    static constexpr double kEmptyRowHeight = 50;
    static constexpr double kCommentChromeHeight = 38;
    static constexpr double kLastRowExtra = 6;
    // The post's text view: its frame in the row, and the width its text is
    // measured at, which is the width it is drawn at.
    static constexpr double kPostLeft = 57;
    static constexpr double kPostTop = 20;
    static constexpr double kPostViewWidth = 248;
    // The post's table update waits for the editor to be on its way out.
    static constexpr double kInsertDelay = 0.2;

    CommentsViewController();

    // Set one before the view loads; a theme wins over a user.
    void setThemeID(std::string themeID) { m_themeID = std::move(themeID); }
    void setUserID(std::string userID) { m_userID = std::move(userID); }
    std::string const& themeID() const { return m_themeID; }
    std::string const& userID() const { return m_userID; }

    void viewDidLoad() override;

    // Table.
    int numberOfRowsInSection(platform::TableView&, int section) override;
    double heightForRowAtIndexPath(platform::TableView&, platform::IndexPath const& indexPath) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, platform::IndexPath const& indexPath) override;
    // The "New comment..." field opens the editor instead of a keyboard.
    bool textFieldShouldBeginEditing(platform::TextField&) override;
    void viewProfile(platform::Button& sender) override;

    // Answers.
    void didGetThemeComments(Page<Comment> const& page) override;
    void didGetProfileComments(Page<Comment> const& page) override;
    // The list says so and a tap asks again; so does a new sign-in.
    void didFailGettingComments() override;
    void finishPostingComment(std::string const& text, std::string const& commentID) override;

    std::shared_ptr<platform::TableView> const& infoTableView() const { return m_infoTableView; }
    std::shared_ptr<platform::ActivityIndicatorView> isLoading() const { return m_request ? m_request->look().spinner : nullptr; }
    std::shared_ptr<platform::Label> isLoading2() const { return m_request ? m_request->look().label : nullptr; }
    std::vector<Comment> const& comments() const { return m_comments; }
    bool infoLoaded() const { return m_infoLoaded; }

private:
    bool askForComments();
    void finishPostingComment2();
    int rowCount() const;
    bool isLastRow(int row) const;
    Comment const* record(int row) const;
    std::shared_ptr<platform::TableViewCell> newCommentCell(platform::TableView& table);
    std::shared_ptr<platform::TableViewCell> commentCell(platform::TableView& table, int row);
    void showComment(CommentsTableViewCell& cell, Comment const& comment);
    void showNoComments(CommentsTableViewCell& cell);
    // The row of the cell holding a view, as the table holds it now.
    std::optional<int> rowOfView(platform::View& view);

    std::string m_themeID;
    std::string m_userID;
    std::vector<Comment> m_comments;
    bool m_infoLoaded { false };
    std::shared_ptr<platform::TableView> m_infoTableView;
    std::unique_ptr<PageRequest> m_request;
};
