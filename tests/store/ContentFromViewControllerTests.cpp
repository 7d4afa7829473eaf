#include "WebPageFixture.h"

#include "Classes/store/ContentFromViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"

#include <filesystem>

using namespace platform;
using store_testing::WebPageFixture;

namespace {

Json sources(int count, std::string const& base = "http://127.0.0.1:1")
{
    Json list = Json::array();
    for (int index = 0; index < count; ++index) {
        std::string const number = std::to_string(index);
        list.push_back({ { "name", "Source " + number }, { "creator", "Maker " + number }, { "url", base + "/themes/" + std::to_string(101 + index) } });
    }
    return list;
}

class ContentFromViewControllerTest : public WebPageFixture {
protected:
    std::shared_ptr<ContentFromViewController> openSources(Json list)
    {
        auto page = std::dynamic_pointer_cast<ContentFromViewController>(tabs->makeContentSourcesPage(records::every<ContentSource>(&list)));
        EXPECT_NE(page, nullptr);
        push(page);
        // As the next frame on screen would.
        page->infoTableView()->layoutIfNeeded();
        return page;
    }

    static std::shared_ptr<TableViewCell> row(ContentFromViewController& page, int index)
    {
        return page.infoTableView()->cellForRowAtIndexPath(IndexPath::forRow(index, 0));
    }
    static std::shared_ptr<Label> label(TableViewCell& cell, int tag)
    {
        return std::dynamic_pointer_cast<Label>(cell.contentView()->viewWithTag(tag));
    }
    static std::shared_ptr<Image> background(TableViewCell& cell)
    {
        auto picture = std::dynamic_pointer_cast<ImageView>(cell.backgroundView()->viewWithTag(ContentFromViewController::kBackgroundImageTag));
        return picture ? picture->image() : nullptr;
    }
};

TEST_F(ContentFromViewControllerTest, RowsAndTheirHeightsFollowTheNumberOfSources)
{
    struct Case {
        Json list;
        std::vector<double> heights;
        std::vector<char const*> pictures;
    };
    std::vector<Case> const cases {
        { sources(1), { 60 }, { "viewThemeCellBoth.png" } },
        { sources(2), { 54, 2, 58 }, { "viewThemeCellTop.png", nullptr, "viewThemeCellBottom.png" } },
        { sources(3), { 54, 2, 50, 2, 58 }, { "viewThemeCellTop.png", nullptr, "viewThemeCellMiddle.png", nullptr, "viewThemeCellBottom.png" } },
        { Json::array(), {}, {} },
        { Json(), {}, {} },
        { Json("not a list"), {}, {} },
    };
    for (auto const& testCase : cases) {
        SCOPED_TRACE(testCase.list.dump());
        auto page = openSources(testCase.list);
        auto& table = *page->infoTableView();
        ASSERT_EQ(table.numberOfRowsInSection(0), int(testCase.heights.size()));
        for (int index = 0; index < int(testCase.heights.size()); ++index) {
            EXPECT_EQ(table.rectForRowAtIndexPath(IndexPath::forRow(index, 0)).height(), testCase.heights[index]) << "row " << index;
            auto cell = row(*page, index);
            ASSERT_NE(cell, nullptr);
            if (!testCase.pictures[index]) {
                EXPECT_EQ(cell->reuseIdentifier(), ContentFromViewController::kSeparator);
                continue;
            }
            EXPECT_EQ(cell->reuseIdentifier(), ContentFromViewController::kSourceCell);
            auto picture = background(*cell);
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(picture->size().height, ImageRegistry::shared().named(testCase.pictures[index])->size().height);
        }
        navigation()->popViewController(false);
    }
}

TEST_F(ContentFromViewControllerTest, ARowShowsTheSourcesNameAndByItsCreator)
{
    auto page = openSources(sources(2));
    EXPECT_EQ(page->title(), "Sources");
    struct Case {
        int row;
        char const* name;
        char const* by;
        double titleY;
        double subtitleY;
    };
    Case const cases[] = { { 0, "Source 0", "by Maker 0", 8, 27 }, { 2, "Source 1", "by Maker 1", 5, 24 } };
    for (auto const& testCase : cases) {
        auto cell = row(*page, testCase.row);
        auto title = label(*cell, ContentFromViewController::kTitleLabelTag);
        auto subtitle = label(*cell, ContentFromViewController::kSubtitleLabelTag);
        ASSERT_TRUE(title && subtitle);
        EXPECT_EQ(title->text(), testCase.name);
        EXPECT_EQ(subtitle->text(), testCase.by);
        EXPECT_EQ(title->frame().y(), testCase.titleY);
        EXPECT_EQ(subtitle->frame().y(), testCase.subtitleY);
        EXPECT_TRUE(driver->isTextVisible(testCase.name)) << driver->describeScreen();
        auto accessory = cell->contentView()->viewWithTag(ContentFromViewController::kAccessoryTag);
        ASSERT_NE(accessory, nullptr);
        EXPECT_EQ(accessory->frame(), (Rect { 286, 18, 11, 15 }));
    }
}

TEST_F(ContentFromViewControllerTest, TappingASourceOpensItsAddressAndComingBackClearsTheSelection)
{
    Json list = sources(3, service.address());
    auto page = openSources(list);
    ASSERT_TRUE(driver->tapText("Source 1"));
    TouchDriver::wait(0.5);
    auto browser = std::dynamic_pointer_cast<InternetViewController>(navigation()->topViewController());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->loadWithURL(), service.address() + "/themes/102");
    ASSERT_TRUE(waitForPage(*browser));
    EXPECT_EQ(browser->title(), "Carbon Fiber - Quorvalent");

    navigation()->popViewController(false);
    TouchDriver::wait(0.5);
    EXPECT_EQ(navigation()->topViewController(), page);
    EXPECT_FALSE(page->infoTableView()->indexPathForSelectedRow().has_value());
}

TEST_F(ContentFromViewControllerTest, RowRSelectsSourceRMinusHalfR)
{
    auto page = openSources(sources(3, service.address()));
    struct Case {
        int row;
        int source;
    };
    Case const cases[] = { { 0, 0 }, { 2, 1 }, { 4, 2 } };
    for (auto const& testCase : cases) {
        page->didSelectRowAtIndexPath(*page->infoTableView(), IndexPath::forRow(testCase.row, 0));
        auto browser = std::dynamic_pointer_cast<InternetViewController>(navigation()->topViewController());
        ASSERT_NE(browser, nullptr);
        EXPECT_EQ(browser->loadWithURL(), service.address() + "/themes/" + std::to_string(101 + testCase.source)) << "row " << testCase.row;
        navigation()->popViewController(false);
        TouchDriver::wait(0.5);
    }
}

}

namespace {

TEST_F(ContentFromViewControllerTest, TheListIsDrawnOnItsRowPictures)
{
    openSources(sources(3));
    ASSERT_TRUE(driver->touchDown({ 160, 44 + 8 + 54 + 2 + 25 }));
    TouchDriver::wait(0.3);
    EXPECT_TRUE(driver->isTextVisible("by Maker 2")) << driver->describeScreen();
    auto const folder = std::filesystem::path(testing::TempDir()) / "sources-shots";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(Renderer::writePNG(*window, folder / "sources.png"));
    driver->cancelTouch();
}

}
