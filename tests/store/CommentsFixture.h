#pragma once

#include "tests/store/StoreScreenFixture.h"

#include "tests/support/StandInViewController.h"
#include "Classes/store/CommentsPostViewController.h"
#include "Classes/store/CommentsViewController.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"

#include <memory>
#include <string>

namespace store_testing {

using platform::Json;

// `count` comment records by users u1, u2, ...
inline Json comments(int count)
{
    Json list = Json::array();
    for (int index = 1; index <= count; ++index) {
        std::string const number = std::to_string(index);
        list.push_back({ { "id", "c" + number }, { "user", "u" + number }, { "username", "user" + number }, { "user_icon", "" },
            { "posted", number + " hours ago" }, { "post", "Comment " + number }, { "likes", "0" }, { "replies", "0" } });
    }
    return list;
}

inline std::string commentsAnswer(Json const& list, std::string const& more = "0")
{
    return Json { { "result", { { "list", list }, { "page", "1" }, { "more", more } } } }.dump();
}

// A signed-in handset with a comment list pushed over a plain Browse.
class CommentsFixture : public StoreScreenFixture {
protected:
    std::shared_ptr<CommentsViewController> list;

    // The own avatar on loopback, where nothing listens: it fails at once
    // instead of waiting on a name look-up.
    static constexpr char const* kOwnAvatar = "http://127.0.0.1:9/kim.png";

    void SetUp() override
    {
        setUpScreen(480);
        signIn();
        source().setUserIcon(kOwnAvatar);
        navigator->makePage = storePage;
        show(std::make_shared<StandInViewController>("BrowseViewController", "Browse"));
    }

    void TearDown() override
    {
        list.reset();
        // Avatars load through the shared client; none may answer the next test.
        StoreScreenFixture::TearDown();
    }

    void openPage(std::shared_ptr<platform::ViewController> const& page)
    {
        list = std::dynamic_pointer_cast<CommentsViewController>(page);
        ASSERT_TRUE(list);
        navigator->stack()->pushViewController(page, false);
        platform::TouchDriver::wait(0.1);
    }
    void openTheme(std::string const& themeID = "101") { openPage(storePage("comments " + themeID)); }
    // The theme's first page answered with `count` comments.
    void showComments(int count, std::string const& more = "0")
    {
        answer(lastSent("user.theme.comments"), commentsAnswer(comments(count), more));
        platform::TouchDriver::wait(0.1);
    }

    platform::TableView& table() { return *list->infoTableView(); }
    int rows() { return table().numberOfRowsInSection(0); }
    double height(int row) { return table().rectForRowAtIndexPath(platform::IndexPath::forRow(row, 0)).height(); }
    std::shared_ptr<CommentsTableViewCell> commentRow(int row)
    {
        table().scrollToRowAtIndexPath(platform::IndexPath::forRow(row, 0), platform::TableViewScrollPosition::None, false);
        return std::dynamic_pointer_cast<CommentsTableViewCell>(table().cellForRowAtIndexPath(platform::IndexPath::forRow(row, 0)));
    }
    // The middle of a row's avatar, in window coordinates.
    platform::Point avatarOfRow(int row)
    {
        auto cell = commentRow(row);
        auto const& button = *cell->viewProfileButton();
        return button.convertPoint({ 19, 19 }, nullptr);
    }

    // Taps "New comment..." and waits for the editor to come up.
    std::shared_ptr<CommentsPostViewController> openEditor()
    {
        auto field = table().cellForRowAtIndexPath(platform::IndexPath::forRow(0, 0));
        driver->tap(*field);
        platform::TouchDriver::wait(0.6);
        return editor();
    }
    std::shared_ptr<CommentsPostViewController> editor()
    {
        auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(presented());
        return navigation ? std::dynamic_pointer_cast<CommentsPostViewController>(navigation->topViewController()) : nullptr;
    }
    void post()
    {
        driver->tapText("Post");
        platform::TouchDriver::wait(0.1);
    }
};

}
