/*
 * Tests DownloadQueue in two settings: against a loopback HTTP server whose theme routes count
 * hits and write real files, and on a RecordingTransport where the test answers each request by
 * hand. Requests added with add start only after go. The queue reports each result, and its own
 * end, to the delegate set with setDelegate; here that is a RecordingDelegate that keeps the
 * addresses of finished and failed requests and counts queue ends. The checks cover order under a
 * concurrency limit, reuse of a slot after success or failure, and cancellation that reports
 * nothing.
 */
#include "NetFixture.h"

#include "platform/foundation/Files.h"
#include "platform/net/DownloadQueue.h"
#include "platform/net/RecordingTransport.h"

#include <atomic>

using namespace platform;

namespace {

class RecordingDelegate final : public DownloadQueueDelegate {
public:
    void requestFinished(std::shared_ptr<HttpRequest> const& request) override { finished.push_back(request->url()); }
    void requestFailed(std::shared_ptr<HttpRequest> const& request) override { failed.push_back(request->url()); }
    void queueFinished() override { ++queueEnds; }

    std::vector<std::string> finished;
    std::vector<std::string> failed;
    // Counts queueFinished calls; each test expects exactly one per completed run.
    int queueEnds { 0 };
};

}

class DownloadQueueTest : public testing_support::NetFixture {
protected:
    DownloadQueueTest()
    {
        // The theme number is the first capture, and hits counts every request that reaches the
        // route, so tests can tell whether a download was sent.
        loopback.server().Get(R"(/themes/(\d+)\.zip)", [this](httplib::Request const& request, httplib::Response& response) {
            ++hits;
            if (request.matches[1] == "3") {
                // a download that keeps coming until the test is done with it
                response.set_chunked_content_provider("application/zip", [this](std::size_t, httplib::DataSink& sink) {
                    std::string const chunk(8192, 'z');
                    for (int i = 0; i < 200; ++i) {
                        if (!loopback.pause(0.02) || !sink.write(chunk.data(), chunk.size()))
                            return false;
                    }
                    sink.done();
                    return true;
                });
                return;
            }
            // Every other theme answers with "zip " and its number, which the file check compares.
            response.set_content("zip " + request.matches[1].str(), "application/zip");
        });
        loopback.start();
        queue.setDelegate(delegate);
    }

    std::shared_ptr<HttpRequest> download(std::string const& id, std::vector<std::string>* ownAnswers = nullptr)
    {
        auto request = HttpRequest::create(loopback.url("/themes/" + id + ".zip"));
        // The file lands in the handset root under the id, so "2" is written to 2.zip.
        request->setDownloadDestination(handset.root() / (id + ".zip"));
        // The request's own onFinished records only its id, separately from the delegate's lists.
        if (ownAnswers)
            request->onFinished = [ownAnswers, id](auto const&) { ownAnswers->push_back(id); };
        queue.add(request);
        return request;
    }

    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    DownloadQueue queue { client };
    std::atomic<int> hits { 0 };
};

TEST_F(DownloadQueueTest, RequestsWaitForGoThenReportToTheOneDelegate)
{
    std::vector<std::string> ownAnswers;
    download("1", &ownAnswers);
    download("2");
    // Running the loop for 0.2 s without go must leave the server untouched.
    runLoopFor(0.2);
    EXPECT_EQ(hits.load(), 0);
    EXPECT_EQ(queue.count(), 2u);

    queue.go();
    // Waits up to five seconds for the single end of the queue.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return delegate->queueEnds == 1; }, 5));
    EXPECT_EQ(delegate->finished.size(), 2u);
    EXPECT_EQ(ownAnswers, (std::vector<std::string> { "1" })); // the request's own callback still runs
    EXPECT_EQ(files::readFile(handset.root() / "2.zip"), "zip 2");
    EXPECT_EQ(queue.count(), 0u);
}

