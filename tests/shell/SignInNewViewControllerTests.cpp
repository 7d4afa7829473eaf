// The sign-in screen: the form's rules, its busy state, the hand-over to
// the screen that asked, its frames on both screen sizes, and the way to
// the sign-up form.

#include "SignInFixture.h"

#include "Classes/shell/SignUpViewController.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"

#include <gtest/gtest.h>

using namespace platform;
using shell_testing::SignInFixture;

namespace {

// Each test starts with the form already presented for `asking` and its entrance run out, so every
// case begins from a resting, editable form. SetUp stops the test early if no form showed.
class SignInScreenTest : public SignInFixture {
protected:
    std::shared_ptr<SignInNewViewController> screen;

    void SetUp() override
    {
        SignInFixture::SetUp();
        // The form is looked up in the driver's chain of presented screens after a zero wait, so
        // it is null when nothing was presented.
        screen = askForSession(asking);
        ASSERT_NE(screen, nullptr);
        // SignInFramesTest shows the logo settled by 0.45 s and every part opaque by 0.65 s, so
        // one second is past the whole entrance.
        TouchDriver::wait(1);
    }

    // typeInto taps each field before typing, so the focus ends in the password field. signInWith
    // relies on this, because it presses return there.
    void typeCredentials(std::string const& name, std::string const& password)
    {
        typeInto(*screen->usernameField(), name);
        typeInto(*screen->passwordField(), password);
    }

    // Types both texts and presses return in the password field.
    void signInWith(std::string const& name, std::string const& password)
    {
        typeCredentials(name, password);
        driver->pressReturn();
    }

    // The open state the busy tests compare against: true only when all four controls are enabled
    // and the spinner is stopped. A single disabled control or a running spinner makes it false.
    bool formIsEditable() const
    {
        return screen->usernameField()->isEnabled() && screen->passwordField()->isEnabled() && screen->signInButton()->isEnabled()
            && screen->signUpButton()->isEnabled() && !screen->signInLoading()->isAnimating();
    }

    // Reads the presented frame, so it gives where the form is drawn while it moves. Other tests
    // compare it to 20, the resting top below the status bar.
    double viewTop() const { return screen->view()->presentedFrame().y(); }
};

}

// The steps run in order on one form, each starting from the state the last one left. The button
// is checked both on the control and through the driver by its title, so the two must agree.
TEST_F(SignInScreenTest, SignInIsEnabledExactlyWhileBothFieldsHoldText)
{
    struct Step {
        char const* what;
        std::function<void()> act;
        bool enabled;
    };
    auto const& user = *screen->usernameField();
    auto const& password = *screen->passwordField();
    // The accented letter goes into the password field, which still has the focus after its erase;
    // any non-empty text counts, even one non-ASCII letter. The erase step taps the name field
    // with nothing typed, then removes its one letter. The space then typed there shows that a
    // whitespace-only name still enables the button.
    Step const steps[] = {
        { "nothing typed", [] {}, false },
        { "a user name only", [&] { typeInto(user, "k"); }, false },
        { "then a password", [&] { typeInto(password, "p"); }, true },
        { "the password erased", [&] { driver->deleteBackward(); }, false },
        { "one accented letter", [&] { driver->type("\xC3\xA9"); }, true },
        { "the user name erased", [&] { typeInto(user, ""); driver->deleteBackward(); }, false },
        { "a space for a name", [&] { driver->type(" "); }, true },
    };
    for (auto const& step : steps) {
        step.act();
        EXPECT_EQ(screen->signInButton()->isEnabled(), step.enabled) << step.what;
        EXPECT_EQ(driver->isEnabled("Sign In"), step.enabled) << step.what;
    }
}

