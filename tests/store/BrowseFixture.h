#pragma once

#include "Classes/app/QuorvalentAppDelegate.h"
#include "Classes/core/TransferQueue.h"
#include "Classes/app/StdTabBarController.h"
#include "Classes/shell/SwipableCell.h"
#include "Classes/store/BrowseViewController.h"
#include "platform/graphics/FixedTextMeasurer.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/SystemSounds.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "tests/app/TabsFixture.h"

#include <filesystem>
#include <memory>
#include <string>

namespace store_testing {

using platform::Json;

// `count` theme records with ids from `first` on.
inline Json themes(int first, int count, std::string const& ilike = "2")
{
    Json list = Json::array();
    for (int id = first; id < first + count; ++id) {
        list.push_back({ { "id", std::to_string(id) }, { "name", "Theme " + std::to_string(id) }, { "thumb", "" },
            { "created", "1700000000" }, { "creator", { { "id", "9" }, { "username", "maker" } } }, { "ilike", ilike } });
    }
    return list;
}

inline std::string pageAnswer(std::string const& page, Json const& list, std::string const& more, Json adverts = nullptr)
{
    Json answer { { "result", { { "themes", list }, { "page", page }, { "more", more } } } };
    if (!adverts.is_null())
        answer["adverts"] = adverts;
    return answer.dump();
}

// A signed-in handset of 320 x 480 points showing the root tab bar
// controller, whose Browse tab holds Home; requests are recorded.
class BrowseFixture : public app_testing::TabsFixture {
protected:
    std::shared_ptr<BrowseViewController> home;

    void SetUp() override
    {
        setUpScreen(480);
        home = std::dynamic_pointer_cast<BrowseViewController>(tabs->tab2()->viewControllers().front());
    }

    void prepareHandset() override
    {
        signIn();
    }

    std::shared_ptr<StdTabBarController> makeTabs() override { return std::make_shared<StdTabBarController>(); }

    void TearDown() override
    {
        home.reset();
        TabsFixture::TearDown();
    }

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

    // Theme `id` installed as the queue leaves a theme, "Theme <id>.theme"
    // with our metadata, and known to DataSource; answers its folder.
    std::filesystem::path installThemeFolder(std::string const& id)
    {
        auto const folder = platform::handsetPath(DataSource::kThemesFolder) / ("Theme " + id + ".theme");
        EXPECT_TRUE(platform::files::createFolder(folder));
        platform::PlistDictionary meta;
        meta.set("ID", id);
        meta.set("Name", "Theme " + id);
        platform::PlistDictionary root;
        root.set("GeneratorMeta", platform::PlistValue(std::move(meta)));
        EXPECT_TRUE(platform::writePropertyList(folder / DataSource::kMetadataFileName, platform::PlistValue(root), platform::PlistFormat::Binary));
        source().getInstalledThemes();
        EXPECT_TRUE(source().recognizedInstalledThemes().contains(id));
        TransferQueue::shared().setShouldUpdateInstalled(false);
        return folder;
    }
};

}
