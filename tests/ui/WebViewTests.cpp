#include "UiFixture.h"

#include "platform/foundation/DisplayText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedResets.h"
#include "platform/foundation/UTF8.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Writes down what the web view tells its delegate, in order, and refuses
// the addresses it is told to.
class RecordingWebDelegate : public WebViewDelegate {
public:
    std::vector<std::string> events;
    std::vector<WebNavigationType> navigations;
    std::vector<std::string> refused;
    int finished { 0 };
    int failed { 0 };

    bool shouldStartLoadWithRequest(WebView&, std::string const& address, WebNavigationType type) override
    {
        events.push_back("should " + address);
        navigations.push_back(type);
        return std::find(refused.begin(), refused.end(), address) == refused.end();
    }
    void webViewDidStartLoad(WebView&) override { events.push_back("start"); }
    void webViewDidFinishLoad(WebView&) override
    {
        events.push_back("finish");
        ++finished;
    }
    void didFailLoadWithError(WebView&, std::string const&) override
    {
        events.push_back("fail");
        ++failed;
    }
};

// Another layout budget while it lives (see WebDocumentView's test hook).
class LayoutBudget {
public:
    explicit LayoutBudget(double seconds) { WebDocumentView::setLayoutSecondsForTesting(seconds); }
    ~LayoutBudget() { WebDocumentView::setLayoutSecondsForTesting(0); }
    LayoutBudget(LayoutBudget const&) = delete;
    LayoutBudget& operator=(LayoutBudget const&) = delete;
};

// A small web site on loopback: two pages that link to each other, one with
// a style sheet, a page with a script, a plain text file and a missing page.
// Requests are counted by path.
class WebViewTest : public ::testing::Test {
protected:
    testing_support::UiFixture ui;
    testing_support::LoopbackServer site;
    std::shared_ptr<Window> window;
    std::shared_ptr<WebView> web;
    std::shared_ptr<RecordingWebDelegate> delegate = std::make_shared<RecordingWebDelegate>();
    std::unique_ptr<TouchDriver> driver;
    std::mutex countLock;
    std::map<std::string, int> served;

    void SetUp() override
    {
        page("/a", "text/html",
            "<html><head><title>Page A</title><link rel=\"stylesheet\" href=\"/style.css\"></head>"
            "<body><h1>Alpha</h1><p><a href=\"/b\">Go to B</a></p><p><a href=\"b?x=1\">Relative B</a></p></body></html>");
        page("/b", "text/html", "<html><head><title>Page B</title></head><body><p>Bravo</p></body></html>");
        page("/style.css", "text/css", "a { display: block; margin-left: 100px; }");
        page("/script", "text/html",
            "<html><head><title>Real title</title><script>document.title = 'Scripted';</script></head>"
            "<body><p>Quiet page</p><script>document.write('Loud');</script></body></html>");
        page("/plain", "text/plain", "<b>not bold</b>");
        std::string longPage = "<html><head><title>Long</title></head><body>";
        for (int paragraph = 0; paragraph < 40; ++paragraph)
            longPage += "<p>Paragraph " + std::to_string(paragraph) + "</p>";
        longPage += "<p><a href=\"/b\">Bottom link</a></p></body></html>";
        page("/long", "text/html", longPage);
        site.server().Get("/missing", [this](httplib::Request const& request, httplib::Response& response) {
            count(request.path);
            response.status = 404;
            response.set_content("<html><body>Gone</body></html>", "text/html");
        });
        site.start();

        window = std::make_shared<Window>(Rect { 0, 0, 320, 480 });
        window->makeKeyAndVisible();
        web = std::make_shared<WebView>(Rect { 0, 0, 320, 400 });
        web->setDelegate(delegate);
        window->addSubview(web);
        driver = std::make_unique<TouchDriver>(window);
    }

    void TearDown() override
    {
        driver.reset();
        web.reset();
        window.reset();
        site.stop();
    }

    void page(std::string const& path, std::string const& type, std::string const& body)
    {
        site.server().Get(path, [this, type, body](httplib::Request const& request, httplib::Response& response) {
            count(request.path);
            response.set_content(body, type);
        });
    }
    void count(std::string const& path)
    {
        std::lock_guard guard(countLock);
        ++served[path];
    }
    int servedCount(std::string const& path)
    {
        std::lock_guard guard(countLock);
        return served[path];
    }

