/*
 * Drives the service's test endpoints that make answers fail, break, lag or end a session, and
 * checks its web pages. ControlTest signs in before each test, and each fault is armed through
 * control just before the requests it should hit, for a set count. The push test starts a Node
 * push host and reads its port from the host's first line. It then starts the service against that
 * port and has a Node handset script, given the client's token, print what it receives.
 */
#include "SignedServiceClient.h"

#include "platform/foundation/Files.h"

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawnp so that node inherits the test's environment.
extern char** environ;

namespace service_tests {

using platform::Json;

namespace {

// A Node program whose standard output the test reads line by line, each
// wait bounded. Its standard input is a pipe, so it can tell when the test
// has gone.
class NodeProgram {
public:
    ~NodeProgram() { stop(); }

    bool start(std::vector<std::string> arguments)
    {
        int output[2];
        int input[2];
        if (::pipe(output) != 0 || ::pipe(input) != 0)
            return false;
        arguments.insert(arguments.begin(), "node");
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // In the child, one pipe's write end becomes standard output and the other pipe's read end
        // becomes standard input. All four original descriptors are then closed there, so the
        // child holds only those two.
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        for (int end : { output[0], output[1], input[0], input[1] })
            posix_spawn_file_actions_addclose(&actions, end);
        int status = ::posix_spawnp(&m_pid, "node", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        ::close(input[0]);
        m_output = output[0];
        m_input = input[1];
        // After a failed spawn, m_pid is reset so that stop sends no signal; the descriptors are
        // still kept for stop to close.
        if (status != 0)
            m_pid = -1;
        return status == 0;
    }

    // The next line, or empty after `limit`.
    // Node starting and loading its packages on a loaded machine may take
    // many seconds; a line that never comes fails only after 30.
    std::string readLine(std::chrono::milliseconds limit = std::chrono::milliseconds(30000))
    {
        // One deadline covers every read for this line, not each read separately.
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (m_buffer.find('\n') == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            pollfd descriptor { m_output, POLLIN, 0 };
            // A poll timeout, a poll error or end of file returns empty, while bytes already read
            // stay in m_buffer.
            if (left <= 0 || ::poll(&descriptor, 1, static_cast<int>(left)) <= 0)
                return {};
            char chunk[512];
            ssize_t count = ::read(m_output, chunk, sizeof chunk);
            if (count <= 0)
                return {};
            m_buffer.append(chunk, static_cast<std::size_t>(count));
        }
        auto end = m_buffer.find('\n');
        // Bytes after the newline stay buffered for the next call: a chunk "a\nb" returns "a" and
        // keeps "b".
        std::string line = m_buffer.substr(0, end);
        m_buffer.erase(0, end + 1);
        return line;
    }

    void stop()
    {
        // Sends SIGTERM, then waits to reap the child. Resetting every member to -1 lets the
        // destructor call stop again without effect.
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        for (int* end : { &m_output, &m_input }) {
            if (*end >= 0)
                ::close(*end);
            *end = -1;
        }
    }

private:
    pid_t m_pid { -1 };
    int m_output { -1 };
    int m_input { -1 };
    std::string m_buffer;
};

// The push host's folder, where its installed node_modules are looked for.
std::filesystem::path const kPushHostFolder = std::filesystem::path(QV_PUSH_HOST_SCRIPT).parent_path();

}

class ControlTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        client->signIn();
    }

    // Signed with the held token and a fresh nonce on each call.
    Pairs profileRequest() { return client->signedPairs({ { "action", "my.profile" } }, client->token); }
};

TEST_F(ControlTest, FailedRequestsDropTheConnectionOrAnswer500ThenRecover)
{
    // With count 2, both the next API post and the next GET lose their connection, and the third
    // request is answered normally.
    client->control("/test/fail", { { "count", 2 }, { "mode", "close" } });
    EXPECT_TRUE(client->postFields(profileRequest()).is_null());
    EXPECT_FALSE(client->get("/catalogue/avatars/1.png"));
    EXPECT_EQ(client->postFields(profileRequest())["username"], "demo");

    client->control("/test/fail", { { "count", 1 }, { "mode", "500" } });
    auto failed = client->get("/catalogue/avatars/1.png");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status, 500);
    EXPECT_EQ(client->get("/catalogue/avatars/1.png")->status, 200);

    client->control("/test/fail", { { "count", 1 }, { "mode", "list" } });
    // Mode "list" answers once with a JSON array where an object is expected.
    EXPECT_EQ(client->postFields(profileRequest()), Json::array());
    EXPECT_EQ(client->postFields(profileRequest())["username"], "demo");
}

TEST_F(ControlTest, AnEndedSessionIsAnsweredToTheNamedActionOnly)
{
    auto const download = [&] { return client->postFields(client->signedPairs({ { "action", "user.theme.download" }, { "theme", "101" } }, client->token)); };
    // Only the named action gets the 102, and only once; the session itself stays alive.
    client->control("/test/fail", { { "count", 1 }, { "mode", "session-ended" }, { "action", "user.theme.download" } });
    EXPECT_EQ(client->postFields(profileRequest())["username"], "demo") << "another action goes through";
    Json const ended = download();
    EXPECT_EQ(ended.value("error_code", ""), "102") << ended.dump();
    EXPECT_TRUE(download().contains("download")) << "once, and the session lives on";
}

