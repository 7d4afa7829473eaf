// The sign-up form: its rows, the checks in their order, the request, the
// answers, the return chain, the room made for the keyboard and the terms.

#include "tests/shell/ScreenFixture.h"

#include "Classes/shell/SignUpViewController.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"

#include <gtest/gtest.h>

using namespace platform;
using shell_testing::ScreenFixture;

namespace {

// Each test gets a fresh sign-up screen wrapped in its own navigation controller and presented on
// the tabs without animation; the helpers below read and write the five fields in form order.
class SignUpTest : public ScreenFixture {
protected:
    std::shared_ptr<SignUpViewController> screen;
    std::shared_ptr<NavigationController> navigation;

    void SetUp() override
    {
        ScreenFixture::SetUp();
        // The keyboard state is reset before the screen is built, so the inset test starts from a
        // table with no keyboard room.
        Keyboard::resetForTesting();
        screen = std::make_shared<SignUpViewController>();
        // The form sits on its own navigation stack, so the terms page can be pushed onto it;
        // isShown compares what is presented against this controller.
        navigation = NavigationController::withRoot(screen);
        navigator->tabs()->present(navigation, false);
        TouchDriver::wait(0);
    }

    void TearDown() override
    {
        ScreenFixture::TearDown();
    }

    // Form order is username, password, confirm password, email, confirm email. It matches the
    // accessory tags 1 to 5, the order fill uses and the order Return walks.
    std::vector<std::shared_ptr<TextField>> fields() const
    {
        return { screen->userNameTextField(), screen->passwordTextField(), screen->confirmPasswordTextField(), screen->emailTextField(),
            screen->confirmEmailTextField() };
    }

    // Texts are given in field order, and any field past the end of the list gets an empty string.
    // So {} empties all five fields, and a four-item list leaves confirm email empty.
    void fill(std::vector<std::string> const& texts)
    {
        auto all = fields();
        for (std::size_t index = 0; index < all.size(); ++index)
            all[index]->setText(index < texts.size() ? texts[index] : "");
    }

    // Returns true only when every field's enabled state equals the argument, so a mixed form
    // gives false for both true and false.
    bool fieldsEnabled(bool enabled) const
    {
        for (auto const& field : fields()) {
            if (field->isEnabled() != enabled)
                return false;
        }
        return true;
    }

    // Becomes false once the form's navigation controller is dismissed.
    bool isShown() const { return presented() == navigation; }
};

}

TEST_F(SignUpTest, FiveLabelledRowsInThreeGroupsWithTheTermsBelow)
{
    for (auto const* text : { "Sign Up", "Cancel", "Go", "Username", "Password", "Email", "Required" })
        EXPECT_TRUE(driver->isTextVisible(text)) << text << "\n"
                                                 << driver->describeScreen();
    auto& table = *screen->scrollView();
    // Three groups: username alone, then password with its confirm, then email with its confirm.
    ASSERT_EQ(table.numberOfSections(), 3);
    EXPECT_EQ(table.numberOfRowsInSection(0), 1);
    EXPECT_EQ(table.numberOfRowsInSection(1), 2);
    EXPECT_EQ(table.numberOfRowsInSection(2), 2);
    struct Row {
        IndexPath path;
        char const* title;
        int tag;
    };
    // Both confirm rows share the title "Confirm", so only the accessory tag tells them apart.
    Row const rows[] = { { { 0, 0 }, "Username", 1 }, { { 1, 0 }, "Password", 2 }, { { 1, 1 }, "Confirm", 3 }, { { 2, 0 }, "Email", 4 }, { { 2, 1 }, "Confirm", 5 } };
    for (auto const& row : rows) {
        auto cell = table.cellForRowAtIndexPath(row.path);
        ASSERT_NE(cell, nullptr) << row.tag;
        EXPECT_EQ(cell->textLabel()->text(), row.title);
        ASSERT_NE(cell->accessoryView(), nullptr);
        EXPECT_EQ(cell->accessoryView()->tag(), row.tag);
        EXPECT_EQ(cell->selectionStyle(), TableViewCellSelectionStyle::None);
    }
    EXPECT_TRUE(screen->passwordTextField()->isSecureTextEntry());
    EXPECT_EQ(screen->passwordTextField()->placeholder(), "\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF");
    EXPECT_EQ(screen->confirmEmailTextField()->returnKeyType(), ReturnKeyType::Go);
    EXPECT_EQ(screen->emailTextField()->keyboardType(), KeyboardType::EmailAddress);
    // The terms page is the configured web base URL followed by "/terms/".
    EXPECT_EQ(SignUpViewController::termsAddress(), Settings::shared().webBaseURL + "/terms/");
    EXPECT_FALSE(screen->activityView()->isAnimating());
}