    bool waitForEnd()
    {
        // A condition, not a time: a hostile page's layout on a loaded
        // machine under the sanitizers takes seconds.
        return RunLoop::main().runUntil([&] { return !web->isLoading(); }, 120);
    }
    void load(std::string const& path)
    {
        web->loadRequest(site.url(path));
        ASSERT_TRUE(waitForEnd());
    }
    void tapLink(std::string const& text)
    {
        auto link = web->frameOfLink(text);
        ASSERT_TRUE(link) << web->documentView()->text();
        Point const centre = web->convertPoint({ link->x() + 5, link->y() + link->height() / 2 }, nullptr);
        driver->tap(centre);
        ASSERT_TRUE(waitForEnd());
    }
};

TEST_F(WebViewTest, APageLoadsWithItsTitleItsTextAndItsStyleSheet)
{
    load("/a");
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "should " + site.url("/a"), "start", "finish" }));
    EXPECT_EQ(delegate->navigations, (std::vector<WebNavigationType> { WebNavigationType::Other }));
    EXPECT_EQ(web->documentTitle(), "Page A");
    EXPECT_NE(web->documentView()->text().find("Alpha"), std::string::npos);
    EXPECT_EQ(web->currentAddress(), site.url("/a"));
    EXPECT_EQ(servedCount("/style.css"), 1);
    auto link = web->frameOfLink("Go to B");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->x(), 108) << "the style sheet's margin, after the body's own 8";
    EXPECT_GT(web->scrollView()->contentSize().height, 0);
}

// A page's background (the body's, when the root has none) covers the whole
// view as a browser's canvas does: the body's margin and the room below a
// short page too, not only the body's own box. A page without one is white.
TEST_F(WebViewTest, ThePagesBackgroundCoversTheWholeView)
{
    struct Case {
        char const* path;
        char const* html;
        Color canvas;
    };
    Case const cases[] = {
        { "/beige-body", "<html><body style=\"background-color: #f4f1ea\"><p>Short</p></body></html>", Color::rgb(0xf4 / 255.0, 0xf1 / 255.0, 0xea / 255.0) },
        { "/plain", "<html><body><p>Short</p></body></html>", Color::whiteColor() },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.path);
        page(test.path, "text/html", test.html);
        load(test.path);
        auto const picture = Renderer::render(*window, 1);
        ASSERT_TRUE(picture);
        for (Point const place : { Point { 2, 2 }, Point { 160, 390 }, Point { 317, 200 } }) {
            auto const pixel = picture->pixelAt(int(place.x), int(place.y));
            EXPECT_NEAR(pixel.red, test.canvas.red * 255, 1) << place.x << "," << place.y;
            EXPECT_NEAR(pixel.green, test.canvas.green * 255, 1) << place.x << "," << place.y;
            EXPECT_NEAR(pixel.blue, test.canvas.blue * 255, 1) << place.x << "," << place.y;
        }
    }
}

TEST_F(WebViewTest, TappedLinksAreFollowedAndTheHistoryGoesBackAndForward)
{
    load("/a");
    EXPECT_FALSE(web->canGoBack());
    tapLink("Go to B");
    EXPECT_EQ(web->currentAddress(), site.url("/b"));
    EXPECT_EQ(web->documentTitle(), "Page B");
    EXPECT_TRUE(web->canGoBack());
    EXPECT_FALSE(web->canGoForward());

    web->goBack();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(web->documentTitle(), "Page A");
    EXPECT_FALSE(web->canGoBack());
    EXPECT_TRUE(web->canGoForward());

    web->goForward();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(web->documentTitle(), "Page B");
    EXPECT_EQ(web->history(), (std::vector<std::string> { site.url("/a"), site.url("/b") }));
    EXPECT_EQ(delegate->navigations,
        (std::vector<WebNavigationType> { WebNavigationType::Other, WebNavigationType::LinkClicked, WebNavigationType::BackForward, WebNavigationType::BackForward }));

    web->reload();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(delegate->navigations.back(), WebNavigationType::Reload);
    EXPECT_EQ(servedCount("/b"), 3);
    EXPECT_EQ(web->history().size(), 2u);
}

TEST_F(WebViewTest, ARelativeLinkIsResolvedAgainstThePage)
{
    load("/a");
    tapLink("Relative B");
    EXPECT_EQ(web->currentAddress(), site.url("/b?x=1"));
    EXPECT_EQ(web->documentTitle(), "Page B");
}

TEST_F(WebViewTest, ALoadTheDelegateRefusesNeverLeaves)
{
    delegate->refused = { site.url("/a") };
    web->loadRequest(site.url("/a"));
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "should " + site.url("/a") }));
    EXPECT_EQ(web->currentAddress(), "");
    EXPECT_TRUE(web->history().empty());
    RunLoop::main().runUntil([] { return false; }, 0.2);
    EXPECT_EQ(servedCount("/a"), 0);
}

