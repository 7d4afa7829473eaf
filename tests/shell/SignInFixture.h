#pragma once

#include "tests/shell/ScreenFixture.h"

#include "Classes/shell/SignInNewViewController.h"
#include "Classes/shell/SignInTextField.h"
#include "platform/foundation/SecureStore.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"

#include <memory>
#include <string>

namespace shell_testing {

// The recording navigator's tabs in a window with the shell's prompts
// showing the real sign-in screen, and a screen on the first tab, over which
// the form shows, that asks for a session.
class SignInFixture : public ScreenFixture {
protected:
    std::shared_ptr<core_testing::RecordingScreen> asking;

    void SetUp() override { setUpSignIn(480); }

    void setUpSignIn(int height)
    {
        setUpScreen(height);
        platform::Keyboard::resetForTesting();
        asking = std::make_shared<core_testing::RecordingScreen>();
        asking->setTitle("Mine");
        navigator->firstTab()->pushViewController(asking, false);
        navigator->tabs()->setSelectedIndex(0);
        platform::TouchDriver::wait(0);
    }

    void TearDown() override
    {
        ScreenFixture::TearDown();
    }

    // The sign-in screen shown in front, if any.
    std::shared_ptr<SignInNewViewController> signInScreen() const
    {
        for (auto const& screen : driver->presentedChain()) {
            if (auto signIn = std::dynamic_pointer_cast<SignInNewViewController>(screen))
                return signIn;
        }
        return nullptr;
    }

    // A request made while signed out, as every screen's first one is.
    std::shared_ptr<SignInNewViewController> askForSession(std::shared_ptr<DataSourceDelegate> const& sender)
    {
        source().loginFromSender(sender);
        platform::TouchDriver::wait(0);
        return signInScreen();
    }

    void typeInto(platform::TextField const& field, std::string const& text)
    {
        driver->tap(field);
        driver->type(text);
    }

    // A new DataSource with nobody signed in and no session stored.
    void signedOutAgain()
    {
        platform::SecureStore::shared().set("token", "");
        freshDataSource();
    }
};

}
