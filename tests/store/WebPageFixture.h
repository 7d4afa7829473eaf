#pragma once

#include "Classes/shell/QVShareController.h"
#include "Classes/store/InternetViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/TouchDriver.h"
#include "tests/store/StoreScreenFixture.h"
#include "tests/support/ThemeServiceProcess.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace store_testing {

// A store screen on a 320 x 480 handset beside the real local theme service,
// whose theme and terms pages the browser shows.
class WebPageFixture : public StoreScreenFixture {
protected:
    testing_support::ThemeServiceProcess service;

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(service.start(&error)) << error;
        StoreScreenFixture::SetUp();
        QVShareController::resetForTesting();
    }

    // The stack on screen.
    std::shared_ptr<platform::NavigationController> const& navigation() const { return navigator->stack(); }

    void push(std::shared_ptr<platform::ViewController> const& screen) { show(screen); }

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
        // Shown means laid out with its pictures in: a picture that comes
        // later lays the page out again and can move a link from under a
        // tap aimed at it.
        return platform::RunLoop::main().runUntil(
            [&] {
                auto const& web = *browser.webView();
                return !web.isLoading() && !web.documentView()->isLayingOut() && !web.documentView()->isFetchingPictures();
            },
            60);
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
