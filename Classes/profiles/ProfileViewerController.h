#pragma once

#include "ProfileEditDelegate.h"
#include "ProfileViewerCell.h"

#include "Classes/shell/PageRequest.h"
#include "Classes/shell/QVViewController.h"
#include "Classes/core/Records.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <string>

class QVBarButton;

// One user's page: avatar, name, location and the follower and following
// counts, the bio, "Themes" and "Comments" rows with their counts, and the
// web site. One's own page (opened without an id, or with one's own) carries
// "Edit"; another user's carries "Follow" or "Unfollow".
class ProfileViewerController : public QVViewController,
                                public ProfileViewerCellDelegate,
                                public ProfileEditDelegate,
                                public platform::TableViewDataSource,
                                public platform::TableViewDelegate {
public:
    enum class RowKind { Header,
        Separator,
        Bio,
        Themes,
        Comments,
        Website };

    static constexpr int kUnfollowSheetTag = 13;
    static constexpr double kMinimumBioHeight = 44;
    static constexpr double kBioWidth = 284;
    static constexpr double kFollowWidth = 68;
    static constexpr double kUnfollowWidth = 76;
    static constexpr double kEditWidth = 65;

    ProfileViewerController();

    // Before the view loads; an empty id (or none) is one's own profile,
    // which the view loading replaces by the signed-in user's id.
    void setUserID(std::string userID) { m_userID = std::move(userID); }
    std::string const& userID() const { return m_userID; }
    // The user record of the last answer. The editor is handed this very
    // record, not a copy.
    User const& userData() const { return *m_userData; }
    std::shared_ptr<User> const& sharedUserData() const { return m_userData; }
    bool infoLoaded() const { return m_infoLoaded; }
    double descriptionHeight() const { return m_descriptionHeight; }
    bool isOwnProfile() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The user's actions.
    void followUser();
    void editProfile();
    void viewFollowers(platform::Button& button) override;
    void actionSheetDidDismiss(platform::ActionSheet& sheet, int index) override;

    // Answers.
    void didGetProfileInfo(User const& user) override;
    // The page says so and a tap asks again; so does a new sign-in.
    void didFailGettingProfileInfo() override;
    void didFinishSettingFollow() override;
    void didFailSettingFollow() override;
    void profileChanged() override;

    // Table.
    int numberOfSectionsInTableView(platform::TableView&) override { return 2; }
    int numberOfRowsInSection(platform::TableView&, int section) override;
    double heightForRowAtIndexPath(platform::TableView&, platform::IndexPath const& indexPath) override;
    double heightForHeaderInSection(platform::TableView&, int section) override { return section == 0 ? 10 : 5; }
    double heightForFooterInSection(platform::TableView&, int section) override { return section == 0 ? 0 : 10; }
    std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView&, int) override;
    std::shared_ptr<platform::View> viewForFooterInSection(platform::TableView&, int) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, platform::IndexPath const& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView&, platform::IndexPath const& indexPath) override;

    static RowKind rowKind(platform::IndexPath const& indexPath);

    // The bio's fitted height in a text view 284 points wide (0 for no bio),
    // and the row that holds it: five more, but at least 44.
    static int heightOfCellWithTitle(std::string const& bio);
    static double bioRowHeight(std::string const& bio);
    // What the web-site row reads: the address's host and path.
    static std::string websiteText(std::string const& website);
    // Whether a tap on the web-site row opens it: http and https only, an
    // address without a scheme being taken as http.
    static bool opensWebsite(std::string const& website);

    // Shows "Follow" or "Unfollow" and keeps which in the user shown.
    void setFollowButton(bool followed, bool enabled);
    std::shared_ptr<QVBarButton> barButton();

    std::shared_ptr<platform::TableView> const& infoTableView() const { return m_infoTableView; }
    std::shared_ptr<platform::ActivityIndicatorView> isLoading() const { return m_request ? m_request->look().spinner : nullptr; }
    std::shared_ptr<platform::Label> isLoading2() const { return m_request ? m_request->look().label : nullptr; }

protected:
    // The profile editor, presented in a navigation stack of its own.
    virtual std::shared_ptr<platform::ViewController> makeProfileEditor();

private:
    bool askForProfile();
    void setRightButton(std::string const& title, double width, void (ProfileViewerController::*action)(), bool enabled);
    double rowHeight(platform::IndexPath const& indexPath) const;
    bool hasWebsite() const;
    std::shared_ptr<platform::TableViewCell> profileCell(platform::TableView& table, platform::IndexPath const& indexPath);
    void showRowPosition(ProfileViewerCell& cell, platform::IndexPath const& indexPath);
    void showHeader(ProfileViewerCell& cell);
    void showBio(ProfileViewerCell& cell, double height);
    void showCountRow(ProfileViewerCell& cell, char const* title, std::string const& count);
    void showWebsite(ProfileViewerCell& cell);

    std::string m_userID;
    std::shared_ptr<User> m_userData { std::make_shared<User>() };
    bool m_infoLoaded { false };
    double m_descriptionHeight { kMinimumBioHeight };
    std::shared_ptr<platform::TableView> m_infoTableView;
    std::unique_ptr<PageRequest> m_request;
    std::weak_ptr<platform::ViewController> m_editor;
};