TEST_F(SignInScreenTest, ReturnMovesToThePasswordThenSignsInWithTheTextsAsTyped)
{
    struct Case {
        char const* name;
        char const* password;
        int returnIn;
        int focusAfter; // tag of the field holding the focus, 0 for none
        bool sends;
    };
    // A return in the name field moves the focus on and sends nothing. A return in the password
    // field sends the texts untrimmed, spaces kept, or drops the focus and sends nothing when
    // either text is empty.
    Case const cases[] = {
        { " Kim ", "hunter2 ", SignInNewViewController::kUsernameTag, SignInNewViewController::kPasswordTag, false },
        { " Kim ", "hunter2 ", SignInNewViewController::kPasswordTag, 0, true },
        { "", "hunter2", SignInNewViewController::kPasswordTag, 0, false },
        { "kim", "", SignInNewViewController::kPasswordTag, 0, false },
    };
    for (auto const& test : cases) {
        signedOutAgain();
        // The texts are set directly rather than typed, so no field holds the focus until the tap
        // below picks where return is pressed.
        screen->usernameField()->setText(test.name);
        screen->passwordField()->setText(test.password);
        driver->tap(test.returnIn == SignInNewViewController::kUsernameTag ? *screen->usernameField() : *screen->passwordField());
        TouchDriver::wait(0.5);
        driver->pressReturn();
        TouchDriver::wait(0.5);

        auto focused = driver->firstResponder();
        // No first responder reads as tag 0, matching the cases' "no focus" value.
        EXPECT_EQ(focused ? focused->tag() : 0, test.focusAfter) << test.name << "|" << test.password;
        // Each case expects `sent` to hold only its own request, so the reset between cases must
        // leave it empty.
        ASSERT_EQ(sent.size(), test.sends ? 1u : 0u) << test.name << "|" << test.password;
        if (test.sends) {
            EXPECT_EQ(field(*sent[0], "action"), "login");
            EXPECT_EQ(field(*sent[0], "u"), test.name);
            EXPECT_EQ(field(*sent[0], "p"), test.password);
            // The sent request is settled with a failure before the next case resets the
            // DataSource.
            fail(sent[0]);
            ButtonPanel::resetForTesting();
        } else if (test.focusAfter == 0) {
            // Nothing to send: the keyboard went and the form came back down.
            EXPECT_EQ(viewTop(), 20);
        }
    }
}

// For each kind of failed answer: while the request is out, every control is shut, the button
// reads "Signing in..." with "Sign In" hidden, and the spinner runs. After the answer exactly one
// alert shows, and dismissing it reopens the same form with the typed texts.
TEST_F(SignInScreenTest, WhileBusyTheFormIsShutAndAnyRefusalPutsItBackAsTyped)
{
    struct Case {
        char const* what;
        std::function<void(std::shared_ptr<HttpRequest> const&)> answer;
        std::string alert;
    };
    // A refusal that carries an error code ends here exactly as a plain refusal does: the same
    // alert, and the form stays up.
    Case const cases[] = {
        { "a refusal", [&](auto const& request) { answer(request, R"({"error":"Wrong password."})"); }, "Error|Wrong password.|[OK]" },
        { "a refusal that ends the session", [&](auto const& request) { answer(request, R"({"error":"Session over.","error_code":"102"})"); },
            "Error|Session over.|[OK]" },
        { "an answer that is no JSON", [&](auto const& request) { answer(request, "<html>"); },
            std::string("Error|") + DataSource::kUnreadableAnswerMessage + "|[OK]" },
        { "no connection", [&](auto const& request) { fail(request); }, std::string("Error|") + DataSource::kConnectionFailedMessage + "|[OK]" },
    };
    for (auto const& test : cases) {
        // `sent` and both fields are emptied first, so each case checks only its own request and
        // exactly the texts it typed.
        sent.clear();
        screen->usernameField()->setText("");
        screen->passwordField()->setText("");
        signInWith("kim", "hunter2");
        ASSERT_EQ(sent.size(), 1u) << test.what;
        EXPECT_FALSE(screen->usernameField()->isEnabled());
        EXPECT_FALSE(screen->passwordField()->isEnabled());
        EXPECT_EQ(driver->isEnabled("Signing in..."), false) << test.what;
        EXPECT_FALSE(driver->isTextVisible("Sign In"));
        EXPECT_FALSE(screen->signUpButton()->isEnabled());
        EXPECT_TRUE(screen->signUpButton()->looksDisabled());
        EXPECT_TRUE(screen->signInLoading()->isAnimating());

        test.answer(sent[0]);
        // The wait gives the alert time to appear before its texts are read.
        TouchDriver::wait(1.5);
        EXPECT_EQ(core_testing::alertTexts(), std::vector<std::string> { test.alert }) << test.what;
        ASSERT_TRUE(TouchDriver::pressAlertButton("OK"));
        EXPECT_TRUE(formIsEditable()) << test.what;
        EXPECT_EQ(driver->isEnabled("Sign In"), true) << test.what;
        EXPECT_EQ(screen->usernameField()->text(), "kim");
        EXPECT_EQ(screen->passwordField()->text(), "hunter2");
        EXPECT_EQ(signInScreen(), screen) << test.what << ": still shown, and no second form over it";
    }
}

