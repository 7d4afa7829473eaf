// Featured and a theme's page in the desktop window, on SDL's dummy video
// driver, met with the mouse: the wheel turned far past the end of the list,
// a click while it springs back, and addresses the desktop cannot open.

#include "tests/store/BrowseFixture.h"

#include "Classes/shell/QVShareController.h"
#include "Classes/store/ThemeViewerCell.h"
#include "Classes/store/ThemeViewerController.h"
#include "app/WindowHost.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/ProcessLauncher.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/URLOpener.h"
#include "tests/support/WindowEvents.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace platform;
using testing_support::DesktopWindow;

namespace {

class FeaturedInAWindow : public store_testing::BrowseFixture {
protected:
    std::unique_ptr<DesktopWindow> desktop;

    void SetUp() override
    {
        BrowseFixture::SetUp();
        showFeatured(20, "1");
        desktop = std::make_unique<DesktopWindow>(window);
        ASSERT_TRUE(desktop->isOpen());
    }

    void TearDown() override
    {
        desktop.reset();
        BrowseFixture::TearDown();
    }

    // The list's part of the window.
    Rect listArea() { return table().convertRect(table().bounds(), nullptr); }
    double pastTheEnd() { return table().contentOffset().y - table().maximumOffset().y; }
};

}

// Forty notches of the wheel towards the user at the end of Featured pull the
// list up as a finger would, but never more than a part of it away: the last
// row ("Show more...") stays in sight. A click while it springs back lets it
// come back to its end, where "Show more..." answers a tap.
TEST_F(FeaturedInAWindow, TheWheelFarPastTheEndLeavesTheListInSightAndAClickLetsItComeBack)
{
    scrollListTo(table().maximumOffset().y);
    Rect const area = listArea();
    Point const over { area.midX(), area.midY() };
    for (int notch = 0; notch < 40; ++notch)
        desktop->wheel(over, -1);
    EXPECT_GT(pastTheEnd(), 0) << "the list stretches past its end";
    EXPECT_LE(pastTheEnd(), area.height() / 2) << "but most of it stays in sight";
    EXPECT_TRUE(driver->isTextVisible("Show more...")) << driver->describeScreen();

    // Clicked low in the list, where the stretch shows nothing: the click
    // lands on no row.
    desktop->click(Point { area.midX(), area.maxY() - 10 });
    TouchDriver::wait(1);
    EXPECT_NEAR(pastTheEnd(), 0, 0.01) << "back at its end";
    EXPECT_EQ(navigation()->viewControllers().size(), 1u);
    ASSERT_TRUE(driver->tapText("Show more...")) << driver->describeScreen();
    TouchDriver::wait(0.2);
    EXPECT_EQ(countSent("charts.featured"), 2);
}

namespace {

// A theme's page whose description holds a web address, in a window whose
// desktop opens addresses with the opener found on PATH.
class ThemePageInAWindow : public store_testing::BrowseFixture {
protected:
    std::shared_ptr<ThemeViewerController> page;
    std::unique_ptr<DesktopWindow> desktop;
    std::string savedPath;

    void SetUp() override
    {
        BrowseFixture::SetUp();
        // The theme's web page, which Share opens, lies on the service's
        // web site.
        auto settings = Settings::shared();
        settings.webBaseURL = "http://127.0.0.1:8080/";
        Settings::install(settings);
        if (char const* path = std::getenv("PATH"))
            savedPath = path;
        DataSource::sharedDataSource().installedThemes().scanIfNeverScanned();
        page = std::dynamic_pointer_cast<ThemeViewerController>(store_testing::storePage("theme 101"));
        ASSERT_TRUE(page);
        navigation()->pushViewController(page, false);
        TouchDriver::wait(0.1);
        Json const record { { "id", "101" }, { "name", "Aurora" }, { "thumb", "" }, { "description", "More at http://example.com/aurora" },
            { "created", "1700000000" }, { "creator", { { "id", "7" }, { "username", "ana" } } }, { "likes", "0" }, { "ilike", "2" },
            { "views", "12" }, { "downloads", "3" }, { "comments", "0" }, { "screenshots", Json::array() } };
        answer(lastSent("user.theme"), Json { { "theme", record } }.dump());
        desktop = std::make_unique<DesktopWindow>(window);
        ASSERT_TRUE(desktop->isOpen());
    }

    void TearDown() override
    {
        ::setenv("PATH", savedPath.c_str(), 1);
        desktop.reset();
        page.reset();
        BrowseFixture::TearDown();
    }

