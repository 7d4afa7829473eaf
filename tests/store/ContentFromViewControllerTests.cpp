/*
 * Tests the sources list fed with records built by sources(): each test pushes a page over the
 * fixture's navigation, lays its table out at once, and checks row counts and heights, the theme
 * page cells and their colours, what a render shows, and which address a tap opens in the browser.
 * Source rows alternate with separators, so n sources give 2n−1 rows and row r shows source r/2.
 * The tap tests build the sources on the fixture service's address so the browser loads a real
 * page.
 */
#include "WebPageFixture.h"

#include "Classes/core/RecordReading.h"
#include "Classes/store/ContentFromViewController.h"
#include "Classes/store/ThemeViewerCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"

#include <filesystem>

using namespace platform;
using store_testing::WebPageFixture;

namespace {

Json sources(int count, std::string const& base = "http://127.0.0.1:1")
{
    // Source i is named "Source i", made by "Maker i", at the base followed by /themes/ and 101+i;
    // the default base is a loopback port only used by tests that never follow the address.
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
        auto page = std::make_shared<ContentFromViewController>();
        // Records are read from whatever JSON is given; the empty, null and string cases below
        // expect no rows from a list that is empty or no array.
        page->setThemeList(records::every<ContentSource>(&list));
        push(page);
        // As the next frame on screen would.
        page->infoTableView()->layoutIfNeeded();
        return page;
    }

    static std::shared_ptr<TableViewCell> row(ContentFromViewController& page, int index)
    {
        return page.infoTableView()->cellForRowAtIndexPath(IndexPath::forRow(index, 0));
    }
    static std::shared_ptr<Image> background(TableViewCell& cell)
    {
        // Finds the picture by the page's background tag; null when absent, so the callers can
        // assert on it.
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
    // One source gets a single 60-point row on the picture for both ends; more sources get top,
    // middle and bottom pictures, with separators, marked by null, between them.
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
            // Pictures are compared by their heights against the named images from the registry.
            EXPECT_EQ(picture->size().height, ImageRegistry::shared().named(testCase.pictures[index])->size().height);
        }
        // Popped so each case pushes a new page.
        navigation()->popViewController(false);
    }
}

// The rows are the theme page's cells: of their eighteen elements only the
// title, the subtitle and the chevron show, at the row's own frames.
TEST_F(ContentFromViewControllerTest, ASourceRowIsTheThemePagesCellShowingTitleSubtitleAndChevron)
{
    struct Case {
        int sources;
        int row;
        char const* name;
        char const* by;
        double titleY;
        double subtitleY;
    };
    // The first row sets its texts 3 points lower than the others: 8 and 27 against 5 and 24.
    Case const cases[] = {
        { 1, 0, "Source 0", "by Maker 0", 8, 27 },
        { 3, 0, "Source 0", "by Maker 0", 8, 27 },
        { 3, 2, "Source 1", "by Maker 1", 5, 24 },
        { 3, 4, "Source 2", "by Maker 2", 5, 24 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::to_string(c.sources) + " sources, row " + std::to_string(c.row));
        auto page = openSources(sources(c.sources));
        EXPECT_EQ(page->title(), "Sources");
        auto cell = std::dynamic_pointer_cast<ThemeViewerCell>(row(*page, c.row));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->reuseIdentifier(), "SourceCell");
        EXPECT_TRUE(cell->clipsToBounds());
        EXPECT_EQ(cell->selectionStyle(), TableViewCellSelectionStyle::Blue);

        std::vector<std::shared_ptr<View>> shown;
        for (auto const& element : cell->contentView()->subviews()) {
            if (!element->isHidden())
                shown.push_back(element);
        }
        // Only the title, the subtitle and the chevron are visible, in that order among the
        // content view's subviews.
        EXPECT_EQ(shown, (std::vector<std::shared_ptr<View>> { cell->titleLabel(), cell->subtitleLabel(), cell->accessory() }));

        EXPECT_EQ(cell->titleLabel()->text(), c.name);
        EXPECT_EQ(cell->titleLabel()->frame(), (Rect { 20, c.titleY, 240, 20 }));
        EXPECT_EQ(cell->subtitleLabel()->text(), c.by);
        EXPECT_EQ(cell->subtitleLabel()->frame(), (Rect { 20, c.subtitleY, 240, 20 }));
        EXPECT_EQ(cell->accessory()->frame(), (Rect { 286, 18, 11, 15 }));
        EXPECT_TRUE(driver->isTextVisible(c.name)) << driver->describeScreen();
        navigation()->popViewController(false);
    }
}

