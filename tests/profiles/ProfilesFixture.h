#pragma once

#include "Classes/profiles/ProfileEdit.h"
#include "Classes/profiles/ProfileViewerController.h"
#include "Classes/shell/QVBarButton.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/NavigationController.h"
#include "tests/shell/ScreenFixture.h"
#include "tests/core/HandsetThemes.h"

#include <memory>
#include <optional>
#include <string>

namespace profiles_testing {

using platform::Json;

// Answers to port 9 of the loopback are refused at once: pictures asked for
// there never arrive and never hold a test up.
constexpr char const* kAvatar = "http://127.0.0.1:9/avatars/7.png";

// Another user's record as the service answers it, with `extra` laid over.
inline Json userRecord(Json extra = Json::object())
{
    Json record { { "id", "7" }, { "username", "nightowl" }, { "icon", kAvatar }, { "location", "Lisbon" }, { "bio", "Night themes." },
        { "website", "http://127.0.0.1:9/nightowl" }, { "followers", "12" }, { "following", "3" }, { "created", "4" },
        { "comments", "2" }, { "ifollow", "2" }, { "fullname", "Night Owl" }, { "privateAccount", "2" } };
    for (auto const& [key, value] : extra.items())
        record[key] = value;
    return record;
}

// A signed-in handset (user 42, "kim") in the one-screen fixture, with a
// profile page pushed over a plain page that stands for Browse. The pages of
// other folders a profile opens (its comments, its web address, a theme) are
// the recording navigator's stand-ins.
class ProfilesFixture : public shell_testing::ScreenFixture {
protected:
    std::shared_ptr<ProfileViewerController> page;

    void SetUp() override
    {
        ScreenFixture::SetUp();
        show(std::make_shared<StandInViewController>("BrowseViewController", "Browse"));
    }
    void prepareHandset() override { signIn(); }
    static std::filesystem::path installThemeFolder(std::string const& id) { return core_testing::installThemeFolder(id); }

    void TearDown() override
    {
        page.reset();
        ScreenFixture::TearDown();
    }

    // Pushes a profile page made as the openers make it; no id at all is
    // the account sheet's "View Profile".
    void openProfile(std::optional<std::string> userID)
    {
        page = std::make_shared<ProfileViewerController>();
        if (userID)
            page->setUserID(*userID);
        navigator->stack()->pushViewController(page, false);
        platform::TouchDriver::wait(0.1);
    }
    // Answers the page's last profile request with `record`.
    void showProfile(Json const& record)
    {
        auto request = lastSent(page->isOwnProfile() ? "my.profile" : "user.profile");
        ASSERT_TRUE(request);
        answer(request, record.dump());
        page->infoTableView()->layoutIfNeeded();
    }
    void open(Json const& record, std::string const& userID = "7")
    {
        openProfile(userID);
        showProfile(record);
    }

    // The own page's Edit button, tapped: the editor it presents.
    std::shared_ptr<ProfileEdit> tapEdit()
    {
        EXPECT_TRUE(driver->tap(*page->barButton()));
        platform::TouchDriver::wait(1);
        auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(presented());
        auto editor = navigation ? std::dynamic_pointer_cast<ProfileEdit>(navigation->topViewController()) : nullptr;
        if (editor)
            editor->infoTableView()->layoutIfNeeded();
        return editor;
    }

    // With the photo chooser open: the first picture and Choose, tapped as a
    // person taps them.
    void chooseFirstPhoto()
    {
        auto grids = driver->viewsOfClass<platform::CollectionView>();
        ASSERT_FALSE(grids.empty()) << driver->describeScreen();
        auto attributes = grids.back()->layoutAttributesForItemAtIndexPath(platform::IndexPath::forItem(0, 0));
        ASSERT_TRUE(attributes);
        driver->tap(grids.back()->convertPoint({ attributes->frame.midX(), attributes->frame.midY() }, nullptr));
        platform::TouchDriver::wait(1);
        ASSERT_TRUE(driver->tapText("Choose")) << driver->describeScreen();
        platform::TouchDriver::wait(1);
    }

    platform::TableView& profileTable() { return *page->infoTableView(); }
    std::shared_ptr<ProfileViewerCell> profileCell(int row, int section = 0)
    {
        platform::IndexPath const path = platform::IndexPath::forRow(row, section);
        profileTable().scrollToRowAtIndexPath(path, platform::TableViewScrollPosition::None, false);
        return std::dynamic_pointer_cast<ProfileViewerCell>(profileTable().cellForRowAtIndexPath(path));
    }
    std::string barTitle()
    {
        auto button = page->barButton();
        return button ? button->title() : "(none)";
    }
};

}
