/*
 * Serves test pictures from a loopback HTTP server and builds network image views wired to it, so
 * tests can load pictures and check how often each path was asked for. SetUp makes the disk cache
 * under the handset's root, registers every route through the `serve` lambda and only then starts
 * the server. Each route handler runs on the server's side and calls `count`, which writes
 * `m_hits` under `m_mutex`; `hits` reads it under the same lock from the test. `makeView` gives
 * every view the same client, memory cache, disk cache and recording delegate, so views in one
 * test share cached pictures and callback counts. Tests move the main run loop with `waitForLoad`
 * or `runLoopFor`, and TearDown stops the client before the server.
 */
#pragma once

#include "Classes/shell/LMNetworkImageView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageMemoryCache.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpDiskCache.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace shell_testing {

// Hears what a network image view tells its delegate.
class RecordingImageDelegate : public LMNetworkImageViewDelegate {
public:
    // Totals of start and failure callbacks, plus each loaded image in arrival order. Nothing here
    // resets them, and `makeView` hands this one delegate to every view, so a test with several
    // views reads totals across all of them.
    int started { 0 };
    int failed { 0 };
    std::vector<std::shared_ptr<platform::Image>> loaded;

    void networkImageViewDidStartLoad(LMNetworkImageView&) override { ++started; }
    void networkImageView(LMNetworkImageView&, std::shared_ptr<platform::Image> const& image) override { loaded.push_back(image); }
    void networkImageViewDidFailLoad(LMNetworkImageView&) override { ++failed; }
};