TEST_F(WebViewTest, APageThatCannotBeHadEndsTheLoadWithANote)
{
    struct Case {
        std::string address;
        std::string note;
    };
    std::vector<Case> const cases {
        { site.url("/missing"), "status 404" },
        { "http://127.0.0.1:1/", "could not be opened" },
        { "ftp://127.0.0.1/file", "could not be opened" },
    };
    for (auto const& testCase : cases) {
        SCOPED_TRACE(testCase.address);
        int const failedBefore = delegate->failed;
        web->loadRequest(testCase.address);
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(delegate->failed, failedBefore + 1);
        EXPECT_EQ(delegate->events.back(), "fail");
        EXPECT_NE(web->documentView()->text().find(testCase.note), std::string::npos) << web->documentView()->text();
        EXPECT_EQ(web->currentAddress(), testCase.address);
    }
    EXPECT_EQ(delegate->finished, 0);
}

TEST_F(WebViewTest, ALongPageScrollsUnderAFingerAndItsLinksAreTappedWhereTheyShow)
{
    load("/long");
    EXPECT_GT(web->scrollView()->contentSize().height, 1000);
    auto before = web->frameOfLink("Bottom link");
    ASSERT_TRUE(before);
    EXPECT_GT(before->y(), 400) << "below the view at first";

    for (int drag = 0; drag < 8 && web->scrollView()->contentOffset().y < web->scrollView()->maximumOffset().y; ++drag) {
        driver->drag({ 160, 350 }, { 160, 50 }, 0.3);
        TouchDriver::wait(2);
    }
    EXPECT_EQ(web->scrollView()->contentOffset().y, web->scrollView()->maximumOffset().y);
    auto shown = web->frameOfLink("Bottom link");
    ASSERT_TRUE(shown);
    EXPECT_LT(shown->maxY(), 400) << "scrolled into the view";
    tapLink("Bottom link");
    EXPECT_EQ(web->currentAddress(), site.url("/b"));
}

// Pages made to break the layout engine: nesting that would overflow its
// stack, tables whose grid would take gigabytes, selectors whose matching
// would take minutes. Each is flattened or refused, and the view stays
// usable: the next page loads as usual.
namespace {

struct HostilePage {
    char const* name;
    std::string page;
    char const* shown; // text the page shows, or a refusal's words
};

std::string repeated(std::string const& piece, int times)
{
    std::string text;
    for (int index = 0; index < times; ++index)
        text += piece;
    return text;
}

std::vector<HostilePage> const& hostilePages()
{
    static std::vector<HostilePage> const pages {
        { "UnclosedBold", "<p>deep</p>" + repeated("<b>", 50000) + "end", "end" },
        { "NestedSpans", repeated("<span>", 100000) + "spans", "spans" },
        { "NestedLists", repeated("<ul><li>", 20000) + "items", "items" },
        { "NestedDivs", repeated("<div>", 100000) + "divs", "divs" },
        { "NestedTables", repeated("<table><tr><td>", 5000) + "cells", "cells" },
        { "UnclosedLinks", repeated("<a href=/b>x", 20000) + "links", "links" },
        { "HugeColspan", "<table><tr><td colspan=2147483647>wide</td></tr><tr><td rowspan=99999999>tall</td></tr></table>", "wide" },
        { "LargeTable", "<table>" + repeated("<tr>" + repeated("<td>c</td>", 100), 2000) + "</table>", "c" },
        { "LongSelector", "<style>" + repeated("div ", 20000) + "{color:red}</style><p>styled</p>", "styled" },
        { "NestedTablesFromAStyleSheet",
            "<style>.t { display: table } .c { display: table-cell }</style>" + repeated("<div class=t><div class=c>", 120) + "cells", "cells" },
        { "WideTableFromAStyleSheet",
            "<style>.t { display: table } .r { display: table-row } .c { display: table-cell }</style><div class=t>" + repeated("<div class=r></div>", 2000)
                + "<div class=r>" + repeated("<div class=c>c</div>", 2000) + "</div></div>",
            "ccc" },
        { "HugeFont", "<p style=\"font-size: 99999999999pt\">big</p><p style=\"font-size: 3000000px\">bigger</p>", "bigger" },
        { "TooLarge", std::string(3 * 1024 * 1024, 'x'), "too large to show" },
    };
    return pages;
}

}

// One page each, so that a loaded machine under the sanitizers runs each
// in its own process and time, well inside a case's limit (the eleven in one
// case once passed it under sixteen busy loops).
class HostilePageTest : public WebViewTest, public ::testing::WithParamInterface<std::size_t> { };