TEST_F(SignUpTest, TheChecksRunInOrderAndOnlyTheFirstFailureShows)
{
    struct Case {
        char const* what;
        std::vector<std::string> texts;
        char const* alert; // null: the form is sent
    };
    // The cases rely on check order. "Passwords and e-mails differ" breaks two rules but shows
    // only the password alert. Differences in case alone count as a mismatch. The last case's
    // spaces must survive into the request.
    Case const cases[] = {
        { "all empty", {}, "Please fill in all fields." },
        { "one empty", { "kim", "pw", "pw", "k@x.org", "" }, "Please fill in all fields." },
        { "passwords and e-mails differ", { "kim", "pw1", "pw2", "a@x.org", "b@x.org" }, "Passwords don't match." },
        { "passwords differ in case only", { "kim", "Secret", "secret", "k@x.org", "k@x.org" }, "Passwords don't match." },
        { "e-mails differ in case only", { "kim", "pw", "pw", "K@x.org", "k@x.org" }, "Emails don't match." },
        { "all good", { " kim ", "pw ", "pw ", "k@x.org", "k@x.org" }, nullptr },
    };
    for (auto const& test : cases) {
        // Cleared each round, so the size checks count only this case's requests.
        sent.clear();
        fill(test.texts);
        ASSERT_TRUE(driver->tapText("Go")) << test.what;
        if (test.alert) {
            EXPECT_EQ(core_testing::alertTexts(), std::vector<std::string> { std::string("Error|") + test.alert + "|[OK]" }) << test.what;
            EXPECT_TRUE(sent.empty()) << test.what;
            EXPECT_TRUE(fieldsEnabled(true)) << test.what;
            // The alert is dismissed before the next case, so alertTexts holds exactly one entry
            // per failing case.
            ASSERT_TRUE(TouchDriver::pressAlertButton("OK"));
            continue;
        }
        EXPECT_TRUE(core_testing::alertTexts().empty());
        ASSERT_EQ(sent.size(), 1u);
        // The request carries action "register" plus u, p and email exactly as typed, surrounding
        // spaces included. The confirm fields are not sent.
        EXPECT_EQ(ownFields(*sent[0]), (core_testing::Pairs { { "action", "register" }, { "u", " kim " }, { "p", "pw " }, { "email", "k@x.org" } }));
        // While the request is out, the fields are disabled and the spinner runs, but both bar
        // buttons stay enabled.
        EXPECT_TRUE(fieldsEnabled(false));
        EXPECT_TRUE(screen->activityView()->isAnimating());
        EXPECT_EQ(driver->isEnabled("Go"), true) << "Go stays on while the request is out";
        EXPECT_EQ(driver->isEnabled("Cancel"), true);
        // The screen is the data source's delegate while waiting, which is how the answer reaches
        // it.
        EXPECT_EQ(source().delegate().get(), static_cast<DataSourceDelegate*>(screen.get()));
        // The bar's Go asks again while the first request is out.
        ASSERT_TRUE(driver->tapText("Go"));
        // "All good" is the last case, so the disabled form and the two requests left behind
        // affect no other case.
        EXPECT_EQ(sent.size(), 2u);
    }
}

