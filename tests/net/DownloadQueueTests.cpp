#include "NetFixture.h"

#include "platform/foundation/Files.h"
#include "platform/net/DownloadQueue.h"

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
    int queueEnds { 0 };
};

}

class DownloadQueueTest : public testing_support::NetFixture {
protected:
    DownloadQueueTest()
    {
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
            response.set_content("zip " + request.matches[1].str(), "application/zip");
        });
        loopback.start();
        queue.setDelegate(delegate);
    }

    std::shared_ptr<HttpRequest> download(std::string const& id, std::vector<std::string>* ownAnswers = nullptr)
    {
        auto request = HttpRequest::create(loopback.url("/themes/" + id + ".zip"));
        request->setDownloadDestination(handset.root() / (id + ".zip"));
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
    runLoopFor(0.2);
    EXPECT_EQ(hits.load(), 0);
    EXPECT_EQ(queue.count(), 2u);

    queue.go();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return delegate->queueEnds == 1; }, 5));
    EXPECT_EQ(delegate->finished.size(), 2u);
    EXPECT_EQ(ownAnswers, (std::vector<std::string> { "1" })); // the request's own callback still runs
    EXPECT_EQ(files::readFile(handset.root() / "2.zip"), "zip 2");
    EXPECT_EQ(queue.count(), 0u);
}

TEST_F(DownloadQueueTest, OneAtATimeRunsInTheOrderAdded)
{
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
    queue.setMaxConcurrent(1);
    queue.go();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return hits.load() == 1; }, 5));

    queue.cancelAll();
    EXPECT_TRUE(running->isCancelled());
    EXPECT_EQ(queue.count(), 0u);
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return files::listFolder(handset.root())->empty(); }, 3));
    runLoopFor(0.2);
    EXPECT_TRUE(delegate->finished.empty());
    EXPECT_TRUE(delegate->failed.empty());
    EXPECT_EQ(hits.load(), 1);
}