TEST_P(HostilePageTest, IsFlattenedOrRefusedAndTheViewStaysUsable)
{
    auto const& hostilePage = hostilePages()[GetParam()];
    // What is checked here is the screening, not the layout's time budget
    // (the next test gives a layout none): a loaded machine under the
    // sanitizers took over the five seconds for twenty thousand links.
    LayoutBudget const budget(120);
    testing_support::LoopbackServer hostile;
    hostile.server().Get("/hostile", [&hostilePage](httplib::Request const&, httplib::Response& response) {
        response.set_content(hostilePage.page, "text/html");
    });
    hostile.start();
    web->loadRequest(hostile.url("/hostile"));
    ASSERT_TRUE(waitForEnd());
    EXPECT_NE(web->documentView()->text().find(hostilePage.shown), std::string::npos)
        << web->documentTitle() << ": " << web->documentView()->text().substr(0, 300);
    load("/b");
    EXPECT_EQ(web->documentTitle(), "Page B");
    hostile.stop();
}

INSTANTIATE_TEST_SUITE_P(WebViewTest, HostilePageTest, ::testing::Range(std::size_t { 0 }, hostilePages().size()),
    [](::testing::TestParamInfo<std::size_t> const& info) { return std::string(hostilePages()[info.param].name); });

TEST_F(WebViewTest, APageThatCannotBeShownSaysSoWithATitleOfItsOwn)
{
    testing_support::LoopbackServer huge;
    huge.server().Get("/huge", [](httplib::Request const&, httplib::Response& response) { response.set_content(std::string(3 * 1024 * 1024, 'x'), "text/html"); });
    huge.start();
    load("/a");
    web->loadRequest(huge.url("/huge"));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(web->documentTitle(), "Cannot Show Page");
    EXPECT_NE(web->documentView()->text().find("This page could not be shown."), std::string::npos);
    EXPECT_EQ(delegate->events.back(), "fail");

    web->loadRequest("http://127.0.0.1:1/");
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(web->documentTitle(), "Cannot Open Page") << "not the previous page's title";
    huge.stop();
}

// A layout past its time is given up half-made: the page says so, and the
// next page lays out as usual.
TEST_F(WebViewTest, APageWhoseLayoutTakesTooLongIsGivenUp)
{
    WebDocumentView::setLayoutSecondsForTesting(1e-6);
    load("/long");
    WebDocumentView::setLayoutSecondsForTesting(0);
    EXPECT_EQ(web->documentTitle(), "Cannot Show Page");
    EXPECT_NE(web->documentView()->text().find("too complex to show"), std::string::npos) << web->documentView()->text();
    load("/b");
    EXPECT_EQ(web->documentTitle(), "Page B");
}

// Pages whose layout runs far past its budget: tables made by CSS nested
// deep (laid out again inside each other at every level) and a page of
// short words. The layout stops at its budget inside the engine's work, or
// the screening makes the page small enough, and the plain page opened next
// shows at once rather than waiting minutes behind the first.
TEST_F(WebViewTest, APageLaidOutPastItsBudgetStopsAndThePlainPageAfterItShows)
{
    auto nested = [](std::string const& table, std::string const& cell) {
        std::string page;
        for (int level = 0; level < 14; ++level)
            page += "<div " + table + "><div " + cell + ">level " + std::to_string(level) + " ";
        for (int level = 0; level < 14; ++level)
            page += "</div></div>";
        return page;
    };
    std::string words;
    while (words.size() < 500 * 1024)
        words += "ab cd ";
    struct Case {
        char const* name;
        std::string page;
    };
    std::vector<Case> const cases {
        { "CSS tables from a style sheet",
            "<style>.t { display: table; width: 100%; } .c { display: table-cell; padding: 1px; }</style>" + nested("class=t", "class=c") },
        { "CSS tables from style attributes", nested("style=\"display: table; width: 100%\"", "style=\"display:table-cell\"") },
        { "half a megabyte of short words", "<p>" + words + "</p>" },
    };
    testing_support::LoopbackServer hostile;
    for (std::size_t index = 0; index < cases.size(); ++index) {
        hostile.server().Get("/" + std::to_string(index), [&cases, index](httplib::Request const&, httplib::Response& response) {
            response.set_content(cases[index].page, "text/html");
        });
    }
    hostile.start();
    LayoutBudget const budget(1);
    for (std::size_t index = 0; index < cases.size(); ++index) {
        SCOPED_TRACE(cases[index].name);
        web->loadRequest(hostile.url("/" + std::to_string(index)));
        ASSERT_TRUE(waitForEnd());
        web->loadRequest(site.url("/b"));
        // Shown in a moment; the bound is only there for a machine loaded
        // with other work, and is far below the minutes a layout left
        // running would hold the next page back.
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return !web->isLoading() && web->documentTitle() == "Page B"; }, 30))
            << web->documentTitle() << ": " << web->documentView()->text().substr(0, 200);
    }
    hostile.stop();
}