TEST_F(SignUpTest, SuccessIsConfirmedAndDismissingTheAlertClosesTheForm)
{
    fill({ "kim", "pw", "pw", "k@x.org", "k@x.org" });
    screen->signUpButtonAction();
    ASSERT_EQ(sent.size(), 1u);
    // The "success" value becomes the message of an alert titled "Success".
    answer(sent[0], R"({"success":"Welcome aboard!"})");
    EXPECT_EQ(core_testing::alertTexts(), std::vector<std::string> { "Success|Welcome aboard!|[OK]" });
    ASSERT_EQ(TouchDriver::alerts().size(), 1u);
    // Pressing this tagged alert's OK is what closes the form. Until then the form stays shown and
    // disabled, and signing up has not logged anyone in.
    EXPECT_EQ(TouchDriver::alerts()[0]->tag(), SignUpViewController::kSuccessAlertTag);
    EXPECT_TRUE(fieldsEnabled(false));
    EXPECT_FALSE(screen->activityView()->isAnimating());
    EXPECT_FALSE(source().isLoggedIn());
    EXPECT_TRUE(isShown());

    ASSERT_TRUE(TouchDriver::pressAlertButton("OK"));
    // One second of the clock lets the dismissal finish before isShown is checked.
    TouchDriver::wait(1);
    EXPECT_FALSE(isShown());
}

TEST_F(SignUpTest, AFailureIsShownAndTheFormComesBackAsTyped)
{
    struct Case {
        char const* what;
        std::function<void(std::shared_ptr<HttpRequest> const&)> answer;
        std::string alert;
    };
    // The server's "error" text is shown as is, without its error_code. A failed connection shows
    // the data source's fixed connection message instead.
    Case const cases[] = {
        { "a refusal", [&](auto const& request) { answer(request, R"({"error":"That name is taken.","error_code":"102"})"); },
            "Error|That name is taken.|[OK]" },
        { "no connection", [&](auto const& request) { fail(request); }, std::string("Error|") + DataSource::kConnectionFailedMessage + "|[OK]" },
    };
    for (auto const& test : cases) {
        sent.clear();
        fill({ "kim", "pw", "pw", "k@x.org", "k@x.org" });
        screen->signUpButtonAction();
        ASSERT_EQ(sent.size(), 1u);
        test.answer(sent[0]);
        TouchDriver::wait(1.5);
        EXPECT_EQ(core_testing::alertTexts(), std::vector<std::string> { test.alert }) << test.what;
        ASSERT_TRUE(TouchDriver::pressAlertButton("OK"));
        // After OK, the form is editable again with the typed text kept, the spinner stops, and
        // the form remains presented.
        EXPECT_TRUE(fieldsEnabled(true)) << test.what;
        EXPECT_EQ(screen->userNameTextField()->text(), "kim");
        EXPECT_FALSE(screen->activityView()->isAnimating());
        EXPECT_TRUE(isShown()) << test.what;
    }
}

TEST_F(SignUpTest, CancelDuringTheRequestClosesTheFormAndTheLateAnswerReachesNobody)
{
    fill({ "kim", "pw", "pw", "k@x.org", "k@x.org" });
    ASSERT_TRUE(driver->tapText("Go"));
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_TRUE(driver->tapText("Cancel"));
    TouchDriver::wait(1);
    EXPECT_FALSE(isShown());
    // Cancel detaches the screen from the data source, so the success answer sent below raises no
    // alert.
    EXPECT_EQ(source().delegate(), nullptr);

    answer(sent[0], R"({"success":"Welcome aboard!"})");
    EXPECT_TRUE(core_testing::alertTexts().empty());
}