TEST_F(DownloadQueueTest, OneAtATimeRunsInTheOrderAdded)
{
    // With a limit of one, 2 starts only after 1 has ended, so the finished order matches the
    // order added.
    queue.setMaxConcurrent(1);
    download("1");
    download("2");
    queue.go();

    ASSERT_TRUE(RunLoop::main().runUntil([&] { return delegate->queueEnds == 1; }, 5));
    EXPECT_EQ(delegate->finished, (std::vector<std::string> { loopback.url("/themes/1.zip"), loopback.url("/themes/2.zip") }));
}

TEST_F(DownloadQueueTest, CancellingAllStopsEveryDownloadSilently)
{
    auto running = download("3");
    download("4");
    // The limit is set before go, so 4 waits behind the streaming 3; one hit therefore means that
    // 3 alone has started.
    queue.setMaxConcurrent(1);
    queue.go();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return hits.load() == 1; }, 5));

    queue.cancelAll();
    EXPECT_TRUE(running->isCancelled());
    EXPECT_EQ(queue.count(), 0u);
    // The partial file of 3 must be gone within three seconds of the cancel.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return files::listFolder(handset.root())->empty(); }, 3));
    runLoopFor(0.2);
    EXPECT_TRUE(delegate->finished.empty());
    EXPECT_TRUE(delegate->failed.empty());
    // Still one hit: 4 was never sent after cancelAll.
    EXPECT_EQ(hits.load(), 1);
}

// The queue on a transport that only records: the test answers each
// request itself, in whatever order it likes, without a network.
class DownloadQueueOrderTest : public ::testing::Test {
protected:
    DownloadQueueOrderTest() { queue.setDelegate(delegate); }

    std::shared_ptr<HttpRequest> add(std::string const& name)
    {
        // The host is never contacted; the RecordingTransport only records the address.
        auto request = HttpRequest::create("http://themes.test/" + name);
        queue.add(request);
        return request;
    }

    std::vector<std::string> waiting() const
    {
        std::vector<std::string> names;
        // Strips the common prefix, leaving the bare names of the requests the transport holds
        // unanswered.
        for (auto const& address : transport.waitingAddresses())
            names.push_back(address.substr(std::string("http://themes.test/").size()));
        return names;
    }

    RecordingTransport transport;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    DownloadQueue queue { transport };
};

TEST_F(DownloadQueueOrderTest, AnswersInAnyOrderStartTheNextWaitingAndEndTheQueueOnce)
{
    queue.setMaxConcurrent(2);
    auto a = add("a");
    auto b = add("b");
    auto c = add("c");
    auto d = add("d");
    EXPECT_TRUE(waiting().empty()) << "nothing starts before go";

    queue.go();
    // go starts only as many requests as the limit allows, taken in the order they were added.
    EXPECT_EQ(waiting(), (std::vector<std::string> { "a", "b" }));

    transport.finish(b, 200, "b");
    // b's success frees its slot for c.
    EXPECT_EQ(waiting(), (std::vector<std::string> { "a", "c" }));
    transport.fail(a, { HttpError::Kind::ConnectionLost, "lost" });
    // a's failure frees a slot just as a success does, so d starts.
    EXPECT_EQ(waiting(), (std::vector<std::string> { "c", "d" }));

    // A request cancelled while it runs answers nothing, and its place goes
    // to nobody: d is the last one left.
    c->cancel();
    // The late answer to the cancelled c adds nothing to either delegate list and does not end the
    // queue while d still runs.
    transport.finish(c, 200, "late");
    EXPECT_EQ(delegate->queueEnds, 0);
    // A 500 status is still a completion, so d counts as finished, and, being the last request,
    // its answer ends the queue.
    transport.finish(d, 500, "");

    EXPECT_EQ(delegate->finished, (std::vector<std::string> { "http://themes.test/b", "http://themes.test/d" }));
    EXPECT_EQ(delegate->failed, (std::vector<std::string> { "http://themes.test/a" }));
    EXPECT_EQ(delegate->queueEnds, 1);
    EXPECT_EQ(queue.count(), 0u);
    // All four requests went through the transport; cancelling c came after it had started.
    EXPECT_EQ(transport.started().size(), 4u);
}
