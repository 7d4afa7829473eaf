// Runs the real quorvalent program headless under scripts of touches.

#include "platform/graphics/Image.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

class QuorvalentScriptTest : public ::testing::Test {
protected:
    testing_support::TemporaryFolder folder;

    QuorvalentScriptTest()
    {
        // The settings point the handset root inside the temporary folder, the bundle at
        // QV_BUNDLE_DIR and the screen at 480 points high and scale 1, which is why the first test
        // expects shots of 320 by 480 pixels.
        std::ofstream(folder / "settings.json") << "{ \"handset_root\": \"" << (folder / "handset").string() << "\", \"bundle_path\": \"" << QV_BUNDLE_DIR
                                                << "\", \"screen_height\": 480, \"screen_scale\": 1 }";
    }

    // Answers the exit status; `output` gets what the program printed.
    int run(std::string const& script, std::string& output)
    {
        // The script is rewritten on each call, so one fixture can run several scripts in turn, as
        // the refusal test does.
        std::ofstream(folder / "script.txt") << script;
        // Both standard output and standard error go to output.txt, so the error messages the
        // tests search for are read back with everything else the program printed.
        std::string command = std::string("'") + QV_QUORVALENT_BINARY + "' --headless --settings '" + (folder / "settings.json").string() + "' --script '"
            + (folder / "script.txt").string() + "' --shots '" + (folder / "shots").string() + "' > '" + (folder / "output.txt").string() + "' 2>&1";
        // Tests only ever compare this status with zero: zero means the whole script ran and every
        // check in it held.
        int status = testing_support::runShell(command);
        std::ifstream stream(folder / "output.txt");
        std::stringstream text;
        text << stream.rdbuf();
        output = text.str();
        return status;
    }
};

}

TEST_F(QuorvalentScriptTest, AScriptTapsTheButtonChecksTheAlertAndWritesShots)
{
    std::string output;
    // The run must exit 0, so the line starting with # has to be accepted and skipped rather than
    // refused as an unknown command.
    int status = run("# the placeholder screen\n"
                     "shot start\n"
                     "expect-text Welcome to Quorvalent\n"
                     "tap 160 175\n"
                     "type Ann\n"
                     "return\n"
                     "expect-text Hello, Ann\n"
                     "tap 160 240\n"
                     "wait 0.3\n"
                     "expect-text The store opens here soon.\n"
                     "shot alert\n"
                     "press-alert OK\n"
                     "expect-text See you soon\n",
        output);
    // The printed output is attached so a failing script shows which step the program stopped at.
    ASSERT_EQ(status, 0) << output;
    auto start = platform::Image::load(folder / "shots" / "start.png");
    ASSERT_NE(start, nullptr) << output;
    EXPECT_EQ(start->pixelWidth(), 320);
    EXPECT_EQ(start->pixelHeight(), 480);
    // The "Say Hello" button is blue.
    auto pixel = start->pixelAt(98, 228);
    // Blue must exceed red by more than 60 levels, so a white, grey or unpainted pixel at that
    // spot fails.
    EXPECT_GT(pixel.blue, pixel.red + 60);
    EXPECT_NE(platform::Image::load(folder / "shots" / "alert.png"), nullptr);
}

TEST_F(QuorvalentScriptTest, AMissingTextFailsAndPrintsWhatTheScreenShows)
{
    std::string output;
    // The first screen shows the welcome text and no "Featured", so this one-line script must
    // fail.
    int status = run("expect-text Featured\n", output);
    EXPECT_NE(status, 0);
    // The message must name the text that was looked for and also, checked next, the text the
    // screen actually shows.
    EXPECT_NE(output.find("Featured"), std::string::npos);
    EXPECT_NE(output.find("Welcome to Quorvalent"), std::string::npos) << output;
}

TEST_F(QuorvalentScriptTest, BadCommandsAndShotNamesAreRefused)
{
    struct Case {
        std::string script;
        std::string message;
    };
    // Each case is a script of one bad line and a piece of the error it must print; press-alert is
    // refused here because no alert has been shown yet.
    std::vector<Case> cases {
        { "jump 1 2\n", "unknown command" },
        { "tap one 2\n", "tap takes X and Y" },
        { "shot ../escape\n", "shot takes a NAME" },
        { "press-alert OK\n", "no open alert" },
    };
    for (auto const& test : cases) {
        std::string output;
        EXPECT_NE(run(test.script, output), 0) << test.script;
        EXPECT_NE(output.find(test.message), std::string::npos) << output;
    }
    // Shots go into the shots folder inside the temporary folder, so escape.png appearing in the
    // temporary folder itself would mean "../" took the shot out of the shots folder.
    EXPECT_FALSE(std::filesystem::exists(folder / "escape.png"));
}