// Pages whose cost is in their styling, each within the page's and the
// sheets' limits: the engine parses a rule's declarations anew for every
// element it matches, which for these took minutes. They are refused
// before they are styled, however long a layout may take, and the plain
// page after each shows as usual.
TEST_F(WebViewTest, APageWhoseStylingWouldTakeMinutesIsRefusedBeforeItIsStyled)
{
    std::string const elements = repeated("<p>x</p>", 9000);
    struct Case {
        char const* name;
        std::string page;
        std::string sheet; // linked as /costly.css when given
    };
    std::vector<Case> const cases {
        { "one rule of 51,000 declarations", "<style>p {" + repeated("color:red;", 51000) + "}</style>" + elements, {} },
        { "4,000 rules that match everything", "<style>" + repeated("* { color: red }", 4000) + "</style>" + elements, {} },
        { "a linked sheet of rules that match everything", "<link rel=\"stylesheet\" href=\"/costly.css\">" + elements,
            repeated("* { color: red }", 4000) },
    };
    testing_support::LoopbackServer hostile;
    for (std::size_t index = 0; index < cases.size(); ++index) {
        hostile.server().Get("/" + std::to_string(index), [&cases, index](httplib::Request const&, httplib::Response& response) {
            response.set_content(cases[index].page, "text/html");
        });
    }
    std::string linked;
    hostile.server().Get("/costly.css", [&linked](httplib::Request const&, httplib::Response& response) { response.set_content(linked, "text/css"); });
    hostile.start();
    // Only the screening can refuse these: a layout may take its time.
    LayoutBudget const budget(600);
    for (std::size_t index = 0; index < cases.size(); ++index) {
        SCOPED_TRACE(cases[index].name);
        linked = cases[index].sheet;
        web->loadRequest(hostile.url("/" + std::to_string(index)));
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(web->documentTitle(), "Cannot Show Page");
        EXPECT_NE(web->documentView()->text().find("too complex to show"), std::string::npos) << web->documentView()->text().substr(0, 200);
        load("/b");
        EXPECT_EQ(web->documentTitle(), "Page B");
    }
    // The same rules over a page whose elements they do not match style it.
    page("/unmatched", "text/html", "<style>.absent {" + repeated("color:red;", 51000) + "}</style>" + repeated("<p>x</p>", 2000) + "<p>styled</p>");
    load("/unmatched");
    EXPECT_NE(web->documentView()->text().find("styled"), std::string::npos) << web->documentTitle();
    hostile.stop();
}

namespace {

// Measures as the fixed measurer does, but a text holding "stuck" is held
// until released: a step of the engine that never looks at its clock.
class HoldingMeasurer final : public TextMeasurer {
public:
    struct Gate {
        std::mutex lock;
        std::condition_variable changed;
        bool held { false };
        bool open { false };
    };

    explicit HoldingMeasurer(std::shared_ptr<Gate> gate)
        : m_gate(std::move(gate))
    {
    }

    double measureWidth(std::string_view text, Font const& font) override
    {
        if (text.find("stuck") != std::string_view::npos) {
            std::unique_lock guard(m_gate->lock);
            m_gate->held = true;
            m_gate->changed.notify_all();
            m_gate->changed.wait(guard, [&] { return m_gate->open; });
        }
        return m_fixed.widthOf(text, font);
    }
    Size measureSize(std::string_view text, Font const& font, double width, int lines) override { return m_fixed.sizeOf(text, font, width, lines); }
    double lineHeight(Font const& font) override { return m_fixed.lineHeight(font); }

private:
    std::shared_ptr<Gate> m_gate;
    FixedTextMeasurer m_fixed;
};

}

