// A page the in-app browser fetched: whatever its bytes, content type and
// status, the web view shows it or a failure note, knows where it is, and
// follows the links a finger taps on it. The page comes from a real HTTP
// server on loopback through the app's HTTP client.
#include "fuzz/FuzzHandset.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "tests/support/LoopbackServer.h"

#include <mutex>

using fuzzing::require;
using namespace platform;

namespace {

// What the server answers: the page at /page, the rest of the site (style
// sheets, pictures, linked pages) from one other text.
struct Site {
    std::mutex lock;
    int status { 200 };
    std::string type;
    std::string page;
    std::string rest;
};

Site& site()
{
    static Site shared;
    return shared;
}

testing_support::LoopbackServer& server()
{
    static auto* running = [] {
        auto* loopback = new testing_support::LoopbackServer;
        loopback->server().Get(".*", [](httplib::Request const& request, httplib::Response& response) {
            std::lock_guard guard(site().lock);
            if (request.path != "/page") {
                response.set_content(site().rest, "text/css");
                return;
            }
            response.status = site().status;
            response.set_content(site().page, site().type.empty() ? "application/octet-stream" : site().type.c_str());
            if (site().type.empty())
                response.headers.erase("Content-Type");
        });
        loopback->start();
        return loopback;
    }();
    return *running;
}

constexpr int kStatuses[] = { 200, 203, 404, 500 };
constexpr char const* kTypes[] = { "text/html", "text/html; charset=utf-8", "text/plain", "application/xhtml+xml", "" };

void waitForPage(WebView const& web)
{
    require(RunLoop::main().runUntil([&] { return !web.isLoading(); }, 20), "the page never finished loading");
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    fuzzing::FuzzHandset::shared();
    // Pages on loopback are reached; every other address meets the dead proxy.
    setenv("no_proxy", "127.0.0.1", 1);
    auto& loopback = server();

    fuzzing::InputReader input(data, size);
    auto const choice = input.byte();
    {
        std::lock_guard guard(site().lock);
        site().status = kStatuses[choice % std::size(kStatuses)];
        site().type = kTypes[(choice / std::size(kStatuses)) % std::size(kTypes)];
        site().rest = std::string(input.field());
        site().page = std::string(input.rest());
    }

    auto window = std::make_shared<Window>(Rect { 0, 0, 320, 480 });
    window->makeKeyAndVisible();
    auto web = std::make_shared<WebView>(Rect { 0, 0, 320, 400 });
    window->addSubview(web);
    TouchDriver driver(window);

    std::string const address = loopback.url("/page");
    web->loadRequest(address);
    waitForPage(*web);
    require(web->currentAddress() == address, "the page shown is not the one asked for");
    Renderer::render(*window, 1);

    // A finger down the page: a link it meets is followed.
    for (double y : { 10.0, 60.0, 200.0 }) {
        driver.tap(Point { 40, y });
        waitForPage(*web);
        require(web->historyIndex() >= 0 && web->historyIndex() < int(web->history().size()), "the history lost its place");
    }
    web->goBack();
    waitForPage(*web);
    Renderer::render(*window, 1);

    web.reset();
    window.reset();
    Window::resetForTesting();
    return 0;
}
