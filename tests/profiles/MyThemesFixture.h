#pragma once

#include "Classes/core/TransferQueue.h"
#include "Classes/profiles/MyThemesViewController.h"
#include "Classes/shell/NoResultsCell.h"
#include "tests/support/StandInViewController.h"
#include "Classes/shell/SwipableCell.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/SystemSounds.h"
#include "tests/shell/ScreenFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace profiles_testing {

using platform::Json;

// `count` account theme records with ids from `first` on, made by "ana".
inline Json accountThemes(int first, int count)
{
    Json list = Json::array();
    for (int id = first; id < first + count; ++id) {
        list.push_back({ { "id", std::to_string(id) }, { "name", "Theme " + std::to_string(id) }, { "thumb", "" },
            { "created", "1362096000" }, { "creator", { { "id", "9" }, { "username", "ana" } } }, { "ilike", "1" } });
    }
    return list;
}

inline Json accountList(std::string const& page, Json themes, std::string const& more = "0")
{
    return { { "page", page }, { "more", more }, { "themes", std::move(themes) } };
}

// A signed-in handset of 320 x 480 points with My Themes open and its first
// request waiting; requests are recorded. As in the app, My Themes is the
// first tab's screen, made behind the tab in front (a plain page standing for
// Browse), and the sign-in form shows over it.
class MyThemesFixture : public shell_testing::ScreenFixture {
protected:
    std::shared_ptr<MyThemesViewController> screen;

    void SetUp() override
    {
        setUpScreen(480);
        openMyThemes();
    }

    void setUpScreen(int height)
    {
        ScreenFixture::setUpScreen(height);
        show(std::make_shared<StandInViewController>("BrowseViewController", "Browse"));
    }

    std::shared_ptr<platform::ViewController> makeFirstTabScreen() override
    {
        screen = std::make_shared<MyThemesViewController>();
        return screen;
    }

    void prepareHandset() override
    {
        signInWithoutAvatar();
    }

    void TearDown() override
    {
        screen.reset();
        ScreenFixture::TearDown();
    }

    void openMyThemes()
    {
        showMyThemesTab();
        ASSERT_EQ(navigator->firstTab()->viewControllers().front(), screen);
    }
    // The tab in front: My Themes', or the other one.
    void showMyThemesTab()
    {
        navigator->tabs()->setSelectedIndex(0);
        platform::TouchDriver::wait(0.5);
    }
    void showOtherTab()
    {
        navigator->tabs()->setSelectedIndex(1);
        platform::TouchDriver::wait(0.5);
    }
    // My Themes' stack.
    std::shared_ptr<platform::NavigationController> const& stack() const { return navigator->firstTab(); }

    // Answers the last `my.themes` request with these lists (null leaves
    // one out).
    void answerMyThemes(Json created, Json liked)
    {
        Json body = Json::object();
        if (!created.is_null())
            body["created"] = std::move(created);
        if (!liked.is_null())
            body["liked"] = std::move(liked);
        auto request = lastSent("my.themes");
        ASSERT_TRUE(request);
        answer(request, body.dump());
    }

    // A theme folder as the queue leaves it, with our metadata naming `id`.
    static std::filesystem::path installOnHandset(std::string const& folderName, std::string const& id, std::string const& name)
    {
        auto const folder = platform::handsetPath(DataSource::kThemesFolder) / folderName;
        EXPECT_TRUE(platform::files::createFolder(folder));
        writeMetadata(folder, id, name);
        return folder;
    }
    static void writeMetadata(std::filesystem::path const& folder, std::string const& id, std::string const& name)
    {
        platform::PlistDictionary meta;
        meta.set("ID", id);
        meta.set("Name", name);
        meta.set("Created", "1362096000");
        meta.set("Creator", "ana");
        platform::PlistDictionary root;
        root.set("GeneratorMeta", platform::PlistValue(std::move(meta)));
        EXPECT_TRUE(platform::writePropertyList(folder / DataSource::kMetadataFileName, platform::PlistValue(root), platform::PlistFormat::Binary));
    }

    // The check of the themes folder the screen started, landed.
    static void waitForInstalledCheck()
    {
        EXPECT_TRUE(platform::RunLoop::main().runUntil([] { return !DataSource::sharedDataSource().isCheckingInstalledThemes(); }, 30));
    }

    void chooseSegment(int index)
    {
        EXPECT_TRUE(driver->tap(*screen->segmentedControl()->buttons()[std::size_t(index)]));
        platform::TouchDriver::wait(0.1);
    }

    QVSwipeableTableView& table() { return *screen->infoTableView(); }
    int rows() { return table().numberOfRowsInSection(0); }
    // The row at `index`, scrolled into view when it lies below.
    std::shared_ptr<SwipableCell> row(int index)
    {
        auto rect = table().rectForRowAtIndexPath(platform::IndexPath::forRow(index, 0));
        if (rect.maxY() > table().contentOffset().y + table().bounds().height())
            table().setContentOffset({ 0, rect.maxY() - table().bounds().height() }, false);
        return std::dynamic_pointer_cast<SwipableCell>(table().cellForRowAtIndexPath(platform::IndexPath::forRow(index, 0)));
    }
    std::string emptyRowText()
    {
        auto cell = std::dynamic_pointer_cast<NoResultsCell>(table().cellForRowAtIndexPath(platform::IndexPath::forRow(0, 0)));
        return cell ? cell->noResultsLabel()->text() : "(no empty row)";
    }
    // The theme names the shown list's rows read, top down.
    std::vector<std::string> rowNames()
    {
        std::vector<std::string> names;
        for (int index = 0; index < rows(); ++index) {
            if (auto cell = row(index))
                names.push_back(cell->themeNameLabel()->text());
        }
        return names;
    }
    platform::Point pointOnRow(int index)
    {
        auto rect = table().rectForRowAtIndexPath(platform::IndexPath::forRow(index, 0));
        return table().convertPoint({ 160, rect.y() + 30 }, nullptr);
    }
    // Swipes a row open and taps its back button `tag`, as a finger does.
    void pressRowButton(int index, int tag)
    {
        auto start = pointOnRow(index);
        driver->touchDown(start);
        driver->touchMove({ start.x - 60, start.y });
        driver->touchUp({ start.x - 60, start.y });
        platform::TouchDriver::wait(QVSwipeableTableViewCell::kRevealDuration + 0.05);
        auto cell = row(index);
        ASSERT_TRUE(cell);
        std::shared_ptr<platform::Button> buttons[] = { cell->button1(), cell->button2(), cell->button3(), cell->button4(), cell->button5() };
        ASSERT_TRUE(driver->tap(*buttons[tag - 1])) << driver->describeScreen();
        platform::TouchDriver::wait(0.05);
    }
};

}
