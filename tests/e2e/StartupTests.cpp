// Starts the real program headless, as a person would start it, against the
// local theme service and push host, and drives it with scripts.

#include "AppSettings.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/SecureStore.h"
#include "platform/foundation/Settings.h"
#include "platform/graphics/Image.h"
#include "tests/service/SignedServiceClient.h"
#include "tests/support/PushHostProcess.h"
#include "tests/support/ThemeServiceProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>

namespace {

class StartupTest : public ::testing::Test {
protected:
    testing_support::TemporaryFolder folder;
    testing_support::PushHostProcess pushHost;
    testing_support::ThemeServiceProcess service;

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(pushHost.start({}, &error)) << error;
        ASSERT_TRUE(service.start(&error)) << error;
        auto settings = e2e_testing::appSettings(service, pushHost, folder.path());
        ASSERT_TRUE(settings);
        (*settings)["screen_height"] = 568;
        (*settings)["screen_scale"] = 1;
        ASSERT_TRUE(platform::files::writeAtomically(folder / "settings.json", platform::writeJson(*settings)));

        // Home asks for its list as it starts, and so for a session: most
        // runs start where an earlier one left the demo account signed in.
        auto loaded = platform::Settings::load(folder / "settings.json", &error);
        ASSERT_TRUE(loaded) << error;
        platform::Settings::install(*loaded);
        service_tests::SignedServiceClient client(service);
        e2e_testing::storeDemoSession(client);
    }

    // As on a handset where nobody has signed in yet.
    static void forgetSession()
    {
        auto& store = platform::SecureStore::shared();
        for (auto const* name : { "userID", "username", "userIcon", "verify", "token" })
            ASSERT_TRUE(store.set(name, ""));
    }

    // Answers the exit status; `output` gets what the program printed.
    int run(std::string const& script, std::string& output, std::string const& extraArguments = {})
    {
        int status = testing_support::runShell("timeout 300 " + program(script, "--headless " + extraArguments));
        output = printed();
        return status;
    }

    // The program with its window, on SDL's dummy display, asked to quit as
    // a desktop asks (SDL takes the signal for a quit) once its script has
    // written the shot `lastShot`. `quitTook` gets the seconds from the
    // signal to the program's end.
    int runWindowed(std::string const& script, std::string const& lastShot, std::string& output, double& quitTook)
    {
        auto const shot = folder / "shots" / (lastShot + ".png");
        auto const times = folder / "quit-times.txt";
        std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 300 " + program(script, "")
            + " & app=$!; while [ ! -e '" + shot.string() + "' ] && kill -0 $app 2>/dev/null; do sleep 0.05; done; "
            + "asked=$(date +%s.%N); kill -TERM $app; wait $app; status=$?; echo \"$asked $(date +%s.%N)\" > '" + times.string()
            + "'; exit $status";
        int status = testing_support::runShell(command);
        output = printed();
        double asked = 0;
        double ended = 0;
        std::ifstream(times) >> asked >> ended;
        quitTook = ended - asked;
        return status;
    }

    std::string program(std::string const& script, std::string const& arguments)
    {
        std::ofstream(folder / "script.txt") << script;
        return std::string("'") + QV_QUORVALENT_BINARY + "' --settings '" + (folder / "settings.json").string() + "' --script '"
            + (folder / "script.txt").string() + "' --shots '" + (folder / "shots").string() + "' " + arguments + " > '"
            + (folder / "output.txt").string() + "' 2>&1";
    }

    std::string printed()
    {
        std::ifstream stream(folder / "output.txt");
        std::stringstream text;
        text << stream.rdbuf();
        return text.str();
    }

    // How blue a point of a shot is against its red.
    static int blueness(platform::Image const& shot, int x, int y)
    {
        auto pixel = shot.pixelAt(x, y);
        return int(pixel.blue) - int(pixel.red);
    }
};

}

