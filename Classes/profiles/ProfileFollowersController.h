#pragma once

#include "Classes/core/PagedList.h"
#include "Classes/core/Records.h"
#include "Classes/shell/QVSwipeableTableView.h"
#include "Classes/shell/QVSwipeableTableViewCell.h"
#include "Classes/shell/QVViewController.h"
#include "Classes/shell/lists/EmptyFooterList.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"

#include <cstddef>
#include <memory>
#include <string>

// A user's followers, or the users that user follows, page by page: each
// row an avatar and a user name that opens that user's profile. The rows
// never swipe open.
class ProfileFollowersController : public QVViewController,
                                   public QVSwipeableTableViewDelegate,
                                   public SwipableCellDelegate,
                                   public EmptyFooterList {
public:
    static constexpr char const* kFollowersType = "1";
    static constexpr char const* kFollowingType = "2";
    static constexpr double kEmptyRowInset = 80;
    static constexpr double kAvatarSide = 43;

    ProfileFollowersController();

    // Both before the view loads.
    void setUserID(std::string userID) { m_userID = std::move(userID); }
    std::string const& userID() const { return m_userID; }
    // "1" the user's followers; anything else the users the user follows.
    void setFollowType(std::string followType) { m_followType = std::move(followType); }
    std::string const& followType() const { return m_followType; }

    // What each type reads and asks for.
    static std::string titleFor(std::string const& followType);
    static std::string listFor(std::string const& followType);
    static std::string emptyTextFor(std::string const& followType);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void didGetFollowers(Page<User> const& page) override;
    // The list says so; a tap on it or on its "Show more..." row asks again.
    void didFailGettingFollowers() override;

    // Table.
    int numberOfRowsInSection(platform::TableView&, int section) override;
    double heightForRowAtIndexPath(platform::TableView&, platform::IndexPath const& indexPath) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, platform::IndexPath const& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView&, platform::IndexPath const& indexPath) override;
    void cellButtonPressedWithTag(int, platform::IndexPath const&) override { }

    // What the list holds: every row received so far, and whether another
    // page exists.
    std::size_t userCount() const;
    bool hasMore() const;
    PagedList<User> const& users() const { return m_users; }

    std::shared_ptr<QVSwipeableTableView> const& infoTableView() const { return m_infoTableView; }
    std::shared_ptr<platform::ActivityIndicatorView> const& isLoading() const { return m_isLoading; }
    std::shared_ptr<platform::Label> const& isLoading2() const { return m_isLoading2; }

private:
    // The loading look gives way to the list as it is held now.
    void showList();
    void askForPage(std::string const& page);
    bool isShowMoreRow(platform::IndexPath const& indexPath) const;
    std::shared_ptr<platform::TableViewCell> userCell(platform::TableView& table, platform::IndexPath const& indexPath);
    void loadNextPage(platform::IndexPath const& indexPath);

    std::string m_userID;
    std::string m_followType;
    PagedList<User> m_users;
    std::shared_ptr<QVSwipeableTableView> m_infoTableView;
    std::shared_ptr<platform::ActivityIndicatorView> m_isLoading;
    std::shared_ptr<platform::Label> m_isLoading2;
};