// A layout given up while the engine is in a step that never looks at the
// clock: the next page shows at once on a thread of its own, and the
// program's end stops its workers without waiting for the one given up.
// Run in a child process, which ends as the program does.
TEST_F(WebViewTest, ALayoutGivenUpHoldsBackNeitherTheNextPageNorTheProgramsEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Never freed: the layout given up still waits on it as the
            // program ends.
            auto const gate = *new std::shared_ptr<HoldingMeasurer::Gate>(std::make_shared<HoldingMeasurer::Gate>());
            TextMeasurer::replaceForTesting(std::make_shared<HoldingMeasurer>(gate));
            page("/held", "text/html", "<p>stuck</p>");
            double const budgetSeconds = 1;
            LayoutBudget const budget(budgetSeconds);
            web->loadRequest(site.url("/held"));
            auto const held = [&] {
                std::lock_guard guard(gate->lock);
                return gate->held;
            };
            if (!RunLoop::main().runUntil(held, 60))
                std::_Exit(2);
            // Past the budget the main loop gives the page up.
            ui.clock().advance(budgetSeconds + 1);
            if (!waitForEnd() || web->documentTitle() != "Cannot Show Page")
                std::_Exit(3);
            web->loadRequest(site.url("/b"));
            if (!RunLoop::main().runUntil([&] { return !web->isLoading() && web->documentTitle() == "Page B"; }, 60))
                std::_Exit(4);
            auto stopped = std::async(std::launch::async, [] { stopAllWorkers(); });
            if (stopped.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
                std::_Exit(5);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A page of one "word" of a hundred thousand joined faces, a <pre> of ten
// thousand lines of a letter under 99 accents, and a letter under 600,000
// accents: what the layout measures
// and what the page draws is each word cut as a label's line is, with a few
// marks per character.
TEST_F(WebViewTest, ALongWordOrLineOfMarksReachesTheMeasurerAndThePainterCut)
{
    std::string faces;
    for (int index = 0; index < 100000; ++index)
        faces += "\U0001F468\u200D";
    std::string const accented = "a" + repeated("\u0301", 99);
    struct Case {
        char const* name;
        std::string page;
    };
    std::vector<Case> const cases {
        { "a word of joined faces", "<p>" + faces + "</p>" },
        { "a <pre> of accented lines", "<pre>" + repeated(accented + "\n", 10000) + "</pre>" },
        { "a word of 600,000 accents", "<p>a" + repeated("\u0301", 600000) + "</p>" },
    };
    struct Longest {
        std::mutex lock;
        std::size_t units { 0 };
        std::size_t marks { 0 };
        int texts { 0 };
        void note(std::string_view text)
        {
            std::size_t run = 0;
            std::size_t most = 0;
            for (std::size_t at = 0; at < text.size();) {
                std::size_t const length = std::min(utf8SequenceLength(static_cast<unsigned char>(text[at])), text.size() - at);
                bool const mark = text.substr(at, length) == "\u0301" || text.substr(at, length) == "\u200D";
                run = mark ? run + 1 : 0;
                most = std::max(most, run);
                at += length;
            }
            std::lock_guard guard(lock);
            units = std::max(units, utf16Length(text));
            marks = std::max(marks, most);
            ++texts;
        }
    };
    class NotingMeasurer final : public TextMeasurer {
    public:
        explicit NotingMeasurer(Longest& longest)
            : m_longest(longest)
        {
        }
        double measureWidth(std::string_view text, Font const& font) override
        {
            m_longest.note(text);
            return m_fixed.widthOf(text, font);
        }
        Size measureSize(std::string_view text, Font const& font, double width, int lines) override { return m_fixed.sizeOf(text, font, width, lines); }
        double lineHeight(Font const& font) override { return m_fixed.lineHeight(font); }

    private:
        Longest& m_longest;
        FixedTextMeasurer m_fixed;
    };
    testing_support::LoopbackServer hostile;
    for (std::size_t index = 0; index < cases.size(); ++index) {
        hostile.server().Get("/" + std::to_string(index), [&cases, index](httplib::Request const&, httplib::Response& response) {
            response.set_content(cases[index].page, "text/html; charset=utf-8");
        });
    }
    hostile.start();
    LayoutBudget const budget(120);
    for (std::size_t index = 0; index < cases.size(); ++index) {
        SCOPED_TRACE(cases[index].name);
        Longest measured;
        Longest drawn;
        TextMeasurer::replaceForTesting(std::make_shared<NotingMeasurer>(measured));
        WebDocumentView::observeDrawnTextForTesting([&drawn](std::string_view text) { drawn.note(text); });
        web->loadRequest(hostile.url("/" + std::to_string(index)));
        ASSERT_TRUE(waitForEnd());
        ASSERT_NE(web->documentTitle(), "Cannot Show Page") << web->documentView()->text().substr(0, 200);
        Renderer::render(*window, 1);
        WebDocumentView::observeDrawnTextForTesting(nullptr);
        EXPECT_GT(measured.texts, 0);
        EXPECT_GT(drawn.texts, 0);
        for (auto const* seen : { &measured, &drawn }) {
            EXPECT_LE(seen->units, kLongestLine);
            EXPECT_LE(seen->marks, kMostMarksPerCharacter);
        }
    }
    hostile.stop();
}

// Tables however they are made: <table> elements, CSS from a page's style
// sheet, a linked one or style attributes, and the tables the layout makes
// around cells that have none. The innermost table holds two cells; within
// the table screen's depth they show side by side, and past it the deep
// tables are flattened as their <table> twin is, the two cells one above the
// other with their text kept.
namespace {

struct TableLevel {
    std::string table, row, cell; // opening tags; a part left empty is made by the layout
};

struct TableKind {
    char const* name;
    std::string head;
    std::vector<TableLevel> levels; // taken in turn from the outermost
};

std::string closing(std::string const& opening)
{
    if (opening.empty())
        return {};
    auto const end = opening.find_first_of(" >");
    return "</" + opening.substr(1, end - 1) + ">";
}

// `depth` tables each inside the one before; the innermost has the cells
// "left" and "right".
std::string nestedTables(TableKind const& kind, int depth)
{
    std::string page = kind.head;
    std::string after;
    for (int level = 0; level < depth; ++level) {
        auto const& parts = kind.levels[std::size_t(level) % kind.levels.size()];
        page += parts.table + parts.row + parts.cell;
        if (level + 1 == depth)
            page += "<p><a href=\"/b\">left</a></p>" + closing(parts.cell) + parts.cell + "<p><a href=\"/b\">right</a></p>";
        after = closing(parts.cell) + closing(parts.row) + closing(parts.table) + after;
    }
    return page + after;
}

std::string arrangement(Rect const& left, Rect const& right)
{
    if (std::abs(right.y() - left.y()) < 1 && right.x() >= left.maxX())
        return "side by side";
    if (right.y() >= left.maxY())
        return "one above the other";
    return "left at " + std::to_string(left.x()) + "," + std::to_string(left.y()) + ", right at " + std::to_string(right.x()) + "," + std::to_string(right.y());
}

}

TEST_F(WebViewTest, TablesNestedPastTheScreenAreFlattenedHoweverTheyAreMade)
{
    TableLevel const tableElements { "<table>", "<tr>", "<td>" };
    TableLevel const classes { "<div class=t>", "", "<div class=c>" };
    std::vector<TableKind> const kinds {
        { "table elements", "", { tableElements } },
        { "a style sheet's classes", "<style>.t { display: table } .r { display: table-row } .c { display: table-cell }</style>",
            { { "<div class=t>", "<div class=r>", "<div class=c>" } } },
        { "a style sheet's element names", "<style>section { display: table } article { display: table-cell }</style>", { { "<section>", "", "<article>" } } },
        { "a linked style sheet", "<link rel=\"stylesheet\" href=\"/tables.css\">", { classes } },
        { "a style sheet's rules over the style attributes",
            "<style>.t { display: table !important } .c { display: table-cell !important }</style>",
            { { "<div class=t style=\"display: block\">", "", "<div class=c style=\"display: block\">" } } },
        { "style attributes", "", { { "<div style=\"color: red; display: table\">", "", "<div style='display:table-cell'>" } } },
        { "cells with no table", "<style>.c { display: table-cell }</style>", { { "", "", "<div class=c>" } } },
        { "inline tables and table elements in turn", "", { { "<span style=\"display:inline-table !important\">", "", "<span style=\"display: table-cell\">" }, tableElements } },
    };
    struct Depth {
        int tables;
        char const* shown;
    };
    Depth const depths[] = { { 2, "side by side" }, { 6, "side by side" }, { 7, "one above the other" }, { 14, "one above the other" } };

    // What is checked is the screening, not the layout's time (see
    // HostilePageTest).
    LayoutBudget const budget(120);
    testing_support::LoopbackServer tables;
    tables.server().Get("/tables.css", [](httplib::Request const&, httplib::Response& response) {
        response.set_content(".t { display: table } .c { display: table-cell }", "text/css");
    });
    std::map<std::string, std::string> pages;
    for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
        for (auto const& depth : depths)
            pages["/" + std::to_string(kind) + "/" + std::to_string(depth.tables)] = nestedTables(kinds[kind], depth.tables);
    }
    tables.server().Get(R"(/\d+/\d+)", [&pages](httplib::Request const& request, httplib::Response& response) {
        response.set_content(pages.at(request.path), "text/html");
    });
    tables.start();
    for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
        for (auto const& depth : depths) {
            SCOPED_TRACE(std::string(kinds[kind].name) + ", " + std::to_string(depth.tables) + " deep");
            web->loadRequest(tables.url("/" + std::to_string(kind) + "/" + std::to_string(depth.tables)));
            ASSERT_TRUE(waitForEnd());
            auto const left = web->frameOfLink("left");
            auto const right = web->frameOfLink("right");
            ASSERT_TRUE(left && right) << web->documentView()->text();
            EXPECT_EQ(arrangement(*left, *right), depth.shown);
        }
    }
    tables.stop();
}