TEST_F(StartupTest, NobodySignedInMeetsTheSignInFormAndTheLinkWaits)
{
    forgetSession();
    std::string output;
    int status = run("wait-text 30 Don't have an account? Sign Up\n"
                     "expect-text Sign In\n"
                     "wait-for-quiet 30\n"
                     "expect-no-text Details\n",
        output, "--open-url 'QUORVALENT://Theme/101'");
    ASSERT_EQ(status, 0) << output;
    EXPECT_TRUE(std::filesystem::is_directory(folder / "handset/private/var/mobile/Library/SummerBoard/Themes"));
}

TEST_F(StartupTest, TheAppStartsOnBrowseWithTheThreeTabsAndMakesTheThemeFolders)
{
    std::string output;
    int status = run("wait-text 30 Browse\n"
                     "expect-text My Themes\n"
                     "expect-text Transfers\n"
                     "shot first\n",
        output);
    ASSERT_EQ(status, 0) << output;
    auto first = platform::Image::load(folder / "shots" / "first.png");
    ASSERT_NE(first, nullptr) << output;
    EXPECT_EQ(first->pixelWidth(), 320);
    EXPECT_EQ(first->pixelHeight(), 568);
    // The chosen tab's background sits behind Browse, in the middle of the bar.
    EXPECT_GT(blueness(*first, 160, 568 - 6), 40);
    EXPECT_LT(blueness(*first, 20, 568 - 6), 40);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "handset/private/var/mobile/Library/SummerBoard/Themes"));
}

TEST_F(StartupTest, TappingMyThemesMovesTheChosenBackgroundThere)
{
    std::string output;
    // The chosen background slides under the tab: a small view, which a shot
    // does not wait for (a small view's movement is part of what a screen
    // shows, as a transfer's bar filling is), so a fixed moment for it.
    int status = run("tap-text My Themes\n"
                     "wait 0.5\n"
                     "shot mine\n",
        output);
    ASSERT_EQ(status, 0) << output;
    auto mine = platform::Image::load(folder / "shots" / "mine.png");
    ASSERT_NE(mine, nullptr) << output;
    EXPECT_GT(blueness(*mine, 20, 568 - 6), 40);
    EXPECT_LT(blueness(*mine, 160, 568 - 6), 40);
}

TEST_F(StartupTest, AMissingTextFailsAndPrintsWhatTheScreenShows)
{
    std::string output;
    int status = run("expect-text Trending\n", output, "--patience 0.5");
    EXPECT_NE(status, 0);
    EXPECT_NE(output.find("Trending"), std::string::npos);
    EXPECT_NE(output.find("Browse"), std::string::npos) << output;
}

TEST_F(StartupTest, BadCommandsAndShotNamesAreRefused)
{
    struct Case {
        std::string script;
        std::string message;
    };
    std::vector<Case> cases {
        { "jump 1 2\n", "unknown command" },
        { "tap one 2\n", "tap takes X and Y" },
        { "shot ../escape\n", "shot takes a NAME" },
        { "press-alert OK\n", "no open alert" },
        { "wait-for-text soon Browse\n", "wait-for-text takes SECONDS" },
        { "wait-for-no-text 1\n", "wait-for-no-text takes SECONDS" },
        { "wait-for-text 0.3 Trending\n", "the text \"Trending\" after 0.3 seconds" },
        { "wait-for-no-text 0.3 Browse\n", "still the text \"Browse\" after 0.3 seconds" },
    };
    for (auto const& test : cases) {
        std::string output;
        EXPECT_NE(run(test.script, output, "--patience 0"), 0) << test.script;
        EXPECT_NE(output.find(test.message), std::string::npos) << output;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "escape.png"));
}

TEST_F(StartupTest, TheWindowedAppRunsItsScriptThenEndsPromptlyWhenAskedToQuit)
{
    std::string output;
    double quitTook = 0;
    int status = runWindowed("expect-text Browse\n"
                             "shot windowed\n",
        "windowed", output, quitTook);
    EXPECT_EQ(status, 0) << output;
    // Ending waits at most two seconds for the last reports; far more than
    // that, even on a loaded machine, is a program that hangs at its end.
    EXPECT_LT(quitTook, 30) << "the program ends when asked";
    auto shot = platform::Image::load(folder / "shots" / "windowed.png");
    ASSERT_NE(shot, nullptr) << output;
    EXPECT_EQ(shot->pixelWidth(), 320);
}

