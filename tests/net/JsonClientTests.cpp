/*
 * Tests JsonClient against a loopback server: first how a path combines with a base address, then
 * real posts through the fixture's HttpClient. The fixture adds its POST routes before starting
 * the server. Its post helper runs the main loop until one of the two callbacks fires, and the
 * callbacks copy what arrived into a shared Result. The tests cover a form-encoded body with a
 * parsed answer, the kind of error each unusable answer gives, and that no callback runs once the
 * receiver handed to post has been released.
 */
#include "NetFixture.h"

#include "platform/net/JsonClient.h"

using namespace platform;

TEST(JsonClientAddressTest, PathsResolveAgainstTheBaseAddress)
{
    struct Case {
        char const* base;
        char const* path;
        char const* address;
    };
    // The path joins after the base's last slash, so a trailing "index" is replaced and a query is
    // dropped. A leading slash keeps only the scheme and host, an absolute address replaces the
    // base entirely, and an empty path leaves the base as it is.
    Case const cases[] = {
        { "https://api.example.test/v3/", "", "https://api.example.test/v3/" },
        { "https://api.example.test/v3/", "sync", "https://api.example.test/v3/sync" },
        { "https://api.example.test/v3/index", "sync", "https://api.example.test/v3/sync" },
        { "https://api.example.test/v3/", "/root", "https://api.example.test/root" },
        { "https://api.example.test", "sync", "https://api.example.test/sync" },
        { "https://api.example.test/v3/?x=1", "sync", "https://api.example.test/v3/sync" },
        { "https://api.example.test/v3/", "http://other.test/a", "http://other.test/a" },
    };
    for (auto const& entry : cases)
        EXPECT_EQ(JsonClient(entry.base).addressFor(entry.path), entry.address) << entry.base << " + " << entry.path;
}

class JsonClientTest : public testing_support::NetFixture {
protected:
    JsonClientTest()
    {
        // The handler runs on the server's thread while the test reads the body on the main
        // thread, so the body goes through Shared and its mutex.
        loopback.server().Post("/api/", [this](httplib::Request const& request, httplib::Response& response) {
            body.set(request.body);
            response.set_content(R"({"success":"token","page":"1"})", "application/json");
        });
        loopback.server().Post("/api/text", [](httplib::Request const&, httplib::Response& response) {
            response.set_content("<html>maintenance</html>", "text/html");
        });
        loopback.server().Post("/api/list", [](httplib::Request const&, httplib::Response& response) {
            response.set_content(R"([{"success":"token"}])", "application/json");
        });
        loopback.server().Post("/api/cut", [](httplib::Request const&, httplib::Response& response) {
            response.set_content(R"({"success":"tok)", "application/json");
        });
        // The body is valid JSON, so this route checks that a 500 status alone makes the post
        // fail.
        loopback.server().Post("/api/broken", [](httplib::Request const&, httplib::Response& response) {
            response.status = 500;
            response.set_content(R"({"error":"down"})", "application/json");
        });
        loopback.start();
    }

    struct Result {
        bool succeeded { false };
        bool failed { false };
        Json answer;
        HttpError error;
    };

    Result post(JsonClient& json, std::string const& path, JsonClient::Parameters const& parameters)
    {
        // Held by shared_ptr because the callbacks capture it and can outlive this frame if the
        // wait runs out; the same pointer is also the receiver given to post.
        auto result = std::make_shared<Result>();
        json.post(
            path, parameters, result,
            [result](auto const&, Json const& answer) {
                result->succeeded = true;
                result->answer = answer;
            },
            [result](auto const&, HttpError const& error) {
                result->failed = true;
                result->error = error;
            });
        // Gives up after five seconds. A timeout returns a Result with neither flag set, which the
        // callers' ASSERTs then report.
        RunLoop::main().runUntil([&] { return result->succeeded || result->failed; }, 5);
        return *result;
    }

    testing_support::Shared<std::string> body;
};

TEST_F(JsonClientTest, APostSendsItsParametersInOrderAndGetsTheParsedAnswer)
{
    JsonClient json(loopback.url("/api/"), client);
    auto const result = post(json, "", { { "action", "login" }, { "u", "ann & bo" }, { "key", "k" } });

    ASSERT_TRUE(result.succeeded);
    // The parameters keep the order they were given in. Spaces become %20 and the ampersand
    // becomes %26, so "ann & bo" does not split into another field.
    EXPECT_EQ(body.get(), "action=login&u=ann%20%26%20bo&key=k");
    EXPECT_EQ(jsonTextOr(result.answer, "success"), "token");
}

TEST_F(JsonClientTest, AnswersThatAreNotUsableAreFailures)
{
    struct Case {
        std::string base;
        std::string path;
        HttpError::Kind kind;
    };
    // Bound and then closed, so a connection to this port should be refused and end as
    // CannotConnect.
    int const closedPort = testing_support::closedLoopbackPort();
    // HTML, a top-level array and a cut-off object each end as BadAnswer; the 500 route ends as
    // BadStatus even though its body parses.
    Case const cases[] = {
        { loopback.url("/api/"), "text", HttpError::Kind::BadAnswer },
        { loopback.url("/api/"), "list", HttpError::Kind::BadAnswer },
        { loopback.url("/api/"), "cut", HttpError::Kind::BadAnswer },
        { loopback.url("/api/"), "broken", HttpError::Kind::BadStatus },
        { "http://127.0.0.1:" + std::to_string(closedPort) + "/api/", "", HttpError::Kind::CannotConnect },
    };
    for (auto const& entry : cases) {
        SCOPED_TRACE(entry.base + entry.path);
        JsonClient json(entry.base, client);
        auto const result = post(json, entry.path, { { "action", "charts.featured" } });
        EXPECT_FALSE(result.succeeded);
        ASSERT_TRUE(result.failed);
        EXPECT_EQ(result.error.kind, entry.kind);
    }
}

TEST_F(JsonClientTest, AnAnswerAfterItsReceiverHasGoneReachesNobody)
{
    struct Case {
        char const* path;
        char const* what;
    } const cases[] = {
        { "", "a usable answer" },
        { "broken", "a failed answer" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        JsonClient json(loopback.url("/api/"), client);
        auto receiver = std::make_shared<std::string>("a screen");
        bool called = false;
        // The callbacks touch the receiver through a raw pointer, as a
        // screen's member function would; ASan catches any call after it went.
        auto* screen = receiver.get();
        auto request = json.post(
            c.path, { { "action", "charts.featured" } }, receiver,
            [&called, screen](auto const&, Json const&) { called = !screen->empty(); },
            [&called, screen](auto const&, HttpError const&) { called = !screen->empty(); });
        // Dropped before the main loop runs at all, so any answer arrives after the receiver is
        // gone. The request must still reach isDone while neither callback runs.
        receiver.reset();
        RunLoop::main().runUntil([&] { return request->isDone(); }, 5);
        EXPECT_TRUE(request->isDone());
        EXPECT_FALSE(called);
    }
}
