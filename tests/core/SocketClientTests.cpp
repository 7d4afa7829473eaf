/*
 * Runs SocketClient against a push host, PushHostProcess, started for each test on a local port
 * that the fixture writes into the installed settings. A sign-in connects the channel, and the
 * host records each event, such as an identification, the delivery of a pushed theme or a status
 * report; the tests poll until the expected events appear. A pushed theme is caught by a transfer
 * handler that records each hand-off rather than starting a transfer. Retry waits are read from
 * pendingRetryDelay and passed by advancing the handset's clock, and what was logged is checked by
 * counting device log lines.
 */
#include "CoreFixture.h"

#include "Classes/core/SocketClient.h"
#include "Classes/core/TransferQueue.h"
#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/DisplayText.h"
#include "platform/net/HttpClient.h"
#include "platform/socketio/SocketIO.h"
#include "tests/support/PushHostProcess.h"

#include <locale>

using platform::Json;
using testing_support::PushHostProcess;

namespace {

// One call of the transfer handler, compared field by field through the defaulted ==.
struct Handoff {
    std::string themeID;
    std::string title;
    std::string thumbnail;
    bool apply;
    bool operator==(Handoff const&) const = default;
};

class SocketClientTest : public core_testing::DataSourceFixture {
protected:
    // Its port is read only after it starts, so it is started before the settings are written.
    PushHostProcess host;
    std::vector<Handoff> handoffs;

    // The host starts first so that its port can go into the settings. SocketClient is reset once
    // they are installed, and the transfer handler is set last, adding each hand-off to handoffs.
    void SetUp() override
    {
        DataSourceFixture::SetUp();
        std::string error;
        ASSERT_TRUE(host.start({}, &error)) << error;
        auto settings = core_testing::testSettings();
        settings.handsetRoot = handset.root();
        settings.pushHost = "127.0.0.1";
        settings.pushPort = host.port();
        settings.pushPrefix = PushHostProcess::kPrefix;
        platform::Settings::install(settings);
        SocketClient::resetForTesting();
        client().setTransferHandlerForTesting([this](std::string const& id, std::string const& title, std::string const& thumb, bool apply) {
            handoffs.push_back({ id, title, thumb, apply });
        });
    }

    void TearDown() override
    {
        DataSourceFixture::TearDown();
    }

    static SocketClient& client() { return SocketClient::sharedInstance(); }

    // Polls accept until it holds or the seconds, 3 by default, run out, and gives false then. A
    // false with a short time shows that something did not happen.
    static bool waitUntil(std::function<bool()> const& accept, double seconds = 3) { return PushHostProcess::eventually(accept, seconds); }

    // Counts the recent log lines that contain prefix anywhere in them.
    static int logLinesStartingWith(std::string const& prefix)
    {
        int count = 0;
        for (auto const& line : platform::DeviceLog::shared().recentLines())
            count += line.find(prefix) != std::string::npos ? 1 : 0;
        return count;
    }

    // Signing in connects the channel; the handset is identified once the
    // host has checked its answer to "getId".
    void signInAndIdentify(std::string const& token = "TOKEN-1")
    {
        signIn(token);
        // The host's devices must be exactly the one token. On failure the host's events and the
        // device log are printed.
        ASSERT_TRUE(waitUntil([&] { return host.devices() == Json::array({ token }); }))
            << host.events().dump() << "\n"
            << Json(platform::DeviceLog::shared().recentLines()).dump(1);
    }