TEST_F(SignUpTest, ReturnWalksTheFieldsAndTheLastSubmitsOnceAfterAMoment)
{
    driver->tap(*screen->userNameTextField());
    std::string const typed[] = { "kim", "pw", "pw", "k@x.org", "k@x.org" };
    auto all = fields();
    for (std::size_t index = 0; index < all.size(); ++index) {
        // Focus is checked before typing each field, so a Return that skips or stays on a field
        // fails at that index.
        ASSERT_EQ(driver->firstResponder(), all[index]) << index;
        driver->type(typed[index]);
        if (index + 1 < all.size())
            driver->pressReturn();
    }
    EXPECT_TRUE(sent.empty()) << "return only moves the focus";
    // Timeline: Return on the last field at t=0, refocus and press again at 0.1, nothing sent at
    // 0.25, one request at 0.35, still one at 1.35. The second press adds no second submit.
    driver->pressReturn();
    TouchDriver::wait(0.1);
    // A second press on the last field before the submit adds nothing.
    ASSERT_TRUE(screen->confirmEmailTextField()->becomeFirstResponder());
    driver->pressReturn();
    TouchDriver::wait(0.15);
    EXPECT_TRUE(sent.empty()) << "the submit waits 0.3 s";
    TouchDriver::wait(0.1);
    ASSERT_EQ(sent.size(), 1u);
    TouchDriver::wait(1);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(field(*sent[0], "email"), "k@x.org");
}

TEST_F(SignUpTest, TheKeyboardGetsRoomOnceAndGivesItBackWhenItGoes)
{
    auto& table = *screen->scrollView();
    EXPECT_EQ(table.contentInset(), EdgeInsets {});
    driver->tap(*screen->userNameTextField());
    // The keyboard adds 255 points of bottom content inset and 220 points of bottom indicator
    // inset.
    EXPECT_EQ(table.contentInset(), (EdgeInsets { 0, 0, 255, 0 }));
    EXPECT_EQ(table.scrollIndicatorInsets(), (EdgeInsets { 0, 0, 220, 0 }));
    driver->tap(*screen->emailTextField());
    // Moving focus while the keyboard is up keeps the inset at 255 rather than adding another 255.
    EXPECT_EQ(table.contentInset(), (EdgeInsets { 0, 0, 255, 0 }));
    TouchDriver::wait(0.5);
    // The confirm row goes to the top; others only come into view.
    ASSERT_TRUE(screen->confirmEmailTextField()->becomeFirstResponder());
    TouchDriver::wait(0.5);
    Rect const confirmRow = table.rectForRowAtIndexPath({ 2, 1 });
    // The table scrolls the confirm row's top to the top edge, clamped to the furthest offset the
    // table allows.
    EXPECT_EQ(table.contentOffset().y, std::min(confirmRow.y(), table.maximumOffset().y));
    Rect const shown = table.convertRect(confirmRow, nullptr);
    // Compared in window coordinates: the row's bottom must be at or above the keyboard's top.
    EXPECT_LE(shown.maxY(), Keyboard::shownFrame().y()) << "the row stays above the keyboard";

    // Ending editing hides the keyboard, and after half a second both insets return to zero.
    screen->view()->endEditing();
    TouchDriver::wait(0.5);
    EXPECT_EQ(table.contentInset(), EdgeInsets {});
    EXPECT_EQ(table.scrollIndicatorInsets(), EdgeInsets {});
}

TEST_F(SignUpTest, TheTermsFooterNamesTheTermsPageAndOpensIt)
{
    std::string const address = SignUpViewController::termsAddress();
    // The footer text is matched exactly: it starts with a newline and ends with the address and a
    // period.
    std::string const terms = "\nBy tapping Go, you agree to\nQuorvalent's Terms of Service at\n" + address + ".";
    ASSERT_TRUE(driver->isTextVisible(terms)) << driver->describeScreen();
    ASSERT_TRUE(driver->tapText(terms));
    TouchDriver::wait(1);
    // The web page opens on the form's own stack.
    EXPECT_EQ(navigator->asked, (std::vector<std::string> { "web " + address }));
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(navigation->topViewController()->title(), "web " + address);
}