namespace {

// The sign-in requests the service got, each as its fields by name.
std::vector<std::map<std::string, std::string>> signInsIn(platform::Json const& journal)
{
    std::vector<std::map<std::string, std::string>> signIns;
    if (!journal.is_object() || !journal.contains("requests"))
        return signIns;
    for (auto const& request : journal["requests"]) {
        std::map<std::string, std::string> fields;
        for (auto const& field : request["fields"])
            fields[field.value("name", "")] = field.value("value", "");
        if (fields["action"] == "login")
            signIns.push_back(fields);
    }
    return signIns;
}

}

TEST_F(StartupTest, ASignInOnTheFormLastsIntoTheNextStart)
{
    forgetSession();
    service_tests::SignedServiceClient client(service);
    client.control("/test/journal/clear");
    std::string output;
    // The deep link waits for a session, and the session is asked for at
    // launch: the form comes up over Browse.
    int status = run("wait-text 30 Don't have an account? Sign Up\n"
                     "expect-text Sign In\n"
                     "shot form\n"
                     "tap-text Username\n"
                     "type demo\n"
                     "return\n"
                     "type themes\n"
                     "shot typed\n"
                     "return\n"
                     "wait-for-no-text 30 Don't have an account? Sign Up\n"
                     "expect-no-text Sign In\n"
                     "expect-text Details\n"
                     "shot signed-in\n",
        output, "--sign-in --open-url quorvalent://theme/101");
    ASSERT_EQ(status, 0) << output;
    auto signIns = signInsIn(client.journal());
    ASSERT_EQ(signIns.size(), 1u) << output;
    EXPECT_EQ(signIns[0]["u"], "demo");
    EXPECT_EQ(signIns[0]["p"], "themes");
    EXPECT_EQ(signIns[0].count("t"), 0u);
    auto const firstRun = output;

    // Home asks for its list at start, which signs in with the stored
    // session by itself.
    client.control("/test/journal/clear");
    status = run("wait-text 30 Aurora Glass\n"
                 "wait-for-quiet 30\n"
                 "expect-text Browse\n"
                 "expect-no-text Sign In\n",
        output, "");
    ASSERT_EQ(status, 0) << output;
    signIns = signInsIn(client.journal());
    ASSERT_EQ(signIns.size(), 1u) << output;
    EXPECT_EQ(signIns[0].count("p"), 0u) << "the stored session signs in, not the password";
    std::string const token = signIns[0]["t"];
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(firstRun.find(token), std::string::npos) << "the token never reaches the log";
    EXPECT_EQ(output.find(token), std::string::npos) << "the token never reaches the log";
}

