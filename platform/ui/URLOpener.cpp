#include "URLOpener.h"

#include "AlertView.h"

#include "platform/foundation/ProcessLauncher.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedSlot.h"

#include <chrono>

namespace platform {

namespace {

// Web pages and mail: the only addresses another program is given.
bool isOpenableAddress(std::string const& url)
{
    if (!url.starts_with("http://") && !url.starts_with("https://") && !url.starts_with("mailto:"))
        return false;
    // No control characters: the address goes to another program.
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

}

URLOpener& URLOpener::shared()
{
    return *SharedSlot<URLOpener>::instance();
}

void URLOpener::resetForTesting()
{
    SharedSlot<URLOpener>::reset();
}

bool URLOpener::canOpen(std::string const& url) const
{
    return isOpenableAddress(url);
}

bool URLOpener::open(std::string const& url)
{
    m_opened.push_back(url);
    if (!m_handler)
        return canOpen(url);
    bool const handedOn = m_handler(url);
    // An address of another kind is the caller's to refuse.
    if (!handedOn && canOpen(url))
        sayNotOpened(url, Failure::NoOpener);
    return handedOn;
}

void URLOpener::didNotOpen(std::string const& url)
{
    sayNotOpened(url, Failure::OpenerFailed);
}

void URLOpener::sayNotOpened(std::string const& url, Failure failure)
{
    bool const mail = url.starts_with("mailto:");
    std::string const message = failure == Failure::NoOpener
        ? std::string("This computer has no program to open ") + (mail ? "mail" : "web pages") + " with (" + kDesktopOpener + " is not installed)."
        : std::string("The desktop's opener (") + kDesktopOpener + ") could not open " + (mail ? "the mail program." : "the page.");
    std::make_shared<AlertView>(mail ? "Cannot Open Mail" : "Cannot Open Page", message, std::weak_ptr<AlertViewDelegate> {}, "OK")->show();
}

bool URLOpener::openWithDesktop(std::string const& url)
{
    if (!isOpenableAddress(url))
        return false;
    // Started and left to run: a browser that stays in front must not hold
    // the app's loop until it closes. How the opener ends comes back to
    // the loop, if the loop is still there.
    auto const loop = RunLoop::main().handle();
    auto const started = std::chrono::steady_clock::now();
    return ProcessLauncher::shared().startWatching(kDesktopOpener, { url }, [loop, url, started](int status) {
        auto const took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (status != 0 && took < kOpenerVerdictSeconds)
            loop.post([url] { URLOpener::shared().didNotOpen(url); });
    });
}

}
