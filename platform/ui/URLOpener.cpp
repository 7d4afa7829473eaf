#include "URLOpener.h"

#include "platform/foundation/ProcessLauncher.h"
#include "platform/foundation/SharedSlot.h"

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
    return m_handler(url);
}

bool URLOpener::openWithDesktop(std::string const& url)
{
    if (!isOpenableAddress(url))
        return false;
    // Started and left to run: a browser that stays in front must not hold
    // the app's loop until it closes.
    return ProcessLauncher::shared().start("xdg-open", { url });
}

}