// On success the DataSource's delegate becomes whatever caller the form was given, even one that
// hears nothing. Only a caller that listens records the response. The form stays shut while it
// closes, and then the asking screen is in front.
TEST_F(SignInScreenTest, ASuccessHandsTheSlotToTheAskingScreenTellsItAndCloses)
{
    struct Case {
        char const* what;
        std::shared_ptr<DataSourceDelegate> caller;
        std::vector<std::string> heard;
    };
    auto silent = std::make_shared<core_testing::SilentScreen>();
    Case const cases[] = {
        { "a caller that listens", asking, { "didGetLoginResponse:yes,(none)" } },
        { "a caller that does not", silent, {} },
    };
    for (auto const& test : cases) {
        asking->heard.clear();
        screen->setCallerViewController(test.caller);
        signInWith("kim", "hunter2");
        ASSERT_EQ(sent.size(), 1u);
        answer(sent[0], R"({"success":"TOKEN-9","userID":"42","username":"kim","usericon":""})");
        EXPECT_EQ(source().delegate(), test.caller) << test.what;
        EXPECT_EQ(asking->heard, test.heard) << test.what;
        EXPECT_FALSE(screen->usernameField()->isEnabled()) << "the form stays shut while it closes";
        TouchDriver::wait(1);
        EXPECT_EQ(signInScreen(), nullptr) << test.what;
        EXPECT_EQ(driver->visibleViewController(), asking);

        // Signed out again for the next case, with a new form up.
        signedOutAgain();
        screen = askForSession(asking);
        ASSERT_NE(screen, nullptr);
        TouchDriver::wait(1);
    }
}

// The form's frame is full width and 480 − 20 = 460 points high, below the status bar. Asking
// again, from another screen or the same one, returns the form already up. Only after it closes
// can a new, distinct form show.
TEST_F(SignInScreenTest, OnlyOneSignInFormIsEverUpAndAnotherMayShowOnceItCloses)
{
    // Every showing stands below the status bar, the first and the next.
    Rect const belowTheStatusBar { 0, 20, 320, 460 };
    EXPECT_EQ(screen->view()->frame(), belowTheStatusBar);
    auto other = std::make_shared<core_testing::RecordingScreen>();
    navigator->firstTab()->pushViewController(other, false);
    EXPECT_EQ(askForSession(other), screen);
    EXPECT_EQ(askForSession(asking), screen);
    int forms = 0;
    for (auto const& shown : driver->presentedChain())
        forms += std::dynamic_pointer_cast<SignInNewViewController>(shown) != nullptr;
    EXPECT_EQ(forms, 1);

    signInWith("kim", "hunter2");
    // at() throws instead of reading past the end if no request was sent.
    answer(sent.at(0), R"({"success":"TOKEN-9","userID":"42","username":"kim"})");
    TouchDriver::wait(1);
    ASSERT_EQ(signInScreen(), nullptr);
    signedOutAgain();
    auto next = askForSession(other);
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, screen);
    TouchDriver::wait(1);
    EXPECT_EQ(next->view()->frame(), belowTheStatusBar);
}