// A table made by CSS whose grid would hold more cells than a table may is
// flattened whole, its text kept; a smaller one shows as a table.
TEST_F(WebViewTest, ATableMadeByAStyleSheetWithMoreCellsThanATableMayHoldIsFlattened)
{
    // `between` goes between the rows and between the cells, as a page
    // written on lines of its own has it: a space there is no cell.
    auto table = [](int rows, int columns, std::string const& between = "") {
        return "<style>.t { display: table } .r { display: table-row } .c { display: table-cell }</style><div class=t>" + between
            + "<div class=r><div class=c><p><a href=\"/b\">left</a></p></div><div class=c><p><a href=\"/b\">right</a></p></div></div>" + between
            + repeated("<div class=r></div>" + between, rows - 2) + "<div class=r>" + between + repeated("<div class=c>c</div>" + between, columns) + "</div>"
            + between + "</div>";
    };
    struct Case {
        char const* name;
        std::string page;
        char const* shown;
    };
    std::vector<Case> const cases {
        { "50 rows of 50 cells", table(50, 50), "side by side" },
        { "80 rows of 80 cells on lines of their own", table(80, 80, "\n  "), "side by side" },
        { "150 rows of 150 cells", table(150, 150), "one above the other" },
    };
    LayoutBudget const budget(120);
    testing_support::LoopbackServer tables;
    for (std::size_t index = 0; index < cases.size(); ++index) {
        tables.server().Get("/" + std::to_string(index), [&cases, index](httplib::Request const&, httplib::Response& response) {
            response.set_content(cases[index].page, "text/html");
        });
    }
    tables.start();
    for (std::size_t index = 0; index < cases.size(); ++index) {
        SCOPED_TRACE(cases[index].name);
        web->loadRequest(tables.url("/" + std::to_string(index)));
        ASSERT_TRUE(waitForEnd());
        auto const left = web->frameOfLink("left");
        auto const right = web->frameOfLink("right");
        ASSERT_TRUE(left && right) << web->documentView()->text().substr(0, 200);
        EXPECT_EQ(arrangement(*left, *right), cases[index].shown);
        auto cellsText = web->documentView()->text();
        std::erase_if(cellsText, [](unsigned char c) { return std::isspace(c); });
        EXPECT_NE(cellsText.find("ccc"), std::string::npos) << "the cells' text is kept";
    }
    tables.stop();
}

