// The real program, headless, against the local theme service and its fault
// controls: what the handset keeps when a start, a save or a write goes
// wrong, and what it never does twice.

#include "PushedAppFixture.h"

#include "Classes/core/DataSource.h"
#include "Classes/core/InstalledThemeRegistry.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/SecureStore.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/service/SignedServiceClient.h"
#include "tests/support/SmallFileSystem.h"
#include "tests/support/ThemeServiceProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using platform::Json;

class NothingLostEndToEnd : public e2e_testing::TallHandsetAppFixture {
protected:
    // Runs the program headless under `script` with the settings file given;
    // answers its exit status and puts what it printed into `printed`.
    // `wrap` turns the program's command into the one run.
    int runWith(std::filesystem::path const& settings, std::string const& script, std::string& printed, std::string const& name = "run",
        std::function<std::string(std::string const&)> const& wrap = {})
    {
        std::ofstream(folder / (name + ".script")) << script;
        std::string program = std::string("'") + QV_QUORVALENT_BINARY + "' --headless --settings '" + settings.string() + "' --script '"
            + (folder / (name + ".script")).string() + "' --shots '" + (folder / ("shots-" + name)).string() + "'";
        if (wrap)
            program = wrap(program);
        int status = testing_support::runShell("timeout 150 " + program + " > '" + (folder / (name + ".output")).string() + "' 2>&1");
        printed = output(name + ".output");
        return status;
    }

    // The stored session's token, as the next start of the program reads it.
    static std::string storedToken()
    {
        platform::SecureStore::resetForTesting();
        return platform::SecureStore::shared().get("token").value_or("");
    }

    // The settings of the program with a service address where nothing
    // listens: a handset without a connection.
    std::filesystem::path settingsWithoutService()
    {
        auto settings = platform::parseJsonObject(platform::files::readFile(settingsFile()).value_or(""));
        EXPECT_TRUE(settings);
        if (!settings)
            return settingsFile();
        // Port 9 (discard) is not served on loopback here.
        (*settings)["api_base_url"] = "http://127.0.0.1:9/api/v3/";
        (*settings)["api2_base_url"] = "http://127.0.0.1:9/api/v3/";
        auto const file = folder / "settings-offline.json";
        EXPECT_TRUE(platform::files::writeAtomically(file, platform::writeJson(*settings)));
        return file;
    }

    void clearFaults()
    {
        client->control("/test/fail", Json { { "count", 0 } });
        client->control("/test/malformed", Json { { "count", 0 } });
    }
};

constexpr char const* kSignInForm = "Don't have an account? Sign Up";

}

// A start whose sign-in with the stored session meets a fault of the service
// or of the line keeps the session, says what went wrong, and signs in again
// when the person comes back to the app; only the service's word that the
// session has ended signs out.
TEST_F(NothingLostEndToEnd, AFailedSignInAtLaunchKeepsTheStoredSessionUnlessTheServiceEndedIt)
{
    struct Case {
        std::string name;
        std::function<void()> fault;
        std::string message;
        bool offline { false };
        bool signsOut { false };
    };
    auto fail = [this](std::string const& mode) {
        return [this, mode] { client->control("/test/fail", Json { { "count", 1 }, { "mode", mode } }); };
    };
    std::string const noConnection = DataSource::kConnectionFailedMessage;
    std::string const unreadable = DataSource::kUnreadableAnswerMessage;
    std::vector<Case> const cases {
        { "no connection", [] {}, noConnection, true },
        { "server error 500", fail("500"), unreadable },
        { "connection cut before the answer", fail("close"), noConnection },
        { "an HTML page with status 200", fail("html"), unreadable },
        { "an empty body with status 200", fail("empty"), unreadable },
        { "JSON that is no object", fail("list"), unreadable },
        { "JSON cut short", [this] { client->control("/test/malformed", Json { { "count", 1 } }); }, unreadable },
        { "no answer until the time-out", [this] { client->control("/test/fail", Json { { "count", 1 }, { "mode", "hang" }, { "seconds", 14 } }); },
            noConnection },
        { "the session ended", [this] { client->control("/test/expire", Json { { "user", "demo" } }); }, "Your session has expired. Please sign in again.", false, true },
    };

    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        clearFaults();
        storeSession();
        std::string const token = storedToken();
        ASSERT_FALSE(token.empty());
        test.fault();

        std::string script = "wait-text 40 Error\n"
                             "expect-text "
            + test.message + "\npress-alert OK\n";
        if (test.signsOut) {
            script += "wait-text 10 " + std::string(kSignInForm) + "\n";
        } else {
            // A sign-in form on its way in, or a request whose answer would
            // bring one, keeps the screen from quiet.
            script += "wait-for-quiet 30\nexpect-no-text " + std::string(kSignInForm) + "\nwait-text 10 Loading failed. Tap to retry.\n";
            // Back in front, the app signs in again with what it kept.
            if (!test.offline)
                script += "background\nforeground\nwait-text 40 Aurora Glass\nexpect-no-text Error\n";
        }
        std::string printed;
        int status = runWith(test.offline ? settingsWithoutService() : settingsFile(), script, printed);
        EXPECT_EQ(status, 0) << printed;
        if (test.signsOut)
            EXPECT_EQ(storedToken(), "");
        else
            EXPECT_EQ(storedToken(), token);
    }
}

