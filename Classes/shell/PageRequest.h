#pragma once

#include "platform/foundation/Lifetime.h"
#include "QVViewController.h"

#include "platform/graphics/Geometry.h"
#include "platform/ui/Button.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {
class TableView;
class View;
}

// The one request whose answer a page shows (a theme, a profile, a list of
// comments), with the page's loading look over its list area. While it is
// out the spinner turns over "Loading..."; when it fails the page says so,
// and a tap anywhere on the list area asks again. A sign-in asks again too,
// when the request failed or waited for one.
class PageRequest {
public:
    // `send` makes the request and answers whether it went out (not when a
    // sign-in comes first). The request keeps it, so it holds its page
    // weakly.
    PageRequest(platform::View& view, platform::Rect const& list, std::function<bool()> send);
    PageRequest(PageRequest const&) = delete;
    PageRequest& operator=(PageRequest const&) = delete;

    void send();
    // The answer is in: the look goes and `table` shows it.
    void answered(platform::TableView* table);
    void failed();
    // The service will not give what was asked (it does not exist): the
    // page says so in its `message`, and offers no retry that could only
    // meet the same answer.
    void refused(std::string const& message);

    QVViewController::LoadingLook const& look() const { return m_look; }
    std::shared_ptr<platform::Button> const& retryButton() const { return m_retry; }

private:
    QVViewController::LoadingLook m_look;
    std::shared_ptr<platform::Button> m_retry;
    std::function<bool()> m_send;
    // Nothing is out: the request failed, or waits for a sign-in.
    bool m_awaitingRetry { false };
    // The tap's and the sign-in's calls run only while this lives, so that
    // none reaches a request that has gone.
    platform::LifetimeToken m_lifetime;
};
