#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Opens addresses outside the app (the system browser, the mail program).
// Every address asked for is kept, so tests can see what would have opened;
// the window host gives the opener that really opens them. A web or mail
// address the desktop cannot open (it has no opener, or the opener fails)
// is said in an alert: the person tapped and must learn why nothing came.
class URLOpener {
public:
    using Handler = std::function<bool(std::string const& url)>;

    static URLOpener& shared();
    static void resetForTesting();

    // Answers whether the address was handed on; without a handler it is
    // only recorded.
    bool open(std::string const& url);
    // The program that took `url` ended without opening it. Main loop.
    void didNotOpen(std::string const& url);
    bool canOpen(std::string const& url) const;
    std::vector<std::string> const& openedURLs() const { return m_opened; }

    void setHandler(Handler handler) { m_handler = std::move(handler); }

    // The window host's handler: http, https and mailto addresses go to
    // xdg-open (through the process launcher, as one argument); others are
    // refused. One that xdg-open fails to open within
    // kOpenerVerdictSeconds comes back to didNotOpen.
    static bool openWithDesktop(std::string const& url);
    static constexpr char const* kDesktopOpener = "xdg-open";
    // A failure later than this is the end of a browser the opener ran and
    // waited for, after it showed the page.
    static constexpr double kOpenerVerdictSeconds = 30;

private:
    enum class Failure { NoOpener,
        OpenerFailed };
    static void sayNotOpened(std::string const& url, Failure failure);

    std::vector<std::string> m_opened;
    Handler m_handler;
};

}