    // The desktop's opener: none at all, or one that writes down what it
    // was given and ends with `status`. The path holds nothing else, so it
    // uses the shell's own commands only.
    void useOpener(std::optional<int> status)
    {
        auto const bin = handsetRoot() / "desktop-bin";
        ASSERT_TRUE(files::createFolder(bin));
        std::filesystem::remove(bin / URLOpener::kDesktopOpener);
        std::filesystem::remove(given());
        if (status) {
            ASSERT_TRUE(files::writeAtomically(bin / URLOpener::kDesktopOpener,
                "#!/bin/sh\necho \"$1\" > '" + given().string() + "'\nexit " + std::to_string(*status) + "\n"));
            std::filesystem::permissions(bin / URLOpener::kDesktopOpener, std::filesystem::perms::owner_all);
        }
        ::setenv("PATH", bin.c_str(), 1);
    }
    static std::filesystem::path given() { return handsetRoot() / "desktop-given.txt"; }

    static std::filesystem::path handsetRoot() { return HandsetRoot::get(); }

public:
    // The two ways to an address, named in the test's table.
    void clickDescriptionLink()
    {
        auto& table = *page->infoTableView();
        table.scrollToRowAtIndexPath(IndexPath::forRow(2, 0), TableViewScrollPosition::None, false);
        auto cell = std::dynamic_pointer_cast<ThemeViewerCell>(table.cellForRowAtIndexPath(IndexPath::forRow(2, 0)));
        ASSERT_TRUE(cell);
        desktop->click(*cell->descriptionLabel());
    }

    void shareOpenInSafari()
    {
        ASSERT_TRUE(driver->tap(*page->navigationItem().rightBarButtonItem()->view())) << driver->describeScreen();
        TouchDriver::wait(0.5);
        ASSERT_TRUE(driver->pressAlertButton("Open in Safari")) << driver->describeScreen();
    }

protected:
    // Waits (bounded) for an alert: the opener's verdict comes back from
    // the thread that waited for it.
    static std::vector<std::string> alertsShown()
    {
        RunLoop::main().runUntil([] { return !AlertView::visibleAlerts().empty(); }, 30);
        TouchDriver::wait(0.5);
        std::vector<std::string> shown;
        for (auto const& alert : AlertView::visibleAlerts())
            shown.push_back(alert->title() + ": " + alert->message());
        return shown;
    }
};

}

// Share > "Open in Safari" and a link in the description hand the address to
// the desktop's opener. Where there is none, or it fails, an alert says that
// the page could not be opened; where it works, nothing is said.
TEST_F(ThemePageInAWindow, AnAddressTheDesktopCannotOpenIsSaidInAnAlert)
{
    struct Case {
        char const* opener;
        std::optional<int> status;
        char const* said;
    };
    std::vector<Case> const cases {
        { "missing", std::nullopt, "Cannot Open Page: This computer has no program to open web pages with (xdg-open is not installed)." },
        { "failing", 3, "Cannot Open Page: The desktop's opener (xdg-open) could not open the page." },
        { "working", 0, "" },
    };
    struct Way {
        char const* name;
        void (ThemePageInAWindow::*act)();
        std::string address;
    };
    Way const ways[] { { "Open in Safari", &ThemePageInAWindow::shareOpenInSafari, QVShareController::themePageAddress("101") },
        { "a link in the description", &ThemePageInAWindow::clickDescriptionLink, "http://example.com/aurora" } };
    for (auto const& way : ways) {
        for (auto const& test : cases) {
            SCOPED_TRACE(std::string(way.name) + ", opener " + test.opener);
            useOpener(test.status);
            (this->*way.act)();
            ASSERT_FALSE(URLOpener::shared().openedURLs().empty());
            EXPECT_EQ(URLOpener::shared().openedURLs().back(), way.address);
            if (test.status == 0) {
                RunLoop::main().runUntil([] { return files::readFile(given()).value_or("").ends_with("\n"); }, 30);
                EXPECT_EQ(files::readFile(given()).value_or(""), way.address + "\n") << "the opener was given the address";
                EXPECT_TRUE(AlertView::visibleAlerts().empty());
                continue;
            }
            EXPECT_EQ(alertsShown(), (std::vector<std::string> { test.said }));
            driver->pressAlertButton("OK");
            TouchDriver::wait(0.5);
        }
    }
}
