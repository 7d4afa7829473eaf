// The sign-in form in the desktop window, on SDL's dummy video driver: a
// click focuses a field, typing goes into it, Tab moves to the next field
// and Return is the keyboard's return key.

#include "SignInFixture.h"
#include "app/WindowHost.h"
#include "tests/support/WindowEvents.h"

#include "platform/graphics/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Renderer.h"

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <utility>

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

namespace {

// The rows of `field`'s picture, at two pixels a point, where its text (or
// placeholder) stands: those that differ from the field drawn empty.
std::pair<int, int> inkRows(TextField& field)
{
    auto const drawn = Renderer::render(field, 2);
    std::string const text = field.text();
    std::string const placeholder = field.placeholder();
    field.setText("");
    field.setPlaceholder("");
    auto const empty = Renderer::render(field, 2);
    field.setPlaceholder(placeholder);
    field.setText(text);
    int top = -1, bottom = -1;
    for (int y = 0; drawn && empty && y < drawn->pixelHeight(); ++y) {
        for (int x = 0; x < drawn->pixelWidth(); ++x) {
            auto const a = drawn->pixelAt(x, y);
            auto const b = empty->pixelAt(x, y);
            if (std::abs(int(a.red) - int(b.red)) + std::abs(int(a.green) - int(b.green)) + std::abs(int(a.blue) - int(b.blue)) > 60) {
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }
        }
    }
    return { top, bottom };
}

}

// A placeholder and the text typed in its place stand on one line: the same
// word, typed, takes the rows its placeholder took.
TEST_F(SignInInAWindowTest, APlaceholderAndTheTextTypedInItsPlaceShareOneLine)
{
    auto& field = *screen->usernameField();
    ASSERT_EQ(field.placeholder(), "Username");
    auto const placeholderRows = inkRows(field);
    ASSERT_GE(placeholderRows.first, 0) << "the placeholder shows";

    click(field);
    typeText("Username");
    press(SDLK_TAB);
    ASSERT_EQ(driver->firstResponder(), screen->passwordField());
    auto const textRows = inkRows(field);
    ASSERT_GE(textRows.first, 0) << "the text shows";
    EXPECT_NEAR(textRows.first, placeholderRows.first, 1);
    EXPECT_NEAR(textRows.second, placeholderRows.second, 1);
}
