// The sign-in form in the desktop window, on SDL's dummy video driver: a
// click focuses a field, typing goes into it, Tab moves to the next field
// and Return is the keyboard's return key.

#include "SignInFixture.h"
#include "WindowHost.h"
#include "tests/support/WindowEvents.h"

#include "platform/net/HttpClient.h"

#include <SDL.h>


using namespace platform;

namespace {

class SignInInAWindowTest : public shell_testing::SignInFixture {
protected:
    std::unique_ptr<WindowHost> host;
    std::shared_ptr<SignInNewViewController> screen;

    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SignInFixture::SetUp();
        screen = askForSession(asking);
        ASSERT_NE(screen, nullptr);
        TouchDriver::wait(1);
        host = std::make_unique<WindowHost>(driver->window());
        ASSERT_TRUE(host->open());
        host->pumpOnce();
    }

    void TearDown() override
    {
        host.reset();
        SignInFixture::TearDown();
    }

    void click(View const& view)
    {
        Rect shown = view.convertRect(view.bounds(), nullptr);
        Point pixel = testing_support::windowPixel(*host, { shown.midX(), shown.midY() });
        for (Uint32 type : { SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP })
            host->handleEvent(testing_support::mouseEvent(type, pixel));
    }

    void typeText(char const* text) { host->handleEvent(testing_support::textEvent(text)); }
    void press(SDL_Keycode key) { host->handleEvent(testing_support::keyEvent(key)); }
};

}

TEST_F(SignInInAWindowTest, TypingTabAndReturnFillTheFormAndSignIn)
{
    click(*screen->usernameField());
    typeText("kim");
    press(SDLK_TAB);
    EXPECT_EQ(driver->firstResponder(), screen->passwordField());
    typeText("hunter2");
    EXPECT_EQ(screen->usernameField()->text(), "kim");
    EXPECT_EQ(screen->passwordField()->text(), "hunter2");
    EXPECT_TRUE(sent.empty());

    press(SDLK_RETURN);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(field(*sent[0], "u"), "kim");
    EXPECT_EQ(field(*sent[0], "p"), "hunter2");
    EXPECT_TRUE(driver->isTextVisible("Signing in..."));
}