TEST_F(ContentFromViewControllerTest, TheRowsTextsHaveTheThemePagesFontsColoursAndShadows)
{
    auto page = openSources(sources(2));
    auto cell = std::dynamic_pointer_cast<ThemeViewerCell>(row(*page, 2));
    ASSERT_NE(cell, nullptr);
    // Grey 197 is the texts' and chevron's colour; the cell background is the RGB 30, 31, 32
    // checked again in the renders.
    Color const grey197 = Color::white(197 / 255.0);
    Color const cellBackground = Color::rgb(30 / 255.0, 31 / 255.0, 32 / 255.0);

    auto const& title = *cell->titleLabel();
    EXPECT_EQ(title.font(), Font::boldSystem(17));
    EXPECT_EQ(title.textColor(), grey197);
    EXPECT_EQ(title.shadowColor(), Color::black());
    EXPECT_EQ(title.shadowOffset(), (Point { 0, 1 }));
    EXPECT_EQ(title.backgroundColor(), cellBackground);

    auto const& subtitle = *cell->subtitleLabel();
    EXPECT_EQ(subtitle.font(), Font::system(14));
    EXPECT_TRUE(subtitle.adjustsFontSizeToFitWidth());
    EXPECT_EQ(subtitle.minimumFontSize(), 12);
    EXPECT_EQ(subtitle.numberOfLines(), 0);
    EXPECT_EQ(subtitle.textColor(), grey197);
    EXPECT_EQ(subtitle.shadowColor(), Color::black());
    EXPECT_EQ(subtitle.shadowOffset(), (Point { 0, 1 }));
    EXPECT_EQ(cell->accessory()->tint(), grey197);
}

// What the screen shows: the texts in grey 197 on the cell's background,
// their shadows black, the chevron grey 197, on the row pictures.
TEST_F(ContentFromViewControllerTest, TheTextsAndTheChevronAreDrawnInGrey197)
{
    auto page = openSources(sources(3));
    // Two pixels a point, so that the chevron's thin strokes have pixels
    // they cover whole.
    auto const shot = Renderer::render(*window, 2);
    ASSERT_NE(shot, nullptr);
    struct Area {
        char const* what;
        std::shared_ptr<View> view;
    };
    for (int index : { 0, 2, 4 }) {
        auto cell = std::dynamic_pointer_cast<ThemeViewerCell>(row(*page, index));
        ASSERT_NE(cell, nullptr);
        for (auto const& area : { Area { "title", cell->titleLabel() }, Area { "subtitle", cell->subtitleLabel() },
                 Area { "chevron", cell->accessory() } }) {
            SCOPED_TRACE(std::string(area.what) + " of row " + std::to_string(index));
            Rect const onScreen = area.view->convertRect(area.view->bounds(), nullptr);
            int brightest = 0;
            int brightPixels = 0;
            int blackPixels = 0;
            Pixel brightestPixel;
            // The shot has two pixels a point, so the view's point bounds are doubled to pixel
            // bounds.
            for (int y = int(onScreen.y()) * 2; y < int(onScreen.maxY()) * 2; ++y) {
                for (int x = int(onScreen.x()) * 2; x < int(onScreen.maxX()) * 2; ++x) {
                    Pixel const p = shot->pixelAt(x, y);
                    if (p.red > brightest) {
                        brightest = p.red;
                        brightestPixel = p;
                    }
                    // A red of 190 or more counts as drawn in the text colour; under 8 in every
                    // channel counts as the black shadow.
                    brightPixels += p.red >= 190;
                    blackPixels += p.red < 8 && p.green < 8 && p.blue < 8;
                }
            }
            // The strokes' middles are the text colour itself, neither white
            // nor the light grey of a system chevron.
            EXPECT_NEAR(brightestPixel.red, 197, 2);
            EXPECT_NEAR(brightestPixel.green, 197, 2);
            EXPECT_NEAR(brightestPixel.blue, 197, 2);
            EXPECT_GT(brightPixels, 3);
            // The chevron has no shadow, so the black count is checked for the two labels only.
            if (area.view != cell->accessory()) {
                EXPECT_GT(blackPixels, 3) << "the black shadow under the text";
            }
        }
        // The label's own background is the cell's colour.
        Rect const title = cell->titleLabel()->convertRect(cell->titleLabel()->bounds(), nullptr);
        // The title's top right pixel, stepped one pixel inside its right edge, shows the label's
        // own background.
        Pixel const corner = shot->pixelAt(int(title.maxX()) * 2 - 1, int(title.y()) * 2);
        EXPECT_EQ(corner, (Pixel { 30, 31, 32, 255 })) << "row " << index;
    }
}