TEST_F(WebViewTest, AnAddressIsPercentEscapedBeforeItIsAskedFor)
{
    web->loadRequest(site.url("/b") + "?q=two words");
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(web->documentTitle(), "Page B");
    EXPECT_EQ(web->currentAddress(), site.url("/b") + "?q=two%20words");
}

TEST_F(WebViewTest, ScriptsAreNeverRunAndPlainTextStaysText)
{
    load("/script");
    EXPECT_EQ(web->documentTitle(), "Real title");
    EXPECT_NE(web->documentView()->text().find("Quiet page"), std::string::npos);
    EXPECT_EQ(web->documentView()->text().find("Loud"), std::string::npos);

    load("/plain");
    EXPECT_NE(web->documentView()->text().find("<b>not bold</b>"), std::string::npos);
    EXPECT_EQ(web->documentTitle(), "");
}

}

// A picture that comes after its page lays the page out again, moving what
// lies below it: the view says while pictures are still on their way (a
// failed one counts as come), so that a tap can wait for the page to settle.
TEST_F(WebViewTest, APageSaysWhileItsPicturesAreOnTheirWay)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto const picture = testing_support::solidPNG(200, 150, 40, 90, 200, testing_support::PNGLayout::RGB16);
    site.server().Get("/held.png", [released, picture](httplib::Request const&, httplib::Response& response) {
        released.wait_for(std::chrono::seconds(120));
        response.set_content(picture, "image/png");
    });
    page("/pictured", "text/html", "<html><body><img src=\"/held.png\"><p><a href=\"/b\">Below the picture</a></p></body></html>");
    page("/broken-picture", "text/html", "<html><body><img src=\"/missing\"><p>Text</p></body></html>");

    load("/pictured");
    auto const settled = [&] { return !web->documentView()->isLayingOut() && !web->documentView()->isFetchingPictures(); };
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !web->documentView()->isLayingOut(); }, 120));
    EXPECT_TRUE(web->documentView()->isFetchingPictures());
    auto const before = web->frameOfLink("Below the picture");
    ASSERT_TRUE(before);
    release.set_value();
    ASSERT_TRUE(RunLoop::main().runUntil(settled, 120));
    auto const after = web->frameOfLink("Below the picture");
    ASSERT_TRUE(after);
    EXPECT_GT(after->y(), before->y() + 50) << "the picture pushed the link down";

    load("/broken-picture");
    EXPECT_TRUE(RunLoop::main().runUntil(settled, 120)) << "a picture that failed counts as come";
}