TEST_F(ControlTest, AMalformedAnswerIsNoJsonAndOnlyOnce)
{
    client->control("/test/malformed", { { "count", 1 } });
    Json broken = client->postFields(profileRequest());
    EXPECT_TRUE(broken.is_null());
    EXPECT_EQ(client->postFields(profileRequest())["username"], "demo");
}

TEST_F(ControlTest, DelayedAnswersArriveLate)
{
    client->control("/test/delay", { { "seconds", 0.4 } });
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(client->postFields(profileRequest())["username"], "demo");
    auto delayed = std::chrono::steady_clock::now() - started;
    // With the delay set to 0.4 seconds, the answer takes at least 400 ms.
    EXPECT_GE(delayed, std::chrono::milliseconds(400));
    // A minute's delay, far past the client's read time-out: put back to
    // none, the next answer comes, which it could not if the delay stayed.
    client->control("/test/delay", { { "seconds", 60 } });
    EXPECT_EQ(client->control("/test/delay", { { "seconds", 0 } })["delay"], 0);
    EXPECT_EQ(client->postFields(profileRequest())["username"], "demo");
}

TEST_F(ControlTest, WebPagesNameTheTheme)
{
    auto page = client->get("/themes/104");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("Paper Cranes"), std::string::npos);
    EXPECT_EQ(client->get("/terms/")->status, 200);
    EXPECT_EQ(client->get("/themes/9999")->status, 404);
    // A path that climbs out of the catalogue with ".." gets 404.
    EXPECT_EQ(client->get("/catalogue/../settings.json")->status, 404);
}

TEST_F(ControlTest, APushWithoutAPushHostIsReportedNotLost)
{
    // This service was started without a push port, so each push is answered with an error.
    Json answer = client->control("/test/push", { { "user", "demo" }, { "theme", "101" }, { "apply", "1" } });
    EXPECT_TRUE(answer.contains("error")) << answer.dump();
    Json nobody = client->control("/test/push", { { "user", "staff" }, { "theme", "101" }, { "apply", "1" } });
    EXPECT_TRUE(nobody.contains("error"));
}

TEST(PushThroughTheHost, APushReachesTheSignedInHandsetThroughTheRealPushHost)
{
    if (!platform::files::isFolder(kPushHostFolder / "node_modules" / "socket.io-client"))
        GTEST_SKIP() << "the push host's packages are not installed (scripts/install-deps)";
    auto settings = platform::parseJsonObject(platform::files::readFile(QV_SOURCE_DIR "/app/settings.json").value_or(""));
    ASSERT_TRUE(settings);

    NodeProgram pushHost;
    // A failed spawn, as when node is not on the PATH, skips the test.
    if (!pushHost.start({ QV_PUSH_HOST_SCRIPT, "--settings", QV_SOURCE_DIR "/app/settings.json", "--port", "0" }))
        GTEST_SKIP() << "node is not installed (scripts/install-deps)";
    std::string listening = pushHost.readLine();
    // The port follows the last colon of the host's first line. Port 0 is passed, so the test
    // reads the host's port rather than fixing one.
    auto colon = listening.rfind(':');
    ASSERT_NE(colon, std::string::npos) << listening;
    int pushPort = std::atoi(listening.c_str() + colon + 1);
    ASSERT_GT(pushPort, 0) << listening;

    testing_support::ThemeServiceProcess service({ .pushPort = pushPort, .databaseFile = {} });
    std::string error;
    ASSERT_TRUE(service.start(&error)) << error;
    SignedServiceClient client(service);
    std::string token = client.signIn();

    NodeProgram handset;
    ASSERT_TRUE(handset.start({ QV_SOURCE_DIR "/tests/service/push-handset.js", (kPushHostFolder / "node_modules" / "socket.io-client").string(),
        std::to_string(pushPort), token, platform::jsonTextOr(*settings, "push_prefix") }));
    // The handset's first line must be "identified" before any push is requested.
    ASSERT_EQ(handset.readLine(), "identified");

    // The host may still be checking the acknowledgement; ask until it counts
    // the handset, for as long as a loaded machine may need.
    Json answer;
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        answer = client.control("/test/push", { { "user", "demo" }, { "theme", "104" }, { "apply", "1" } });
        if (platform::jsonTextOr(answer, "delivered") == "1" || std::chrono::steady_clock::now() > deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(platform::jsonTextOr(answer, "delivered"), "1") << answer.dump();
    // The handset's next line is the pushed message as JSON, carrying the theme's id, title and
    // full thumbnail address.
    auto pushed = platform::parseJsonObject(handset.readLine());
    ASSERT_TRUE(pushed);
    EXPECT_EQ((*pushed)["apply"], "1");
    EXPECT_EQ((*pushed)["theme"]["id"], "104");
    EXPECT_EQ((*pushed)["theme"]["title"], "Paper Cranes");
    EXPECT_EQ((*pushed)["theme"]["thumb"], service.address() + "/catalogue/themes/104/thumb.png");
}

}
