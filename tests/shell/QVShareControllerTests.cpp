// The share controller: its "Share" sheet and what each entry leaves behind
// (a compose screen and what it would have sent, the pasteboard, an address
// handed to the desktop), and the address and title it forgets afterwards.

#include "Classes/shell/QVShareController.h"
#include "tests/shell/ScreenFixture.h"

#include "platform/social/ComposeViewController.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextView.h"
#include "platform/ui/URLOpener.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;

namespace {

// The page address expected for theme "101": the web base URL that SetUp installs, followed by the
// theme path.
constexpr char const* kThemePage = "http://127.0.0.1:8080/themes/101";

class QVShareControllerTest : public shell_testing::ScreenFixture {
protected:
    // Shows a Browse page to share from, and installs settings whose base URL builds kThemePage
    // and whose handle appears in the tweet text. It then clears shared records and waits a second
    // for the screen to settle.
    void SetUp() override
    {
        ScreenFixture::SetUp();
        show(std::make_shared<StandInViewController>("BrowseViewController", "Browse"));
        auto settings = Settings::shared();
        settings.webBaseURL = "http://127.0.0.1:8080/";
        settings.values["social_handle"] = "@qvtest";
        Settings::install(settings);
        resetShared();
        TouchDriver::wait(1);
    }

    // Clears the shared state of the share controller, compose screen, URL opener and pasteboard,
    // so that no case sees records left by the previous one.
    static void resetShared()
    {
        QVShareController::resetForTesting();
        ComposeViewController::resetForTesting();
        URLOpener::resetForTesting();
        Pasteboard::resetForTesting();
    }

    static QVShareController& share() { return QVShareController::shareController(); }
    std::shared_ptr<ViewController> browse() const { return topPage(); }

    // Picks an entry of the open sheet as a person does.
    void choose(std::string const& entry)
    {
        ASSERT_TRUE(driver->tapText(entry)) << driver->describeScreen();
        TouchDriver::wait(1);
    }

    // Null when nothing is presented or the presented controller is not a compose screen.
    std::shared_ptr<ComposeViewController> composer() const { return std::dynamic_pointer_cast<ComposeViewController>(presented()); }

    // For a person to look at: QV_SHOTS names a folder for the picture.
    void keepShot(std::string const& name) const
    {
        if (char const* folder = std::getenv("QV_SHOTS"))
            Renderer::writePNG(*window, std::filesystem::path(folder) / (name + ".png"), 1);
    }

    static std::vector<std::string> sheetEntries()
    {
        auto sheets = ActionSheet::visibleSheets();
        // Titles of the most recently shown sheet, or none when no sheet is visible.
        return sheets.empty() ? std::vector<std::string> {} : sheets.back()->buttonTitles();
    }
};

}

TEST_F(QVShareControllerTest, AThemeSharesItsWebPageThroughTheShareSheetWithItsEntriesInOrder)
{
    // Sharing a theme records its page address and title, then shows one "Share" sheet from the
    // browse page's view with its entries in a fixed order, Cancel last.
    share().shareThemeWithID("101", "Neon", browse());
    EXPECT_EQ(share().targetURL(), kThemePage);
    EXPECT_EQ(share().targetTitle(), "Neon");
    auto sheets = ActionSheet::visibleSheets();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0]->title(), "Share");
    EXPECT_EQ(sheets[0]->shownFrom(), browse()->view());
    EXPECT_EQ(sheetEntries(), (std::vector<std::string> { "Twitter", "Facebook", "Email", "Copy Link", "Open in Safari", "Cancel" }));
    EXPECT_TRUE(driver->isTextVisible("Open in Safari")) << driver->describeScreen();
    TouchDriver::wait(1);
    keepShot("share-sheet");
}

TEST_F(QVShareControllerTest, EachEntryLeavesWhatItShouldAndTheTargetIsForgottenAfterwards)
{
    // Quoted title, a colon, a blank line, then the page address.
    std::string const mailBody = std::string("Check out the theme \"Neon\" on Quorvalent:\n\n") + kThemePage;
    struct Case {
        std::string entry;
        // The compose screen's title and its send button, when one rises.
        std::string heading;
        std::string sendButton;
        std::vector<ComposeViewController::Sent> outbox;
        std::vector<std::string> opened;
        std::string pasteboard;
    };
    // Twitter and Facebook put the address in the attached links, not the text. Email both
    // composes a message and opens a mailto address carrying the same body percent-encoded. Copy
    // Link only fills the pasteboard, the open entry only opens the page, and Cancel leaves
    // nothing.
    std::vector<Case> const cases {
        { "Twitter", "Tweet", "Send", { { ComposeService::Twitter, "\"Neon\" on @qvtest:", { kThemePage } } }, {}, "" },
        { "Facebook", "Facebook", "Post", { { ComposeService::Facebook, "Check out the theme \"Neon\" on Quorvalent.", { kThemePage } } }, {}, "" },
        { "Email", "New Message", "Send", { { ComposeService::Mail, mailBody, {} } },
            { "mailto:?body=Check%20out%20the%20theme%20%22Neon%22%20on%20Quorvalent%3A%0A%0Ahttp%3A%2F%2F127.0.0.1%3A8080%2Fthemes%2F101" }, "" },
        { "Copy Link", "", "", {}, {}, kThemePage },
        { "Open in Safari", "", "", {}, { kThemePage }, "" },
        { "Cancel", "", "", {}, {}, "" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.entry);
        resetShared();
        share().shareThemeWithID("101", "Neon", browse());
        choose(test.entry);
        // Whatever the entry, the address and title are cleared once it is chosen.
        EXPECT_FALSE(share().targetURL()) << "the address is let go";
        EXPECT_FALSE(share().targetTitle());
        EXPECT_TRUE(ActionSheet::visibleSheets().empty());
        EXPECT_TRUE(AlertView::visibleAlerts().empty());
        // Only entries that raise a compose screen have a heading. The outbox must stay empty
        // until Send is tapped.
        if (!test.heading.empty()) {
            auto sheet = composer();
            ASSERT_NE(sheet, nullptr) << "the root controller presents the compose screen";
            EXPECT_TRUE(driver->isTextVisible(test.heading)) << driver->describeScreen();
            EXPECT_TRUE(ComposeViewController::outbox().empty()) << "nothing goes before Send";
            ASSERT_TRUE(driver->tapText(test.sendButton)) << driver->describeScreen();
            TouchDriver::wait(1);
        }
        EXPECT_EQ(presented(), nullptr) << "every compose screen closes once sent";
        EXPECT_EQ(ComposeViewController::outbox(), test.outbox);
        EXPECT_EQ(URLOpener::shared().openedURLs(), test.opened);
        EXPECT_EQ(Pasteboard::general().string(), test.pasteboard);
        // The change count is 1 only for Copy Link, so no other entry writes the pasteboard, not
        // even an empty string.
        EXPECT_EQ(Pasteboard::general().changeCount(), test.pasteboard.empty() ? 0 : 1);
    }
}

