#pragma once

#include "Classes/shell/QVShareController.h"
#include "Classes/store/InternetViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/TouchDriver.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/ThemeServiceProcess.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace store_testing {

// The root tab bar controller on a 320 x 480 handset beside the real local
// theme service, whose theme and terms pages the browser shows.
class WebPageFixture : public shell_testing::TabsFixture {
protected:
    testing_support::ThemeServiceProcess service;

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(service.start(&error)) << error;
        TabsFixture::SetUp();
        QVShareController::resetForTesting();
        tabs->setSelectedIndex(1);
        platform::TouchDriver::wait(0.5);
    }

    void TearDown() override
    {
        TabsFixture::TearDown();
    }

    // The Browse tab's stack, on screen.
    std::shared_ptr<platform::NavigationController> const& navigation() const { return tabs->tab2(); }

    void push(std::shared_ptr<platform::ViewController> const& screen)
    {
        navigation()->pushViewController(screen, false);
        platform::TouchDriver::wait(0.5);
    }

    // A browser on `address`, pushed.
    std::shared_ptr<InternetViewController> openBrowser(std::string const& address)
    {
        auto browser = std::make_shared<InternetViewController>();
        browser->setLoadWithURL(address);
        push(browser);
        return browser;
    }

    static bool waitForPage(InternetViewController const& browser)
    {
        return platform::RunLoop::main().runUntil([&] { return !browser.webView()->isLoading(); }, 60);
    }

    // Taps the page's link whose text holds `text`, where it shows.
    bool tapLink(InternetViewController& browser, std::string const& text)
    {
        auto link = browser.webView()->frameOfLink(text);
        if (!link)
            return false;
        auto centre = browser.webView()->convertPoint({ link->x() + 4, link->y() + link->height() / 2 }, nullptr);
        return driver->tap(centre);
    }
};

}