TEST_F(ContentFromViewControllerTest, TappingASourceOpensItsAddressAndComingBackClearsTheSelection)
{
    Json list = sources(3, service.address());
    auto page = openSources(list);
    ASSERT_TRUE(driver->tapText("Source 1"));
    TouchDriver::wait(0.5);
    // The browser is the one the app's navigator makes.
    EXPECT_EQ(navigator->asked, std::vector<std::string> { "web " + service.address() + "/themes/102" });
    auto browser = std::dynamic_pointer_cast<InternetViewController>(navigation()->topViewController());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->loadWithURL(), service.address() + "/themes/102");
    // Waits for the browser to finish loading before its title is read.
    ASSERT_TRUE(waitForPage(*browser));
    EXPECT_EQ(browser->title(), "Carbon Fiber - Quorvalent");

    navigation()->popViewController(false);
    TouchDriver::wait(0.5);
    EXPECT_EQ(navigation()->topViewController(), page);
    // Coming back to the list leaves no row selected.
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
        // Calls the selection method directly, so the check does not depend on where a row lands
        // on screen.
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
    auto page = openSources(sources(3));
    // Held down and not released, so row 2 stays highlighted while the window is rendered;
    // cancelTouch at the end lets it go.
    ASSERT_TRUE(driver->touchDown({ 160, 44 + 8 + 54 + 2 + 25 }));
    TouchDriver::wait(0.3);
    EXPECT_TRUE(driver->isTextVisible("by Maker 2")) << driver->describeScreen();
    // The pressed row's texts stand on its pressed picture, not on boxes of
    // the cell's own colour; the rows not pressed keep that colour.
    auto const shot = Renderer::render(*window, 1);
    for (int index : { 0, 2 }) {
        auto cell = std::dynamic_pointer_cast<ThemeViewerCell>(row(*page, index));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->isHighlighted(), index == 2);
        for (auto const& label : { cell->titleLabel(), cell->subtitleLabel() }) {
            Rect const frame = label->convertRect(label->bounds(), nullptr);
            // A pixel just inside the label's top right corner, at one pixel a point, shows what
            // lies behind the label.
            Pixel const corner = shot->pixelAt(int(frame.maxX()) - 2, int(frame.y()) + 1);
            if (index == 2)
                EXPECT_GT(corner.blue, corner.red + 30) << "row " << index;
            else
                EXPECT_EQ(corner, (Pixel { 30, 31, 32, 255 })) << "row " << index;
        }
    }
    auto const folder = std::filesystem::path(testing::TempDir()) / "sources-shots";
    std::filesystem::create_directories(folder);
    // The render is also written to the test's temporary folder as a picture to look at.
    EXPECT_TRUE(Renderer::writePNG(*window, folder / "sources.png"));
    driver->cancelTouch();
}

}