// A handset with a picture server on loopback: "/plain.png" (300 x 200, no
// caching headers), "/small.png" (100 x 100), "/maxage.png" (max-age=60),
// "/expires.png" (Expires two minutes ahead), "/missing.png" (404 with a
// page), "/garbage.png" (200 with text), "/redirect.png" (to /plain.png),
// "/avatar.png" with any query, and two hostile pictures of the fuzzing
// corpus: "/hostile.jpg" (a Huffman table overflowing its bounds) and
// "/bomb.png" (1 x 1 pixels followed by 200 MB of compressed zeros). Every request is counted by path.
class NetworkImageFixture : public ::testing::Test {
protected:
    // Reads a fuzz corpus file whole. Binary mode keeps every byte as stored. If the file cannot
    // be opened, the stream yields nothing, and the route serves an empty body.
    static std::string corpusPicture(char const* name)
    {
        std::ifstream in(testing_support::sourceDir() / "fuzz/corpus/picture" / name, std::ios::binary);
        // The extra parentheses around the first iterator make this a string built from an
        // iterator range and not a function declaration.
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    testing_support::HandsetFixture handset;
    testing_support::LoopbackServer loopback;
    // The one client every view uses as its operation queue. TearDown stops it.
    std::shared_ptr<platform::HttpClient> client = std::make_shared<platform::HttpClient>();
    std::shared_ptr<platform::ImageMemoryCache> memory = std::make_shared<platform::ImageMemoryCache>();
    // Built in SetUp, under the handset's root directory, so its files stay inside that handset's
    // tree.
    std::shared_ptr<platform::HttpDiskCache> disk;
    std::shared_ptr<RecordingImageDelegate> delegate = std::make_shared<RecordingImageDelegate>();

    void SetUp() override
    {
        disk = std::make_shared<platform::HttpDiskCache>(handset.root() / "HTTPCache");
        std::string const plain = testing_support::coordinatePicture(300, 200);
        std::string const small = testing_support::coordinatePicture(100, 100, testing_support::PictureFormat::JPEG);
        // Fixed once, at setup, from the handset clock and not the wall clock. For example, a
        // clock reading 1000 gives `httpDate(1120)`.
        std::string const expires = httpDate(handset.clock().unixTime() + 120);
        // Each call returns a handler that holds its own copies of body, headers, status and type,
        // so the handlers outlive SetUp's locals. Only `this` is shared, for counting. `type`
        // defaults to image/png, so `/garbage.png` claims to be a PNG while sending text.
        auto serve = [this](std::string body, std::vector<std::pair<std::string, std::string>> headers, int status = 200,
                         std::string type = "image/png") {
            return [this, body, headers, status, type](httplib::Request const& request, httplib::Response& response) {
                // Counted on arrival, before the response is filled in, so every request that
                // reaches a handler shows up in `hits`.
                count(request.path);
                response.status = status;
                for (auto const& [name, value] : headers)
                    response.set_header(name, value);
                response.set_content(body, type);
            };
        };
        auto& server = loopback.server();
        server.Get("/plain.png", serve(plain, {}));
        server.Get("/small.png", serve(small, {}, 200, "image/jpeg"));
        server.Get("/avatar.png", serve(plain, {}));
        server.Get("/maxage.png", serve(plain, { { "Cache-Control", "max-age=60" } }));
        server.Get("/expires.png", serve(plain, { { "Expires", expires } }));
        // A failing status that still has a body, so a view must not try to decode the HTML page
        // as a picture.
        server.Get("/missing.png", serve("<html><body>Not here</body></html>", {}, 404, "text/html"));
        server.Get("/garbage.png", serve("certainly not a picture", {}));
        server.Get("/hostile.jpg", serve(corpusPicture("jpeg-dht-overflow.jpg"), {}, 200, "image/jpeg"));
        server.Get("/bomb.png", serve(corpusPicture("png-inflation-bomb.png"), {}));
        // Counted under `/redirect.png`. If the client follows the redirect, the second request is
        // counted separately under `/plain.png`.
        server.Get("/redirect.png", [this](httplib::Request const& request, httplib::Response& response) {
            count(request.path);
            response.set_redirect("/plain.png");
        });
        // Started only after every route is registered, so no request can meet a path the server
        // does not know yet.
        loopback.start();
    }

    // The server's routes count into this fixture and read subclasses'
    // members: stop them before any member goes.
    void TearDown() override
    {
        // The client stops first, so no load of its own is still running against the server when
        // the server goes.
        client->stop();
        loopback.stop();
    }

    // The `View` parameter lets a test build a subclass of LMNetworkImageView with the same
    // caches, queue and delegate. The default 64 x 43 frame is close to the 3:2 shape of the 300 x
    // 200 picture, and it is drawn in ScaleAspectFill.
    template <typename View = LMNetworkImageView>
    std::shared_ptr<View> makeView(platform::Rect const& frame = { 0, 0, 64, 43 })
    {
        auto view = std::make_shared<View>(frame);
        view->setContentMode(platform::ContentMode::ScaleAspectFill);
        view->setNetworkOperationQueue(client);
        view->setImageMemoryCache(memory);
        view->setImageDiskCache(disk);
        view->setDelegate(delegate);
        return view;
    }

    // Runs the main loop until the view's request has answered.
    static bool waitForLoad(LMNetworkImageView const& view, double seconds = 5)
    {
        // Returns true once `isLoading` is false, and false if `seconds` run out first.
        return platform::RunLoop::main().runUntil([&] { return !view.isLoading(); }, seconds);
    }

    static void runLoopFor(double seconds)
    {
        // The condition is never true, so the loop runs for the whole time, letting timers and
        // queued callbacks fire. The result is ignored.
        platform::RunLoop::main().runUntil([] { return false; }, seconds);
    }

    int hits(std::string const& path)
    {
        std::lock_guard lock(m_mutex);
        // `operator[]` inserts zero for a path never seen, so an unrequested path reads 0 and is
        // added to the map.
        return m_hits[path];
    }

    std::string url(std::string const& path) const { return loopback.url(path); }

    // Formats an HTTP date in UTC, for example "Thu, 01 Jan 1970 00:02:00 GMT" for 120. The cast
    // drops fractions of a second. `gmtime_r` is the POSIX thread-safe form.
    static std::string httpDate(double unixSeconds)
    {
        std::time_t const seconds = static_cast<std::time_t>(unixSeconds);
        std::tm parts {};
        gmtime_r(&seconds, &parts);
        char text[64];
        std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
        return text;
    }

private:
    void count(std::string const& path)
    {
        std::lock_guard lock(m_mutex);
        ++m_hits[path];
    }

    std::mutex m_mutex;
    // Keyed by `request.path`, which in cpp-httplib excludes the query string. So every
    // `/avatar.png?...` request adds to a single count.
    std::map<std::string, int> m_hits;
};

}
