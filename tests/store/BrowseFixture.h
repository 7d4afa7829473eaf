#pragma once

#include "Classes/core/TransferQueue.h"
#include "Classes/shell/SwipableCell.h"
#include "Classes/store/BrowseViewController.h"
#include "platform/graphics/FixedTextMeasurer.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/SystemSounds.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "tests/core/HandsetThemes.h"
#include "tests/shell/lists/ThemeListAnswers.h"
#include "tests/store/StoreScreenFixture.h"

#include <filesystem>
#include <memory>
#include <string>

namespace store_testing {

using platform::Json;

// The lists' answers are the shell's; the store's tests answer with them.
using shell_testing::pageAnswer;
using shell_testing::themes;

// A signed-in handset of 320 x 480 points showing Home as the first screen
// of the stack, as the Browse tab shows it; the store's pages it opens are
// real, and requests are recorded.
class BrowseFixture : public StoreScreenFixture {
protected:
    std::shared_ptr<BrowseViewController> home;

    void SetUp() override
    {
        setUpScreen(480);
        navigator->makePage = storePage;
        home = std::make_shared<BrowseViewController>();
        show(home);
    }

    // Signed in before Home loads, as at a launch with a stored session.
    void prepareHandset() override { signIn(); }

    void TearDown() override
    {
        home.reset();
        StoreScreenFixture::TearDown();
    }

    // The stack Home is the first screen of.
    std::shared_ptr<platform::NavigationController> const& navigation() const { return navigator->stack(); }
    static std::filesystem::path installThemeFolder(std::string const& id) { return core_testing::installThemeFolder(id); }

    // Featured's first page of `count` themes from id 1.
    void showFeatured(int count, std::string const& more = "0", Json adverts = nullptr)
    {
        answer(lastSent("charts.featured"), pageAnswer("1", themes(1, count), more, adverts));
    }

    QVSwipeableTableView& table() { return *home->infoTableView(); }
    int listRows() { return table().numberOfRowsInSection(1); }
    std::shared_ptr<SwipableCell> row(int index)
    {
        return std::dynamic_pointer_cast<SwipableCell>(table().cellForRowAtIndexPath(platform::IndexPath::forRow(index, 1)));
    }
    // A point on a list row, in window coordinates.
    platform::Point pointOnRow(int index)
    {
        auto rect = table().rectForRowAtIndexPath(platform::IndexPath::forRow(index, 1));
        return table().convertPoint({ 160, rect.y() + rect.height() / 2 }, nullptr);
    }
    // Swipes a row open, as a finger does.
    void swipeOpen(int index)
    {
        auto start = pointOnRow(index);
        driver->touchDown(start);
        driver->touchMove({ start.x - 60, start.y });
        driver->touchUp({ start.x - 60, start.y });
        platform::TouchDriver::wait(QVSwipeableTableViewCell::kRevealDuration + 0.05);
    }
    void scrollListTo(double y) { table().setContentOffset({ 0, y }, false); }
};

}
