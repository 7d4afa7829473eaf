/*
 * Exercises HttpClient end to end against a loopback httplib server set up in the fixture
 * constructor. Each route stands for one server behaviour: form and multipart echo, a large
 * patterned body, stalls, trickles, a download that halts half-way, redirects, gzip, an error
 * status, a short body, an endless stream and a port echo. Handlers run on server threads, so what
 * they see comes back through Shared holders and atomics, and the flags stallsLetGo and haltsLetGo
 * release routes that otherwise wait. Each test starts requests with client.start and waits on the
 * main run loop, then checks status, error kind, body, progress reports or files under
 * handset.root().
 */
#include "NetFixture.h"

#include "platform/foundation/Files.h"
#include "platform/net/HttpClientThread.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace platform;
using testing_support::Outcome;
using testing_support::ProgressLog;

namespace {

std::string gzipped(std::string const& text)
{
    z_stream stream {};
    // A windowBits of 15 + 16 makes zlib write a gzip header and trailer rather than a zlib one,
    // as a Content-Encoding: gzip answer needs.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // The buffer is the compressor's bound plus 32 bytes, so one Z_FINISH call holds all the
    // output; the string is then cut to total_out.
    std::string out(deflateBound(&stream, text.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string patternBytes(std::size_t size)
{
    std::string bytes(size, '\0');
    // Byte i is (7i + i/251) mod 256, a sequence that shifts every 251 bytes and includes 0, 10
    // and 13: i = 38 gives 266 mod 256 = 10, and i = 251 gives 1758 mod 256 = 222.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

std::vector<std::string> namesIn(std::filesystem::path const& folder)
{
    // A folder that cannot be listed counts as empty.
    return files::listFolder(folder).value_or(std::vector<std::string> {});
}

void expectClimbsToOne(ProgressLog const& log)
{
    // Stops the helper early when no progress was reported at all.
    ASSERT_FALSE(log.fractions.empty());
    EXPECT_DOUBLE_EQ(log.fractions.back(), 1.0);
    // Sorted means never decreasing: a fraction may repeat but must not go back.
    EXPECT_TRUE(std::is_sorted(log.fractions.begin(), log.fractions.end()));
    EXPECT_GE(log.fractions.front(), 0.0);
    // Every report must arrive on the calling thread, the one that runs the main loop.
    for (auto const& thread : log.threads)
        EXPECT_EQ(thread, std::this_thread::get_id());
}

}

class HttpClientTest : public testing_support::NetFixture {
protected:
    HttpClientTest()
    {
        auto& server = loopback.server();
        server.Post("/form", [this](httplib::Request const& request, httplib::Response& response) {
            formBody.set(request.body);
            formContentType.set(request.get_header_value("Content-Type"));
            response.set_content("ok", "text/plain");
        });
        // This handler form takes a ContentReader, so the body is read here: parsed into parts
        // when multipart, otherwise drained, leaving receivedParts empty.
        server.Post("/multipart", [this](httplib::Request const& request, httplib::Response& response, httplib::ContentReader const& reader) {
            std::vector<httplib::MultipartFormData> parts;
            if (request.is_multipart_form_data())
                parts = testing_support::LoopbackServer::readMultipart(reader);
            else
                testing_support::LoopbackServer::readBody(reader);
            receivedParts.set(parts);
            response.set_content("ok", "text/plain");
        });
        server.Get("/big", [](httplib::Request const&, httplib::Response& response) {
            response.set_content(patternBytes(kBigSize), "application/octet-stream");
        });
        server.Get("/stall", [this](httplib::Request const&, httplib::Response& response) {
            // Waits in 10 ms steps until the test sets stallsLetGo or pause returns false, and
            // then answers "late".
            while (!stallsLetGo && loopback.pause(0.01)) { }
            response.set_content("late", "text/plain");
        });
        server.Get("/slow-moving", [this](httplib::Request const&, httplib::Response& response) {
            response.set_chunked_content_provider("application/octet-stream", [this](std::size_t, httplib::DataSink& sink) {
                // 50 single bytes at 0.05 s intervals: about 2.5 s in all, never silent for longer
                // than one pause.
                for (int i = 0; i < 50; ++i) {
                    if (!loopback.pause(0.05) || !sink.write("x", 1))
                        return false;
                }
                sink.done();
                return true;
            });
        });
        // A byte every 0.05 s for as long as anyone listens.
        server.Get("/trickle", [this](httplib::Request const&, httplib::Response& response) {
            response.set_chunked_content_provider("application/octet-stream", [this](std::size_t, httplib::DataSink& sink) {
                // Never calls done; the stream ends only when pause returns false or a write
                // fails.
                while (loopback.pause(0.05)) {
                    if (!sink.write("t", 1))
                        return false;
                }
                return false;
            });
        });
        // Half of its length at once, five bytes more a moment later, then
        // nothing until the test lets the rest go.
        server.Get("/halts-half-way", [this](httplib::Request const&, httplib::Response& response) {
            // The length is declared up front, and the provider is called by offset. At 0 it sends
            // 50,000 bytes; at 50,000 it sends five more after 0.2 s; any later offset waits for
            // haltsLetGo and then sends the length asked for.
            response.set_content_provider(kHaltingSize, "application/octet-stream", [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                if (offset == 0)
                    return sink.write(std::string(kHaltingSize / 2, 'h').data(), kHaltingSize / 2);
                if (offset == kHaltingSize / 2)
                    return loopback.pause(0.2) && sink.write("hhhhh", 5);
                while (!haltsLetGo) {
                    if (!loopback.pause(0.01))
                        return false;
                }
                return sink.write(std::string(length, 'h').data(), length);
            });
        });
        server.Get("/redirect", [](httplib::Request const&, httplib::Response& response) {
            response.set_header("X-Hop", "first");
            // X-Hop is set only on the redirect, so the test can tell the hop's headers from the
            // final answer's.
            response.set_redirect("/final");
        });
        server.Get("/final", [](httplib::Request const&, httplib::Response& response) {
            response.set_header("X-Final", "yes");
            response.set_content("final", "text/plain");
        });
        server.Get("/to-ftp", [this](httplib::Request const&, httplib::Response& response) {
            ++ftpRedirects;
            // Redirects an http request to an ftp address on the loopback port; ftpRedirects
            // counts how often this hop was served.
            response.set_redirect("ftp://127.0.0.1:" + std::to_string(loopback.port()) + "/file");
        });
        server.Get("/gzip", [this](httplib::Request const& request, httplib::Response& response) {
            // Records what the client offered, so the test can check that gzip was asked for.
            acceptEncoding.set(request.get_header_value("Accept-Encoding"));
            response.set_header("Content-Encoding", "gzip");
            response.set_content(gzipped(kLongText), "application/octet-stream");
        });
        server.Get("/missing", [](httplib::Request const&, httplib::Response& response) {
            response.status = 404;
            response.set_content("no such thing", "text/plain");
        });
        server.Get("/partial", [](httplib::Request const&, httplib::Response& response) {
            // Promises 1000 bytes but writes only 100 and then fails, so the connection closes
            // short of the declared length.
            response.set_content_provider(1000, "application/octet-stream", [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                if (offset > 0)
                    return false; // hang up after a tenth of what was promised
                sink.write(std::string(100, 'p').data(), 100);
                return true;
            });
        });
        server.Get("/endless", [this](httplib::Request const&, httplib::Response& response) {
            response.set_chunked_content_provider("application/octet-stream", [this](std::size_t, httplib::DataSink& sink) {
                std::string const chunk(16 * 1024, 'e');
                // 250 chunks of 16 KiB, 0.02 s apart: roughly five seconds and 4 MB, counted in
                // endlessChunks so a test can wait until data is flowing.
                for (int i = 0; i < 250; ++i) {
                    if (!loopback.pause(0.02) || !sink.write(chunk.data(), chunk.size()))
                        return false;
                    ++endlessChunks;
                }
                sink.done();
                return true;
            });
        });
        server.Get("/peer", [this](httplib::Request const& request, httplib::Response& response) {
            connectionHeader.set(request.get_header_value("Connection"));
            // The client's source port identifies its connection, so two requests sharing a
            // kept-alive connection report the same port.
            response.set_content(std::to_string(request.remote_port), "text/plain");
        });
        loopback.start();
    }

    static constexpr std::size_t kBigSize = 4 * 1024 * 1024;
    static constexpr std::size_t kHaltingSize = 100'000;
    // Two hundred numbered lines, repetitive enough for gzip to shrink well, compared whole after
    // unpacking.
    static inline std::string const kLongText = [] {
        std::string text;
        for (int i = 0; i < 200; ++i)
            text += "every theme on the handset, line " + std::to_string(i) + "\n";
        return text;
    }();

    // Set by the route handlers on server threads and read by the test thread; each holds what the
    // latest request to its route carried.
    testing_support::Shared<std::string> formBody;
    testing_support::Shared<std::string> formContentType;
    testing_support::Shared<std::vector<httplib::MultipartFormData>> receivedParts;
    testing_support::Shared<std::string> acceptEncoding;
    testing_support::Shared<std::string> connectionHeader;
    // Counts hits on /to-ftp.
    std::atomic<int> ftpRedirects { 0 };
    // "/stall" sends nothing until this is set.
    std::atomic<bool> stallsLetGo { false };
    // "/halts-half-way" sends the rest once this is set.
    std::atomic<bool> haltsLetGo { false };
    std::atomic<int> endlessChunks { 0 };
};

TEST_F(HttpClientTest, UrlEncodedFieldsKeepTheCallersOrderAndEscapeReservedText)
{
    auto request = HttpRequest::create(loopback.url("/form"));
    FormBody body;
    body.addField("z", "1");
    body.addField("a", "a&b=c été");
    body.addField("m", "3");
    request->setFormBody(body);
    client.start(request);

    ASSERT_TRUE(waitForAnswer(request));
    EXPECT_EQ(request->statusCode(), 200);
    // The fields keep the order z, a, m in which they were added; the space becomes %20 and é its
    // two UTF-8 escapes.
    EXPECT_EQ(formBody.get(), "z=1&a=a%26b%3Dc%20%C3%A9t%C3%A9&m=3");
    EXPECT_TRUE(formContentType.get().starts_with("application/x-www-form-urlencoded"));
}

TEST_F(HttpClientTest, MultipartFieldsKeepTheCallersOrderWithTheirTextUnchanged)
{
    auto request = HttpRequest::create(loopback.url("/multipart"));
    FormBody body;
    body.addField("z", "1");
    body.addField("a", "a&b=c été");
    body.addField("m", "3");
    body.addFile("icon", "upload.png", "image/png", "PNG");
    // After a file part, a plain field must still arrive last, so parts are never regrouped by
    // kind.
    body.addField("sig", "last");
    request->setFormBody(body);
    client.start(request);

    ASSERT_TRUE(waitForAnswer(request));
    auto const parts = receivedParts.get();
    std::vector<std::string> names;
    for (auto const& part : parts)
        names.push_back(part.name);
    EXPECT_EQ(names, (std::vector<std::string> { "z", "a", "m", "icon", "sig" }));
    ASSERT_EQ(parts.size(), 5u);
    // In multipart the field text is sent as it is, unlike the percent-escaped urlencoded form.
    EXPECT_EQ(parts[1].content, "a&b=c été");
}

TEST_F(HttpClientTest, AFilePartCarriesItsFileNameTypeAndExactBytes)
{
    // 70,000 patterned bytes followed by a line shaped like a multipart delimiter, which must
    // arrive as plain content.
    std::string const bytes = patternBytes(70'000) + "\r\n--not-a-boundary\r\n";
    auto const path = handset.root() / "apps.json";
    ASSERT_TRUE(files::writeAtomically(path, bytes));

    struct Case {
        char const* name;
        bool fromPath;
    };
    // The same bytes are sent once from memory and once read from the file written above.
    for (auto const& entry : { Case { "in memory", false }, Case { "from a file", true } }) {
        SCOPED_TRACE(entry.name);
        auto request = HttpRequest::create(loopback.url("/multipart"));
        FormBody body;
        body.addField("key", "k");
        if (entry.fromPath)
            body.addFileFromPath("list", path, "QuorvalentApps.plist", "application/json");
        else
            body.addFile("list", "QuorvalentApps.plist", "application/json", bytes);
        request->setFormBody(body);
        client.start(request);

        ASSERT_TRUE(waitForAnswer(request));
        auto const parts = receivedParts.get();
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_EQ(parts[1].name, "list");
        EXPECT_EQ(parts[1].filename, "QuorvalentApps.plist");
        EXPECT_EQ(parts[1].content_type, "application/json");
        // EXPECT_TRUE on == prints only the expression on failure, not both 70 KB strings.
        EXPECT_TRUE(parts[1].content == bytes);
    }
}

TEST_F(HttpClientTest, AnUnreadableFilePartFailsTheRequest)
{
    auto request = HttpRequest::create(loopback.url("/multipart"));
    FormBody body;
    // Nothing was ever written at this path, so the file part cannot be read.
    body.addFileFromPath("list", handset.root() / "gone.json", "gone.json", "application/json");
    request->setFormBody(body);
    // Outcome::watch tallies the request's reports by kind, which the expectations read back.
    auto outcome = Outcome::watch(*request);
    client.start(request);

    ASSERT_TRUE(waitForAnswer(request));
    EXPECT_EQ(outcome->failed, 1);
    EXPECT_EQ(request->error().kind, HttpError::Kind::FileError);
}

TEST_F(HttpClientTest, UploadProgressClimbsToOneOnTheMainLoop)
{
    auto progress = std::make_shared<ProgressLog>();
    auto request = HttpRequest::create(loopback.url("/multipart"));
    FormBody body;
    body.addField("action", "my.profile.edit");
    // A 4 MiB file part gives an upload long enough for many progress steps.
    body.addFile("icon", "upload.png", "image/png", patternBytes(kBigSize));
    request->setFormBody(body);
    request->setUploadProgressReceiver(progress);
    client.start(request);

    ASSERT_TRUE(waitForAnswer(request));
    expectClimbsToOne(*progress);
}

TEST_F(HttpClientTest, DownloadProgressClimbsToOneOnTheMainLoop)
{
    auto progress = std::make_shared<ProgressLog>();
    auto request = HttpRequest::create(loopback.url("/big"));
    request->setDownloadProgressReceiver(progress);
    client.start(request);

    ASSERT_TRUE(waitForAnswer(request));
    EXPECT_EQ(request->response().body.size(), kBigSize);
    expectClimbsToOne(*progress);
}

// Progress goes in steps of a hundredth; once the bytes stop, the receiver
// hears exactly where they stopped (a download's bar stands at its true
// place, not up to a step short of it), and then the climb goes on to one.
TEST_F(HttpClientTest, ADownloadThatHaltsReportsExactlyWhereItStands)
{
    auto progress = std::make_shared<ProgressLog>();
    auto request = HttpRequest::create(loopback.url("/halts-half-way"));
    request->setDownloadProgressReceiver(progress);
    client.start(request);

    // 50,000 + 5 of the 100,000 bytes arrive before the halt, so the exact fraction is 0.50005,
    // which lies between two hundredth steps.
    double const halted = double(kHaltingSize / 2 + 5) / double(kHaltingSize);
    // Exact equality: a report rounded down to a step, 0.50, would never match.
    bool const reached = platform::RunLoop::main().runUntil([&] { return !progress->fractions.empty() && progress->fractions.back() == halted; }, 30);
    // Released before the expectations so that the route can finish, and the request end, even
    // when the fraction was not reached.
    haltsLetGo = true;
    EXPECT_TRUE(reached) << testing::PrintToString(progress->fractions);
    // The remaining 49,995 bytes then arrive, and the body reaches its full declared length.
    ASSERT_TRUE(waitForAnswer(request, 30));
    EXPECT_EQ(request->response().body.size(), kHaltingSize);
    expectClimbsToOne(*progress);
}

TEST_F(HttpClientTest, ATimeOutCountsOnlyTimeInWhichNoByteMoves)
{
    struct Case {
        char const* path;
        double timeout;
        bool timesOut;
    };
    Case const cases[] = {
        { "/stall", 0.5, true }, // nothing until the others are done
        { "/slow-moving", 2, false }, // a byte every 0.05 s for 2.5 s: far longer in all than
                                      // the time-out, never silent for a fraction of it, even
                                      // on a loaded machine under a sanitizer
        { "/stall", HttpRequest::kNoTimeout, false }, // none waits as long as it takes
    };
    // All three requests run on the client at once.
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (auto const& entry : cases) {
        auto request = HttpRequest::create(loopback.url(entry.path));
        request->setTimeout(entry.timeout);
        client.start(request);
        requests.push_back(request);
    }
    // True when the first count requests are done, so the order of the cases matters.
    auto allDone = [&](std::size_t count) {
        return std::all_of(requests.begin(), requests.begin() + count, [](auto const& request) { return request->isDone(); });
    };
    // The stalled answers come only once the first two requests are over,
    // however slowly this machine runs them.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return allDone(2); }, 60));
    // Lifted only now: the first /stall has timed out at 0.5 s by this point, and the third, which
    // has no time-out, can complete.
    stallsLetGo = true;
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return allDone(requests.size()); }, 60));

    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(std::string(cases[i].path) + " with time-out " + std::to_string(cases[i].timeout));
        if (cases[i].timesOut) {
            // The 0.5 s time-out expires during the stall.
            EXPECT_EQ(requests[i]->error().kind, HttpError::Kind::TimedOut);
        } else {
            // error() tests false when there was no error.
            EXPECT_FALSE(requests[i]->error());
            EXPECT_EQ(requests[i]->statusCode(), 200);
        }
    }
}

TEST_F(HttpClientTest, AServerThatTricklesForEverMeetsTheDeadlineOrTheMinimumRate)
{
    struct Case {
        char const* what;
        char const* path;
        double deadline;
        std::optional<HttpRequest::MinimumRate> rate;
        char const* failure; // none: the answer arrives
    };
    // The trickle sends 20 bytes per second, far below a rate of 1000 over a 0.5 s window, so the
    // rate check ends the second case, while the 1 s deadline ends the first despite the steady
    // bytes.
    Case const cases[] = {
        { "a deadline", "/trickle", 1, std::nullopt, "The server took too long to answer." },
        { "a minimum rate", "/trickle", HttpRequest::kNoDeadline, HttpRequest::MinimumRate { 1000, 0.5 }, "The server is sending too slowly for the transfer to finish." },
        // Averaged over a window longer than a loaded machine may leave the
        // test's threads unscheduled: a half-second window was missed
        // under sixteen busy loops by a 4 MB loopback answer.
        { "a fast answer under a minimum rate", "/big", HttpRequest::kNoDeadline, HttpRequest::MinimumRate { 1000, 10 }, nullptr },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto request = HttpRequest::create(loopback.url(c.path));
        // Never silent for long: only the deadline or the rate can end it.
        request->setTimeout(5);
        request->setDeadline(c.deadline);
        // std::nullopt turns the rate check off.
        request->setMinimumRate(c.rate);
        client.start(request);
        ASSERT_TRUE(waitForAnswer(request, 60));
        if (c.failure) {
            EXPECT_EQ(request->error().kind, HttpError::Kind::TimedOut);
            // Both failures are TimedOut, so their descriptions tell the deadline from the rate.
            EXPECT_EQ(request->error().description, c.failure);
        } else {
            EXPECT_FALSE(request->error()) << request->error().description;
            EXPECT_EQ(request->response().body.size(), kBigSize);
        }
    }
    // A request created without setDeadline has a 60 s deadline.
    EXPECT_EQ(HttpRequest::create(loopback.url("/"))->deadline(), 60.0) << "every request has a deadline unless it opts out";
}

TEST_F(HttpClientTest, ARedirectIsFollowedToItsFinalAddressAndHeaders)
{
    auto request = startGet("/redirect");

    ASSERT_TRUE(waitForAnswer(request));
    EXPECT_EQ(request->statusCode(), 200);
    EXPECT_EQ(request->response().finalUrl, loopback.url("/final"));
    EXPECT_EQ(request->response().body, "final");
    // Header lookup ignores case: "x-final" finds X-Final.
    EXPECT_EQ(request->response().header("x-final"), "yes");
    // Only the final answer's headers are kept.
    EXPECT_FALSE(request->response().header("X-Hop")); // the redirect's own header is not the answer's
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAreSpokenEvenThroughARedirect)
{
    struct Case {
        std::string address;
    };
    // Three ways to reach a scheme other than http and https: ftp and file addresses given
    // directly, and an http address that redirects to ftp.
    Case const cases[] = {
        { "ftp://127.0.0.1:" + std::to_string(loopback.port()) + "/file" },
        { "file:///etc/hostname" },
        { loopback.url("/to-ftp") },
    };
    for (auto const& entry : cases) {
        SCOPED_TRACE(entry.address);
        auto request = HttpRequest::create(entry.address);
        auto outcome = Outcome::watch(*request);
        client.start(request);

        ASSERT_TRUE(waitForAnswer(request));
        EXPECT_EQ(outcome->finished, 0);
        EXPECT_EQ(request->error().kind, HttpError::Kind::UnsupportedScheme);
        EXPECT_TRUE(request->response().body.empty());
    }
    // One hit on /to-ftp shows that the http hop itself went out and only its ftp target was
    // refused.
    EXPECT_EQ(ftpRedirects.load(), 1);
}

TEST_F(HttpClientTest, GzipAnswersArriveUnpacked)
{
    auto request = startGet("/gzip");

    ASSERT_TRUE(waitForAnswer(request));
    // The request offered gzip in Accept-Encoding, and the body arrives already inflated.
    EXPECT_NE(acceptEncoding.get().find("gzip"), std::string::npos);
    EXPECT_EQ(request->response().body, kLongText);
}

TEST_F(HttpClientTest, AnErrorStatusIsACompletionWithThatStatus)
{
    auto request = HttpRequest::create(loopback.url("/missing"));
    auto outcome = Outcome::watch(*request);
    client.start(request);

    ASSERT_TRUE(waitForAnswer(request));
    // A 404 answer is reported as finished, not failed, with its body intact.
    EXPECT_EQ(outcome->finished, 1);
    EXPECT_EQ(request->statusCode(), 404);
    EXPECT_EQ(request->response().body, "no such thing");
}

TEST_F(HttpClientTest, AServerThatCannotBeReachedIsAFailure)
{
    // A port with nothing listening, from the support helpers.
    int const closedPort = testing_support::closedLoopbackPort();
    auto request = HttpRequest::create("http://127.0.0.1:" + std::to_string(closedPort) + "/");
    auto outcome = Outcome::watch(*request);
    client.start(request);

    ASSERT_TRUE(waitForAnswer(request));
    EXPECT_EQ(outcome->failed, 1);
    EXPECT_EQ(request->error().kind, HttpError::Kind::CannotConnect);
    EXPECT_FALSE(request->error().description.empty());
}

TEST_F(HttpClientTest, AnswersArriveOnlyOnTheMainLoop)
{
    auto request = HttpRequest::create(loopback.url("/final"));
    auto outcome = Outcome::watch(*request);
    client.start(request);
    // The test thread sleeps without running the main loop, so any result the client already has
    // must wait for the loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(outcome->reports(), 0); // done on the client's thread, waiting for the loop

    ASSERT_TRUE(waitForAnswer(request));
    EXPECT_EQ(outcome->started, 1);
    EXPECT_EQ(outcome->finished, 1);
    // Every callback ran on the test's thread, the one running the main loop.
    for (auto const& thread : outcome->threads)
        EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST_F(HttpClientTest, TheSenderIsHeldUntilTheAnswerIsRoutedThenLetGo)
{
    auto request = HttpRequest::create(loopback.url("/final"));
    auto sender = std::make_shared<int>(7);
    std::weak_ptr<int> watch = sender;
    // The context keeps its own reference to the sender; the test drops its reference at once, so
    // watch expiring shows when the context let go.
    request->context().setSender(sender);
    request->context().setText("type", "BrowseThemesFeatured");
    sender.reset();
    bool sawSender = false;
    std::string sawType;
    request->onFinished = [&](std::shared_ptr<HttpRequest> const& answered) {
        // Inside onFinished the sender is still held.
        sawSender = answered->context().sender() != nullptr;
        sawType = answered->context().text("type").value_or("");
    };
    client.start(request);

    ASSERT_TRUE(waitForAnswer(request));
    EXPECT_TRUE(sawSender);
    EXPECT_EQ(sawType, "BrowseThemesFeatured");
    // After routing, the sender is released while the text entries stay on the context.
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(request->context().text("type"), "BrowseThemesFeatured");
}

TEST_F(HttpClientTest, WithoutPersistentConnectionsEveryRequestOpensItsOwn)
{
    struct Case {
        bool persistent;
        bool samePort;
        char const* connectionHeader;
    };
    // Persistent requests reuse one connection: the same port and no Connection header. Without
    // persistence each request sends Connection: close and arrives from a new port.
    for (auto const& entry : { Case { true, true, "" }, Case { false, false, "close" } }) {
        SCOPED_TRACE(entry.persistent ? "persistent" : "not persistent");
        std::vector<std::string> ports;
        for (int i = 0; i < 2; ++i) {
            auto request = HttpRequest::create(loopback.url("/peer"));
            request->setPersistentConnection(entry.persistent);
            client.start(request);
            ASSERT_TRUE(waitForAnswer(request));
            // The body is the client's source port as the server saw it.
            ports.push_back(request->response().body);
            EXPECT_EQ(connectionHeader.get(), entry.connectionHeader);
        }
        EXPECT_EQ(ports[0] == ports[1], entry.samePort);
    }
}

TEST_F(HttpClientTest, ADownloadTakesItsNameOnlyWhenComplete)
{
    auto const destination = handset.root() / "42.zip";
    auto request = HttpRequest::create(loopback.url("/big"));
    request->setDownloadDestination(destination);
    client.start(request);

    ASSERT_TRUE(waitForAnswer(request));
    EXPECT_EQ(request->statusCode(), 200);
    // With a destination set, the bytes go to the file and the in-memory body stays empty.
    EXPECT_TRUE(request->response().body.empty());
    auto const written = files::readFile(destination);
    ASSERT_TRUE(written);
    EXPECT_TRUE(*written == patternBytes(kBigSize));
    // Only 42.zip is in the folder: the file written during the transfer took the final name, and
    // nothing else was left beside it.
    EXPECT_EQ(namesIn(handset.root()), (std::vector<std::string> { "42.zip" }));
}

TEST_F(HttpClientTest, ABrokenDownloadLeavesNoFile)
{
    auto const destination = handset.root() / "42.zip";
    auto request = HttpRequest::create(loopback.url("/partial"));
    request->setDownloadDestination(destination);
    auto outcome = Outcome::watch(*request);
    client.start(request);

    ASSERT_TRUE(waitForAnswer(request));
    EXPECT_EQ(outcome->failed, 1);
    // Losing the connection 100 bytes into a promised 1000 is ConnectionLost, and no partial file
    // remains.
    EXPECT_EQ(request->error().kind, HttpError::Kind::ConnectionLost);
    EXPECT_TRUE(namesIn(handset.root()).empty());
}

TEST_F(HttpClientTest, CancellingMidDownloadLeavesNoFileAndReportsNothing)
{
    auto const destination = handset.root() / "42.zip";
    auto progress = std::make_shared<ProgressLog>();
    auto request = HttpRequest::create(loopback.url("/endless"));
    request->setDownloadDestination(destination);
    auto outcome = Outcome::watch(*request);
    client.start(request);
    // At least three chunks sent and a start reported mean the transfer is under way.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return endlessChunks.load() >= 3 && outcome->started == 1; }, 5));
    ASSERT_FALSE(namesIn(handset.root()).empty()); // the partial file is there, under another name
    EXPECT_FALSE(files::exists(destination));

    request->cancel();
    EXPECT_TRUE(request->isCancelled());
    // The partial file must disappear within three seconds of the cancel.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return namesIn(handset.root()).empty(); }, 3));
    // Another 0.2 s of the loop gives any late report time to show.
    runLoopFor(0.2);
    EXPECT_EQ(outcome->finished + outcome->failed, 0);
    EXPECT_FALSE(files::exists(destination));
}

TEST_F(HttpClientTest, ARequestRunsOnceAndACancelledOneNeverStarts)
{
    auto cancelled = HttpRequest::create(loopback.url("/final"));
    auto cancelledOutcome = Outcome::watch(*cancelled);
    // Cancelled before start, so start must never send it.
    cancelled->cancel();
    client.start(cancelled);

    auto twice = HttpRequest::create(loopback.url("/final"));
    auto twiceOutcome = Outcome::watch(*twice);
    client.start(twice);
    // A second start of the same request does not run it again; only one finish is expected.
    client.start(twice);

    ASSERT_TRUE(waitForAnswer(twice));
    runLoopFor(0.2);
    EXPECT_EQ(twiceOutcome->finished, 1);
    EXPECT_EQ(cancelledOutcome->reports(), 0);
}

TEST_F(HttpClientTest, ProcessingRunsOnTheClientThreadBeforeTheAnswer)
{
    auto request = HttpRequest::create(loopback.url("/final"));
    std::thread::id processedOn;
    // processResponse runs on the client thread once the body has arrived and before the answer is
    // reported; its change to the body is what the test reads afterwards.
    request->processResponse = [&](HttpRequest& answered) {
        processedOn = std::this_thread::get_id();
        answered.response().body += " and processed";
    };
    client.start(request);

    ASSERT_TRUE(waitForAnswer(request));
    EXPECT_NE(processedOn, std::thread::id {});
    EXPECT_NE(processedOn, std::this_thread::get_id());
    EXPECT_EQ(request->response().body, "final and processed");
}

// The thread sleeps without a time-out while nothing transfers, so a
// request whose wake-up is lost would never go out. One is posted while the
// thread stands at each point of its loop, in the pass that ends in that
// sleep (a request that fails before it transfers leaves the thread idle);
// where a libcurl that reads the wake-ups in curl_multi_perform would have
// read this one, the test reads it too.
TEST_F(HttpClientTest, ARequestPostedAtAnyPointOfTheThreadsLoopGoesOutThoughItSleepsWithoutEnd)
{
    using Step = HttpClientThread::Step;
    struct Case {
        char const* name;
        Step step;
        bool wakeUpRead;
    };
    // Each case holds the client thread, while idle, at one step of its loop. wakeUpRead has the
    // hook consume pending wake-ups at the steps where the thread would already have read them, so
    // the request must still go out without one.
    Case const cases[] {
        { "after the commands were taken", Step::TookCommands, true },
        { "after the transfers were driven", Step::Performed, true },
        { "after the last look, just before the poll", Step::Checked, false },
    };
    // Shared with the hook, which runs on the client's thread and may
    // outlive a failed case.
    struct Pause {
        std::mutex mutex;
        std::condition_variable changed;
        // The hook pauses only once per case.
        bool armed { true };
        // Set on the client thread when it stops at the chosen step.
        bool paused { false };
        // Set by the test once the second request is started, or by Release, to let the held
        // thread go on.
        bool posted { false };
    };
    for (auto const& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto pause = std::make_shared<Pause>();
        // Runs on the client thread at every step, with idle true when nothing transfers. It holds
        // the thread only at the case's step while idle, waiting up to 30 s for posted.
        HttpClientThread::setStepHookForTesting([pause, testCase](Step step, bool idle, HttpClientThread& thread) {
            std::unique_lock lock(pause->mutex);
            if (!pause->armed || step != testCase.step || !idle)
                return;
            // Disarmed first, so later passes run through the hook without stopping.
            pause->armed = false;
            pause->paused = true;
            pause->changed.notify_all();
            pause->changed.wait_for(lock, std::chrono::seconds(30), [&] { return pause->posted; });
            if (testCase.wakeUpRead)
                thread.swallowWakeUpsForTesting();
        });
        // Runs at the end of each iteration, or when an ASSERT returns early: it removes the hook
        // and then sets posted, so a thread still waiting in the hook goes on.
        struct Release {
            std::shared_ptr<Pause> pause;
            ~Release()
            {
                // Cleared before posting, so the released thread never stops in this hook again.
                HttpClientThread::setStepHookForTesting(nullptr);
                std::lock_guard lock(pause->mutex);
                pause->posted = true;
                pause->changed.notify_all();
            }
        } const release { pause };
        // A request that fails as it is taken: the pass ends with nothing to
        // transfer.
        auto trigger = HttpRequest::create(loopback.url("/multipart"));
        FormBody body;
        // gone.json was never written, so this request fails as it is taken, and the pass ends
        // idle at the hook.
        body.addFileFromPath("list", handset.root() / "gone.json", "gone.json", "application/json");
        trigger->setFormBody(body);
        client.start(trigger);
        {
            std::unique_lock lock(pause->mutex);
            // Waits until the client thread stands at the chosen step.
            ASSERT_TRUE(pause->changed.wait_for(lock, std::chrono::seconds(30), [&] { return pause->paused; }));
        }
        // Posted while the thread is held at that step.
        auto request = startGet("/final");
        {
            std::lock_guard lock(pause->mutex);
            // Set under the mutex so the hook's wait cannot miss it; the notify follows once the
            // lock is dropped.
            pause->posted = true;
        }
        pause->changed.notify_all();
        // Thirty seconds each: a lost wake-up would leave this request waiting on a thread that
        // sleeps without end.
        EXPECT_TRUE(waitForAnswer(request, 30));
        EXPECT_TRUE(waitForAnswer(trigger, 30));
    }
}