TEST_F(SignInScreenTest, TheSignUpFormOpensOverTheSignInAndLeavesItAsItWas)
{
    typeCredentials("kim", "hun");
    // The keyboard covers the link on the small screen.
    screen->view()->endEditing();
    TouchDriver::wait(0.5);
    // Taken after the keyboard has gone, so the comparison after Cancel is against the resting
    // frame.
    Rect const formFrame = screen->view()->frame();

    ASSERT_TRUE(driver->tapText("Don't have an account? Sign Up"));
    TouchDriver::wait(1);
    auto shown = driver->visibleViewController();
    ASSERT_NE(std::dynamic_pointer_cast<SignUpViewController>(shown), nullptr) << driver->describeScreen();
    EXPECT_TRUE(driver->isTextVisible("Sign Up"));
    ASSERT_TRUE(driver->tapText("Cancel"));
    TouchDriver::wait(1);
    EXPECT_EQ(driver->visibleViewController(), screen);
    EXPECT_EQ(screen->view()->frame(), formFrame);
    EXPECT_EQ(screen->usernameField()->text(), "kim");
    EXPECT_EQ(screen->passwordField()->text(), "hun");
    EXPECT_TRUE(formIsEditable());
    // Opening and cancelling sign-up sends nothing and leaves the sign-in texts and editable state
    // untouched.
    EXPECT_TRUE(sent.empty());
}

// From the password field, the focus wraps round to the name field, and the texts typed so far are
// kept.
TEST_F(SignInScreenTest, TabMovesTheFocusFromFieldToFieldAndRoundAgain)
{
    EXPECT_TRUE(driver->focusNextField());
    EXPECT_EQ(driver->firstResponder(), screen->usernameField());
    driver->type("kim");
    EXPECT_TRUE(driver->focusNextField());
    EXPECT_EQ(driver->firstResponder(), screen->passwordField());
    driver->type("pw");
    EXPECT_TRUE(driver->focusNextField());
    EXPECT_EQ(driver->firstResponder(), screen->usernameField());
    EXPECT_EQ(screen->usernameField()->text(), "kim");
    EXPECT_EQ(screen->passwordField()->text(), "pw");
}

// Uses the bare fixture, so no form is up at the start. A plain delegate is no screen, so nothing
// is presented; a screen gets a cross-dissolving form that records it as the caller.
TEST_F(SignInFixture, ARequestsFormDissolvesInOverTheScreenThatAskedAndNeverWithoutOne)
{
    // A sign-in asked for by something that is not a screen has nothing to
    // stand over.
    EXPECT_EQ(askForSession(std::make_shared<DataSourceDelegate>()), nullptr);

    auto screen = askForSession(asking);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->modalTransitionStyle(), ModalTransitionStyle::CrossDissolve);
    EXPECT_TRUE(screen->animateEntrance());
    EXPECT_EQ(screen->callerViewController(), asking);
}

// After a sign-out the form appears without an entrance: the logo is already at its settled top of
// 35 and every part is opaque.
TEST_F(SignInFixture, AfterASignOutTheFormShowsAtOnceAndAGoneCallerIsLeftOut)
{
    signIn();
    std::weak_ptr<core_testing::RecordingScreen> weakAsking = asking;
    source().signOut();
    TouchDriver::wait(0);
    auto screen = signInScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->animateEntrance());
    EXPECT_EQ(screen->modalTransitionStyle(), ModalTransitionStyle::CrossDissolve);
    EXPECT_EQ(screen->view()->frame(), (Rect { 0, 20, 320, 460 })) << "where the first showing stood";
    EXPECT_EQ(screen->heroLogo()->presentedFrame().y(), 35);
    for (auto const& part : { std::shared_ptr<View>(screen->heroBackground()), screen->signInFieldset(), std::shared_ptr<View>(screen->signUpButton()) })
        EXPECT_EQ(part->alpha(), 1);
    EXPECT_EQ(screen->callerViewController(), asking);

    // The tabs go back to their first screens a second later, which frees
    // the screen that was in front.
    TouchDriver::wait(1.5);
    // Once the tab reset has popped `asking`, dropping this pointer must free it while the form is
    // still up. So the form's hold on its caller does not keep it alive, and a later success sets
    // no delegate.
    asking.reset();
    ASSERT_TRUE(weakAsking.expired());
    ASSERT_EQ(signInScreen(), screen);

    typeInto(*screen->usernameField(), "kim");
    typeInto(*screen->passwordField(), "hunter2");
    driver->pressReturn();
    ASSERT_FALSE(sent.empty());
    answer(sent.back(), R"({"success":"TOKEN-2","userID":"42","username":"kim"})");
    EXPECT_EQ(source().delegate(), nullptr);
    EXPECT_TRUE(source().isLoggedIn());
    TouchDriver::wait(1);
    EXPECT_EQ(signInScreen(), nullptr);
}