TEST_F(StartupTest, AHundredStartsAndQuitsAtAnyMomentWithThePushHostUpOrDownAllEndCleanly)
{
    // Four handsets side by side, each started 25 times; the push host is up
    // for one round and down for the next, and each round quits at another
    // moment of the start: before the sign-in, during it, while the push
    // channel connects, and after. A host that talks all the time keeps the
    // push thread reading as the program ends.
    pushHost.stop();
    std::string started;
    ASSERT_TRUE(pushHost.start({ "--chatter", "5" }, &started)) << started;
    constexpr int kLanes = 4;
    constexpr int kRounds = 25;
    double const quitAfter[] = { 0, 0.05, 0.2, 0.5, 1.0 };
    std::vector<std::filesystem::path> lanes;
    service_tests::SignedServiceClient client(service);
    for (int lane = 0; lane < kLanes; ++lane) {
        auto const laneFolder = folder / ("lane" + std::to_string(lane));
        std::filesystem::create_directories(laneFolder / "shots");
        auto settings = e2e_testing::appSettings(service, pushHost, laneFolder);
        ASSERT_TRUE(settings);
        ASSERT_TRUE(platform::files::writeAtomically(laneFolder / "settings.json", platform::writeJson(*settings)));
        std::string error;
        auto loaded = platform::Settings::load(laneFolder / "settings.json", &error);
        ASSERT_TRUE(loaded) << error;
        platform::Settings::install(*loaded);
        e2e_testing::storeDemoSession(client);
        lanes.push_back(laneFolder);
    }

    std::string failures;
    for (int round = 0; round < kRounds; ++round) {
        bool const hostUp = round % 2 == 0;
        if (hostUp) {
            std::string error;
            ASSERT_TRUE(pushHost.restart(&error)) << error;
        } else {
            pushHost.stop();
        }
        std::string batch;
        for (int lane = 0; lane < kLanes; ++lane) {
            auto const& laneFolder = lanes[static_cast<std::size_t>(lane)];
            double const wait = quitAfter[static_cast<std::size_t>(round + lane) % std::size(quitAfter)];
            std::ofstream(laneFolder / "script.txt") << "wait " << wait << "\n";
            batch += "( SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 '" + std::string(QV_QUORVALENT_BINARY) + "' --headless --sign-in --settings '"
                + (laneFolder / "settings.json").string() + "' --script '" + (laneFolder / "script.txt").string() + "' --shots '"
                + (laneFolder / "shots").string() + "' > '" + (laneFolder / "output.txt").string() + "' 2>&1; echo $? > '"
                + (laneFolder / "status.txt").string() + "' ) & ";
        }
        testing_support::runShell(batch + "wait");
        for (int lane = 0; lane < kLanes; ++lane) {
            auto const& laneFolder = lanes[static_cast<std::size_t>(lane)];
            auto const status = platform::files::readFile(laneFolder / "status.txt").value_or("?");
            if (status != "0\n") {
                failures += "round " + std::to_string(round) + (hostUp ? " (push host up)" : " (push host down)") + ", handset " + std::to_string(lane)
                    + ": exit status " + status + platform::files::readFile(laneFolder / "output.txt").value_or("") + "\n";
            }
        }
    }
    EXPECT_TRUE(failures.empty()) << failures;
}

// Quitting while the list's pictures are still on their way: the requests
// the screens cancel as they go must find the application still there (a
// freed one was written to, which the sanitizers of the test build end the
// program for).
TEST_F(StartupTest, QuittingWhilePicturesLoadEndsCleanly)
{
    service_tests::SignedServiceClient client(service);
    client.control("/test/delay", { { "seconds", 4 } });
    std::string output;
    int status = run("wait-text 40 Aurora Glass\n", output);
    client.control("/test/delay", { { "seconds", 0 } });
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output.find("AddressSanitizer"), std::string::npos) << output;
}

// The first screen's request signs in with the stored session; the sign-in
// asked for at launch finds it out and sends nothing more.
TEST_F(StartupTest, AStartWithAStoredSessionSignsInOnce)
{
    service_tests::SignedServiceClient client(service);
    client.control("/test/journal/clear");
    std::string output;
    int status = run("wait-text 30 Aurora Glass\n"
                     "wait-for-quiet 30\n"
                     "expect-no-text Sign In\n",
        output, "--sign-in");
    ASSERT_EQ(status, 0) << output;
    auto const signIns = signInsIn(client.journal());
    EXPECT_EQ(signIns.size(), 1u) << output;
}

TEST_F(StartupTest, TheHeadlessDemoSignsInAsDemoAndShootsFeaturedWithItsPictures)
{
    // As `make run` without a display: a fresh handset, nobody signed in.
    forgetSession();
    auto const script = platform::files::readFile(QV_HEADLESS_DEMO_SCRIPT);
    ASSERT_TRUE(script);
    std::string output;
    ASSERT_EQ(run(*script, output, "--sign-in"), 0) << output;
    auto const shot = platform::Image::load(folder / "shots" / "demo.png");
    ASSERT_NE(shot, nullptr) << output;
    auto const texts = platform::files::readFile(folder / "shots" / "demo.txt").value_or("");
    EXPECT_NE(texts.find("Featured"), std::string::npos) << texts;
    EXPECT_NE(texts.find("Aurora Glass"), std::string::npos) << texts;
    EXPECT_EQ(texts.find("Don't have an account?"), std::string::npos) << texts;
    EXPECT_EQ(output.find("still loading"), std::string::npos) << "every picture came: " << output;
}