    // The data of each transferStatus event, in the order the host received them.
    std::vector<Json> statusReports() const
    {
        std::vector<Json> reports;
        for (auto const& event : host.eventsNamed("fromDevice transferStatus"))
            reports.push_back(event["data"]);
        return reports;
    }
};

TEST_F(SocketClientTest, SigningInConnectsAndIdentifiesWithTheTokenAndItsSignature)
{
    signInAndIdentify("TOKEN-1");
    auto identified = host.eventsNamed("identified");
    ASSERT_EQ(identified.size(), 1u);
    EXPECT_EQ(identified[0]["token"], "TOKEN-1");
    EXPECT_TRUE(host.eventsNamed("refused").empty());
    EXPECT_TRUE(client().isConnected());
    // The signature is the MD5 of the host's prefix followed by the token.
    EXPECT_EQ(SocketClient::identificationSignature("TOKEN-1"), platform::MD5Encode(std::string(PushHostProcess::kPrefix) + "TOKEN-1"));

    // One connection and one getId packet are logged for the single sign-in.
    EXPECT_EQ(logLinesStartingWith("Connected"), 1);
    EXPECT_EQ(logLinesStartingWith(R"(Packet: getId, {"name":"getId"})"), 1);
}

TEST_F(SocketClientTest, APushedThemeReachesTheTransferQueueWithItsApplyFlag)
{
    signInAndIdentify();
    struct Case {
        Json push;
        Handoff expected;
    };
    // apply sets the flag only as "1" or the number 1; "2", 2, true and a missing flag leave it
    // unset. Ids and titles pass through unchanged, Unicode included.
    Case const cases[] = {
        { { { "apply", "1" }, { "theme", { { "id", "42" }, { "title", "Glass" }, { "thumb", "http://t/42.png" } } } }, { "42", "Glass", "http://t/42.png", true } },
        { { { "apply", "2" }, { "theme", { { "id", "a-b_C" }, { "title", "Ünïcode ✓" }, { "thumb", "" } } } }, { "a-b_C", "Ünïcode ✓", "", false } },
        { { { "theme", { { "id", "43" }, { "title", "No flag" }, { "thumb", "x" } } } }, { "43", "No flag", "x", false } },
        { { { "apply", 1 }, { "theme", { { "id", "44" }, { "title", "Number flag" }, { "thumb", "x" } } } }, { "44", "Number flag", "x", true } },
        { { { "apply", 2 }, { "theme", { { "id", "45" }, { "title", "Number no" }, { "thumb", "x" } } } }, { "45", "Number no", "x", false } },
        { { { "apply", true }, { "theme", { { "id", "46" }, { "title", "Boolean flag" }, { "thumb", "x" } } } }, { "46", "Boolean flag", "x", false } },
        // A title of 100 KB is cut to a line's worth as it arrives.
        { { { "theme", { { "id", "47" }, { "title", std::string(100'000, 'T') }, { "thumb", "x" } } } },
            { "47", std::string(platform::kLongestLine, 'T'), "x", false } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.push.dump());
        handoffs.clear();
        Json body = c.push;
        body["token"] = "TOKEN-1";
        // delivered of 1 means the host sent the push to one device. Each hand-off is awaited
        // before the next push, so handoffs[0] always belongs to the current case.
        ASSERT_EQ(host.post("/control/push", body).value_or(Json())["delivered"], 1);
        ASSERT_TRUE(waitUntil([&] { return handoffs.size() == 1; }));
        EXPECT_EQ(handoffs[0], c.expected);
    }
    // Each of the seven pushes logs one packet line.
    EXPECT_EQ(logLinesStartingWith("Packet: toDevice beginTransfer, "), 7);
}

TEST_F(SocketClientTest, BadPushesAreDroppedWithALogLine)
{
    signInAndIdentify();
    // A theme that is missing or not an object, and ids with no value, slashes and dots, 65
    // characters, an empty text or a space, are all refused, and so are arguments that are no
    // object.
    Json const payloads[] = {
        Json { { "apply", "1" } }, // no theme
        Json { { "apply", "1" }, { "theme", "42" } }, // a theme that is no object
        Json { { "apply", "1" }, { "theme", { { "title", "No id" } } } }, // no id
        Json { { "theme", { { "id", "../../etc" }, { "title", "Climber" } } } },
        Json { { "theme", { { "id", std::string(65, 'a') } } } },
        Json { { "theme", { { "id", "" } } } },
        Json { { "theme", { { "id", "a b" } } } },
        Json("just a text"), // arguments that are no object
        Json::array({ 1, 2 }),
    };
    // After each push the test waits for its packet line, so every payload has arrived before the
    // next one goes and the drop lines can be counted at the end.
    int expectedPackets = 0;
    for (auto const& payload : payloads) {
        SCOPED_TRACE(payload.dump());
        ASSERT_EQ(host.post("/control/push", Json { { "token", "TOKEN-1" }, { "data", payload } }).value_or(Json())["delivered"], 1);
        ++expectedPackets;
        ASSERT_TRUE(waitUntil([&] { return logLinesStartingWith("Packet: toDevice beginTransfer") == expectedPackets; }));
    }
    EXPECT_TRUE(handoffs.empty());
    EXPECT_EQ(logLinesStartingWith("Dropped a pushed theme"), expectedPackets);
    // Dropping a bad push leaves the channel connected.
    EXPECT_TRUE(client().isConnected());
}

TEST_F(SocketClientTest, StatusAndCancelReportsReachTheHostWithSixDecimals)
{
    // A program-wide locale with a decimal comma must not reach the wire.
    struct CommaDecimals : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // The previous global locale is kept so that it can be put back once the reports have arrived.
    std::locale const previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));

    signInAndIdentify();
    // Downloading, Installing and Installed go out as the texts "1", "2" and "3", and progress as
    // text with six decimals.
    client().transfer("42", TransferStatus::Downloading, 0.0f);
    client().transfer("42", TransferStatus::Installing, 0.25f);
    client().transfer("42", TransferStatus::Installed, 0.75f);
    client().transfer("42", TransferStatus::Installed, 1.0f);
    client().cancelTransfer("43");
    ASSERT_TRUE(waitUntil([&] { return statusReports().size() == 4 && host.eventsNamed("fromDevice cancelTransfer").size() == 1; }));
    std::locale::global(previous);

    std::vector<Json> const expected {
        { { "theme", "42" }, { "status", "1" }, { "progress", "0.000000" } },
        { { "theme", "42" }, { "status", "2" }, { "progress", "0.250000" } },
        { { "theme", "42" }, { "status", "3" }, { "progress", "0.750000" } },
        { { "theme", "42" }, { "status", "3" }, { "progress", "1.000000" } },
    };
    EXPECT_EQ(statusReports(), expected);
    EXPECT_EQ(host.eventsNamed("fromDevice cancelTransfer")[0]["data"], (Json { { "theme", "43" } }));
    EXPECT_EQ(host.eventsNamed("fromDevice cancelTransfer")[0]["token"], "TOKEN-1");
}

TEST(SocketClient, ProgressIsWrittenWithSixDecimalsAndAFullStop)
{
    struct Case {
        double progress;
        char const* text;
    };
    // 1/3 is cut to "0.333333", and 0.9999996 rounds up to "1.000000".
    Case const cases[] = { { 0, "0.000000" }, { 0.25, "0.250000" }, { 1.0 / 3, "0.333333" }, { 0.9999996, "1.000000" }, { 1, "1.000000" } };
    for (auto const& c : cases)
        EXPECT_EQ(SocketClient::progressText(c.progress), c.text) << c.progress;
}

TEST_F(SocketClientTest, ReportsMadeWhileDisconnectedAreLostNotQueued)
{
    // Made before any sign-in, these reports are neither sent nor kept: only themes 2 and 4 ever
    // reach the host.
    client().transfer("1", TransferStatus::Downloading, 0.5f);
    client().cancelTransfer("1");

    signInAndIdentify();
    client().transfer("2", TransferStatus::Installing, 0.25f);
    ASSERT_TRUE(waitUntil([&] { return statusReports().size() == 1; }));

    source().signOut();
    EXPECT_FALSE(client().isConnected());
    EXPECT_EQ(logLinesStartingWith("Did disconnect"), 1);
    // The host must have let go of the device before the reports for theme 3 are made while it is
    // down.
    ASSERT_TRUE(waitUntil([&] { return host.devices().empty(); }));
    client().transfer("3", TransferStatus::Installed, 1.0f);
    client().cancelTransfer("3");

    signInAndIdentify("TOKEN-2");
    client().transfer("4", TransferStatus::Installing, 0.25f);
    ASSERT_TRUE(waitUntil([&] { return statusReports().size() == 2; }));
    EXPECT_EQ(statusReports()[0]["theme"], "2");
    EXPECT_EQ(statusReports()[1]["theme"], "4");
    EXPECT_TRUE(host.eventsNamed("fromDevice cancelTransfer").empty());
    // The second identification carries the new token.
    EXPECT_EQ(host.eventsNamed("identified").back()["token"], "TOKEN-2");
}

TEST_F(SocketClientTest, ConnectingTwiceMakesOneConnection)
{
    signIn();
    // Further connects, whether a connection is on its way or already up, open nothing more;
    // connectionsOpened counts only the connections actually opened.
    client().connect();
    client().connect();
    ASSERT_TRUE(waitUntil([&] { return host.devices().size() == 1; }));
    client().connect();
    EXPECT_FALSE(waitUntil([&] { return host.devices().size() > 1; }, 0.5));
    EXPECT_EQ(client().socketIO().connectionsOpened(), 1);
}

TEST_F(SocketClientTest, AfterADropTheChannelComesBackByItselfOnceItsWaitIsOver)
{
    signInAndIdentify();
    // The host drops this token's connection.
    host.post("/control/disconnect", Json { { "token", "TOKEN-1" } });
    ASSERT_TRUE(waitUntil([&] { return !client().isConnected(); }));
    EXPECT_EQ(logLinesStartingWith("Did disconnect"), 1);

    // The first wait lies between 0.5 and 1 second, half of the first ceiling up to all of it.
    auto const wait = client().pendingRetryDelay();
    ASSERT_TRUE(wait);
    EXPECT_GE(*wait, 0.5);
    EXPECT_LE(*wait, 1.0);
    // Real time passing does not start a retry; it waits for the handset's clock to be advanced.
    EXPECT_FALSE(waitUntil([&] { return !host.devices().empty(); }, 0.5)) << "nothing happens before the wait is over";
    client().transfer("5", TransferStatus::Downloading, 0.0f);

    handset.clock().advance(*wait);
    ASSERT_TRUE(waitUntil([&] { return host.devices().size() == 1; }, 30));
    EXPECT_TRUE(statusReports().empty()) << "a report made while down is lost, not queued";
    // Once connected again, no retry is pending.
    EXPECT_FALSE(client().pendingRetryDelay());
}

TEST_F(SocketClientTest, AHostThatRestartsOnItsPortGetsTheHandsetBackAndItsPushesArrive)
{
    signInAndIdentify();
    host.stop();
    ASSERT_TRUE(waitUntil([&] { return !client().isConnected(); }));
    // While the host is down, each attempt fails and waits longer.
    for (int attempt = 0; attempt < 3; ++attempt) {
        ASSERT_TRUE(waitUntil([&] { return client().pendingRetryDelay().has_value(); }, 30));
        handset.clock().advance(*client().pendingRetryDelay());
    }
    std::string error;
    ASSERT_TRUE(host.restart(&error)) << error;
    ASSERT_TRUE(waitUntil([&] { return client().pendingRetryDelay().has_value(); }, 30));
    handset.clock().advance(*client().pendingRetryDelay());
    // The handset identifies again with the token it signed in with.
    ASSERT_TRUE(waitUntil([&] { return host.devices() == Json::array({ "TOKEN-1" }); }, 30)) << host.events().dump();

    Json push = { { "apply", "1" }, { "theme", { { "id", "42" }, { "title", "Glass" }, { "thumb", "" } } }, { "token", "TOKEN-1" } };
    ASSERT_EQ(host.post("/control/push", push).value_or(Json())["delivered"], 1);
    ASSERT_TRUE(waitUntil([&] { return handoffs.size() == 1; }));
    EXPECT_EQ(handoffs[0].themeID, "42");
}

TEST_F(SocketClientTest, RetriesWaitTwiceAsLongEachTimeUpToAMinute)
{
    // The host is stopped before the sign-in, so even the first attempt fails.
    host.stop();
    signIn();
    // The ceilings double from 1 second and stop at 60. Each wait lies between half of its ceiling
    // and the whole of it, as 8 allows 4 to 8 seconds.
    double const ceilings[] = { 1, 2, 4, 8, 16, 32, 60, 60, 60 };
    for (double ceiling : ceilings) {
        SCOPED_TRACE(ceiling);
        ASSERT_TRUE(waitUntil([&] { return client().pendingRetryDelay().has_value(); }, 30));
        double const wait = *client().pendingRetryDelay();
        EXPECT_GE(wait, ceiling / 2);
        EXPECT_LE(wait, ceiling);
        handset.clock().advance(wait);
    }
    // Ten connections are opened: one at sign-in and one after each of the nine waits.
    EXPECT_EQ(client().socketIO().connectionsOpened(), 1 + static_cast<int>(std::size(ceilings))) << "one attempt at sign-in, one after each wait";
}

// A host that takes each connection and drops it at once is dialled ever
// more slowly, up to the longest wait; only a connection that stays up for a
// while starts the waits again from the first.
TEST_F(SocketClientTest, AHostThatDropsEveryConnectionAtOnceIsDialledAtTheLongestWait)
{
    // With close-new on, the host takes every new connection and closes it at once.
    ASSERT_TRUE(host.post("/control/close-new", Json { { "on", true } }));
    signIn();
    double const ceilings[] = { 1, 2, 4, 8, 16, 32, 60, 60 };
    std::size_t attempts = 0;
    for (double ceiling : ceilings) {
        SCOPED_TRACE(ceiling);
        ++attempts;
        ASSERT_TRUE(waitUntil([&] { return host.eventsNamed("closed at once").size() == attempts; }, 30)) << "every attempt reaches the host";
        ASSERT_TRUE(waitUntil([&] { return client().pendingRetryDelay().has_value(); }, 30));
        double const wait = *client().pendingRetryDelay();
        EXPECT_GE(wait, ceiling / 2);
        EXPECT_LE(wait, ceiling);
        handset.clock().advance(wait);
    }
    // The last wait is followed by one more attempt, closed like the others.
    ASSERT_TRUE(waitUntil([&] { return host.eventsNamed("closed at once").size() == attempts + 1; }, 30));

    // The host keeps the next connection: once it has stayed up long enough,
    // a drop is retried after the first wait again.
    ASSERT_TRUE(host.post("/control/close-new", Json { { "on", false } }));
    ASSERT_TRUE(waitUntil([&] { return client().pendingRetryDelay().has_value(); }, 30));
    handset.clock().advance(*client().pendingRetryDelay());
    ASSERT_TRUE(waitUntil([&] { return host.devices().size() == 1; }, 30));
    // A negative time until the next timer is read as no timer set while the channel stays open.
    EXPECT_LT(platform::RunLoop::main().secondsUntilNextTimer(), 0) << "a channel kept open wakes nothing: a still app sleeps";
    // Only after the connection has been up for kConnectionKeptLongEnough does a drop start again
    // from the first wait, at most 1 second.
    handset.clock().advance(SocketClient::kConnectionKeptLongEnough);
    host.post("/control/disconnect", Json { { "token", "TOKEN-1" } });
    ASSERT_TRUE(waitUntil([&] { return client().pendingRetryDelay().has_value(); }, 30));
    EXPECT_LE(*client().pendingRetryDelay(), 1.0);
}

TEST_F(SocketClientTest, NoRetryWaitsAfterSigningOutOrWhileTheApplicationIsNotActive)
{
    signInAndIdentify();
    source().signOut();
    ASSERT_TRUE(waitUntil([&] { return host.devices().empty(); }));
    EXPECT_FALSE(client().pendingRetryDelay()) << "signing out closes the channel for good";

    signInAndIdentify("TOKEN-2");
    // Made inactive before the drop, so the drop sets no wait.
    client().setApplicationActive(false);
    host.post("/control/disconnect", Json { { "token", "TOKEN-2" } });
    ASSERT_TRUE(waitUntil([&] { return !client().isConnected(); }));
    EXPECT_FALSE(client().pendingRetryDelay()) << "an inactive application waits for its next activation";
    // Advancing the clock by twice the longest wait still brings no attempt.
    handset.clock().advance(SocketClient::kLongestRetryDelay * 2);
    EXPECT_FALSE(waitUntil([&] { return !host.devices().empty(); }, 0.5));

    // Becoming active connects again, and a drop after that is retried.
    client().setApplicationActive(true);
    // The client connects again only when connect is called after it becomes active.
    client().connect();
    ASSERT_TRUE(waitUntil([&] { return host.devices().size() == 1; }, 30));
    host.post("/control/disconnect", Json { { "token", "TOKEN-2" } });
    ASSERT_TRUE(waitUntil([&] { return client().pendingRetryDelay().has_value(); }, 30));
}

}