TEST_F(QVShareControllerTest, APlainAddressIsSharedWithoutATitleEvenAfterATheme)
{
    // A theme shared and cancelled first, to show that its title does not carry over to the plain
    // address.
    share().shareThemeWithID("101", "Neon", browse());
    choose("Cancel");

    struct Case {
        std::string entry;
        ComposeService service;
        std::string text;
    };
    Case const cases[] = {
        { "Email", ComposeService::Mail, "http://example.com/page" },
        { "Twitter", ComposeService::Twitter, "" },
        { "Facebook", ComposeService::Facebook, "" },
    };
    // For a plain address, Email puts it in the text with no links, while Twitter and Facebook
    // start with empty text and the address as a link.
    for (auto const& test : cases) {
        SCOPED_TRACE(test.entry);
        share().shareURL("http://example.com/page", browse());
        EXPECT_FALSE(share().targetTitle());
        choose(test.entry);
        auto sheet = composer();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->service(), test.service);
        EXPECT_EQ(sheet->text(), test.text);
        EXPECT_EQ(sheet->urls(), test.service == ComposeService::Mail ? std::vector<std::string> {} : std::vector<std::string> { "http://example.com/page" });
        ASSERT_TRUE(driver->tapText("Cancel"));
        TouchDriver::wait(1);
        EXPECT_EQ(presented(), nullptr) << "a cancelled compose screen closes too";
    }
    EXPECT_TRUE(ComposeViewController::outbox().empty()) << "nothing cancelled is sent";
    EXPECT_TRUE(URLOpener::shared().openedURLs().empty());
}

// With sending turned off for a service, choosing it shows one alert (title|message|[buttons]) and
// no compose screen. The target is still cleared once OK is tapped.
TEST_F(QVShareControllerTest, WithoutAnAccountAnAlertSaysSoAndNothingIsComposed)
{
    struct Case {
        std::string entry;
        ComposeService service;
        std::string alert;
    };
    Case const cases[] = {
        { "Twitter", ComposeService::Twitter, "No Twitter Accounts|There are no Twitter accounts configured. You can add an account in Settings.|[OK]" },
        { "Email", ComposeService::Mail, "No E-mail Accounts|There are no e-mail accounts configured. You can add an account in Settings.|[OK]" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.entry);
        resetShared();
        ComposeViewController::setCanSendForTesting(test.service, false);
        share().shareThemeWithID("101", "Neon", browse());
        choose(test.entry);
        EXPECT_EQ(core_testing::alertTexts(), std::vector<std::string> { test.alert });
        EXPECT_EQ(presented(), nullptr);
        ASSERT_TRUE(driver->tapText("OK"));
        TouchDriver::wait(1);
        EXPECT_TRUE(AlertView::visibleAlerts().empty());
        EXPECT_FALSE(share().targetURL());
    }
}

TEST_F(QVShareControllerTest, TheComposeScreenSendsWhatThePersonEdited)
{
    share().shareURL("http://example.com/page", browse());
    choose("Twitter");
    ASSERT_NE(composer(), nullptr);
    // setInitialText returns false once the screen is showing.
    EXPECT_FALSE(composer()->setInitialText("late")) << "the text is fixed once the screen shows";
    EXPECT_TRUE(driver->isTextVisible("http://example.com/page")) << driver->describeScreen();
    auto textViews = driver->viewsOfClass<TextView>();
    ASSERT_EQ(textViews.size(), 1u);
    driver->tap(*textViews.front());
    // The outbox holds exactly "Look". The tweet text starts empty for a plain address, and the
    // address stays a separate link even though it shows on screen.
    driver->type("Look");
    keepShot("compose");
    ASSERT_TRUE(driver->tapText("Send"));
    TouchDriver::wait(1);
    ASSERT_EQ(ComposeViewController::outbox().size(), 1u);
    EXPECT_EQ(ComposeViewController::outbox()[0].text, "Look");
}