// A pushed theme whose apply could not write WinterBoard's preferences, the
// disk being full, stays waiting, and the person hears why; the next start
// with room applies it.
TEST_F(NothingLostEndToEnd, APendingPushedApplyThatMeetsAFullDiskWaitsForTheNextStart)
{
    std::string const folderName = "Aurora Glass";
    ASSERT_TRUE(platform::files::createFolder(themes() / folderName));
    writeWinterBoardPreferences();
    auto& defaults = platform::UserDefaults::standard();
    defaults.set(ThemeApplier::kPendingAppliesKey, platform::PlistValue(platform::PlistValue::Array { platform::PlistValue(folderName) }));
    ASSERT_TRUE(defaults.synchronize());
    auto const preferencesFolder = winterBoardPreferences().parent_path();
    auto const full = [&](std::string const& program) { return testing_support::SmallFileSystem::commandWithFullFolder(preferencesFolder, 0, program); };
    if (full("true").empty())
        GTEST_SKIP() << "no mount namespace can be made here for a full file system";

    auto pending = [] {
        platform::UserDefaults::resetForTesting();
        std::vector<std::string> names;
        auto const* stored = platform::UserDefaults::standard().object(ThemeApplier::kPendingAppliesKey);
        for (auto const& item : stored && stored->array() ? *stored->array() : platform::PlistValue::Array {})
            names.push_back(item.string() ? *item.string() : "?");
        return names;
    };

    std::string printed;
    int status = runWith(settingsFile(),
        "wait-text 30 Error\n"
        "expect-text \"Aurora Glass\" could not be applied: there is not enough space left on this handset. It will be applied when the app next starts.\n"
        "press-alert OK\n",
        printed, "full", full);
    EXPECT_EQ(status, 0) << printed;
    EXPECT_EQ(pending(), std::vector<std::string> { folderName });
    EXPECT_EQ(e2e_testing::winterBoardThemes(), std::vector<std::string> { "Classic:1" });

    // An alert coming in, or a request on its way, keeps the screen from
    // quiet.
    status = runWith(settingsFile(), "wait-for-quiet 30\nexpect-no-text Error\n", printed, "room");
    EXPECT_EQ(status, 0) << printed;
    EXPECT_EQ(pending(), std::vector<std::string> {});
    EXPECT_EQ(e2e_testing::winterBoardThemes(), (std::vector<std::string> { "Aurora Glass:1", "Classic:1" }));
    for (auto const& name : platform::files::listFolder(preferencesFolder).value_or(std::vector<std::string> {}))
        EXPECT_FALSE(platform::files::isInterruptedWrite(name)) << name;
}

// A theme installed by an earlier run shows as installed on its page from
// the start, without My Themes having been opened first.
TEST_F(NothingLostEndToEnd, AnInstalledThemesPageSaysModifyRightAfterAStart)
{
    auto const folder = themes() / "Aurora Glass";
    ASSERT_TRUE(platform::files::createFolder(folder));
    ASSERT_TRUE(InstalledThemeRegistry::writeMetadata(Json { { "id", kThemeID }, { "title", "Aurora Glass" } }, folder));

    std::string printed;
    int status = runWith(settingsFile(),
        "wait-text 40 Aurora Glass\n"
        "open-url quorvalent://theme/101\n"
        "wait-text 40 Details\n"
        "wait-text 20 MODIFY\n"
        "expect-no-text INSTALL\n",
        printed);
    EXPECT_EQ(status, 0) << printed;
    Json const journal = client->journal();
    for (auto const& request : journal["requests"])
        EXPECT_NE(fieldOf(request, "action"), "user.theme.download");
}

// The service keeps a comment but its answer is cut: the person's second
// Post finds it there and does not post it again.
TEST_F(NothingLostEndToEnd, ACommentWhoseAnswerWasCutIsNotPostedTwice)
{
    std::string const comment = "Kept once, answered never";
    client->control("/test/fail", Json { { "count", 1 }, { "mode", "cut-after-saving" }, { "action", "user.theme.comments.post" } });
    // Home's first row (Aurora Glass) swiped open shows its comments button;
    // the list's "New comment..." opens the editor, whose Post button sits
    // at the bar's right.
    std::string printed;
    int status = runWith(settingsFile(),
        "wait-text 60 Aurora Glass\n"
        "drag 60 252 220 252 0.2\n"
        // The row slides open: a small view's movement, which no command
        // waits for (the screen counts as at rest), so a fixed moment for
        // it before the button under it is tapped.
        "wait 0.5\n"
        "tap 224 252\n"
        "wait-text 60 New comment...\n"
        "tap 160 89\n"
        "type "
            + comment
            + "\n"
              "tap 285 42\n"
              "wait-text 40 Error\n"
              "expect-text "
            + DataSource::kConnectionFailedMessage
            + "\n"
              "press-alert OK\n"
              "tap 285 42\n"
              "wait-text 60 just now\n"
              "expect-text "
            + comment + "\n",
        printed, "comment");
    EXPECT_EQ(status, 0) << printed;

    int posts = 0;
    Json const journal = client->journal();
    for (auto const& request : journal["requests"])
        posts += fieldOf(request, "action") == "user.theme.comments.post" ? 1 : 0;
    EXPECT_EQ(posts, 1) << "the second Post looked first and found it";
    Json const answer = client->action({ { "action", "user.theme.comments" }, { "theme", kThemeID }, { "start", "1" }, { "max", "50" } });
    int kept = 0;
    if (auto const* list = platform::jsonMember(answer["result"], "list"); list && list->is_array()) {
        for (auto const& item : *list)
            kept += platform::jsonTextOr(item, "post") == comment ? 1 : 0;
    }
    EXPECT_EQ(kept, 1);
}