namespace {

// One screen height in points. The form's height is that height less the 20-point status bar (480
// gives 460, 568 gives 548). `slides` is true only for the shorter screen.
struct FrameCase {
    int height;
    double loadedLogoTop;
    double formHeight;
    double fieldsetTop;
    bool slides;
};

class SignInFramesTest : public SignInFixture, public ::testing::WithParamInterface<FrameCase> {
protected:
    // Builds the fixture at the case's height instead of the default 480.
    void SetUp() override { setUpSignIn(GetParam().height); }
};

}

TEST_P(SignInFramesTest, TheLogoRisesTheFormFadesInAndOnlyTheSmallScreenSlides)
{
    auto const& expected = GetParam();
    auto screen = askForSession(asking);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->animateEntrance());
    EXPECT_EQ(screen->isFourInch(), !expected.slides);
    EXPECT_EQ(screen->heroLogo()->presentedFrame().y(), expected.loadedLogoTop);
    EXPECT_EQ(screen->slidingView()->frame().height(), expected.formHeight);
    EXPECT_EQ(screen->signInFieldset()->frame().y(), expected.fieldsetTop);
    EXPECT_EQ(screen->view()->frame().y(), 20);

    // Timeline: at 0.25 s the fieldset is still transparent, at 0.45 s the logo has reached 35,
    // and at 0.65 s all three parts are opaque.
    TouchDriver::wait(0.25);
    EXPECT_LT(screen->signInFieldset()->presentedAlpha(), 0.01) << "the form waits for the logo";
    TouchDriver::wait(0.2);
    EXPECT_EQ(screen->heroLogo()->presentedFrame().y(), 35);
    TouchDriver::wait(0.2);
    for (auto const& part : { std::shared_ptr<View>(screen->heroBackground()), screen->signInFieldset(), std::shared_ptr<View>(screen->signUpButton()) })
        EXPECT_EQ(part->presentedAlpha(), 1);

    // When a field takes the focus, the short screen raises the form to kRaisedTop; the tall one
    // keeps it at kRestingTop.
    double const raised = expected.slides ? SignInNewViewController::kRaisedTop : SignInNewViewController::kRestingTop;
    driver->tap(*screen->usernameField());
    TouchDriver::wait(0.3);
    EXPECT_EQ(screen->view()->presentedFrame().y(), raised);
    // Moving to the second field leaves the raised form where it is.
    driver->tap(*screen->passwordField(), 0.01);
    EXPECT_EQ(screen->view()->presentedFrame().y(), raised);
    TouchDriver::wait(0.01);
    EXPECT_EQ(screen->view()->presentedFrame().y(), raised);
    EXPECT_EQ(driver->firstResponder(), screen->passwordField());

    screen->signIn();
    TouchDriver::wait(0.3);
    EXPECT_EQ(screen->view()->presentedFrame().y(), 20);
    // Signing in must leave no keyboard up holding a field.
    EXPECT_FALSE(Keyboard::shared().isVisible() && driver->firstResponder());
}

// Test names come out as "480Points" and "568Points".
INSTANTIATE_TEST_SUITE_P(ScreenSizes, SignInFramesTest,
    ::testing::Values(FrameCase { 480, 174, 460, 145, true }, FrameCase { 568, 218, 548, 155, false }),
    [](auto const& info) { return std::to_string(info.param.height) + "Points"; });

TEST(SignInTextFieldTest, TheTextKeepsClearOfTheFieldsEdges)
{
    // The field's own frame does not enter the result: the second bounds differ from it and are
    // inset the same way.
    SignInTextField field(Rect { 0, 0, 280, 44 });
    for (Rect const bounds : { Rect { 0, 0, 280, 44 }, Rect { 5, 10, 100, 30 } }) {
        // For example, bounds {0,0,280,44} give {14,8,227,28}, and {5,10,100,30} give
        // {19,18,47,14}. The text and editing rectangles must match.
        Rect const inset { bounds.x() + 14, bounds.y() + 8, bounds.width() - 53, bounds.height() - 16 };
        EXPECT_EQ(field.textRectForBounds(bounds), inset);
        EXPECT_EQ(field.editingRectForBounds(bounds), inset);
    }
}
