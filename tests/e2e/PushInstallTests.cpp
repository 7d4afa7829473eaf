// A theme pushed from the desktop side, end to end: the local theme service
// tells the real push host, which pushes to the app's own push channel in
// this process; the app asks the service for the download, fetches the
// archive over HTTP, unpacks it with the real unzip, applies it and restarts
// the home screen through the restart recorder, reporting each step back.

#include "AppSettings.h"

#include "Classes/core/DataSource.h"
#include "Classes/core/DataSourceDelegate.h"
#include "Classes/core/InstalledThemeRegistry.h"
#include "Classes/app/QuorvalentAppDelegate.h"
#include "Classes/app/StdTabBarController.h"
#include "Classes/core/SocketClient.h"
#include "Classes/core/TransferQueue.h"
#include "Classes/shell/SignInNewViewController.h"
#include "Classes/shell/TransfersTableCellView.h"
#include "Classes/shell/TransfersViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonPanel.h"
#include "platform/ui/StatusBarOverlay.h"
#include "platform/ui/TouchDriver.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ViewController.h"
#include "tests/support/PushHostProcess.h"
#include "tests/support/ThemeServiceProcess.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>

using platform::Json;
using testing_support::PushHostProcess;
namespace files = platform::files;

namespace {

// Theme 104 of the demo catalogue.
constexpr char const* kThemeID = "104";
constexpr char const* kThemeName = "Paper Cranes";

class SignInListener : public platform::ViewController, public DataSourceDelegate {
public:
    std::vector<bool> answers;
    void didGetLoginResponse(bool success, std::optional<std::string> const&) override { answers.push_back(success); }
};

class PushedThemeInstall : public ::testing::Test {
protected:
    testing_support::HandsetFixture handset;
    testing_support::TemporaryFolder scratch;
    PushHostProcess pushHost;
    std::unique_ptr<testing_support::ThemeServiceProcess> service;
    std::shared_ptr<SignInListener> listener = std::make_shared<SignInListener>();

    void SetUp() override
    {
        // Real time throughout: the apply waits its second as on a handset.
        platform::RunLoop::resetMainForTesting(std::make_shared<platform::SteadyClock>());

        std::string error;
        ASSERT_TRUE(pushHost.start({}, &error)) << error;
        service = std::make_unique<testing_support::ThemeServiceProcess>(testing_support::ThemeServiceProcess::Options { .pushPort = pushHost.port(), .databaseFile = {} });
        ASSERT_TRUE(service->start(&error)) << error;
        ASSERT_TRUE(service->installAppSettings(handset.root(), &error)) << error;
        auto settings = platform::Settings::shared();
        settings.pushPrefix = PushHostProcess::kPrefix;
        settings.bundlePath = QV_BUNDLE_DIR;
        settings.values["killall_path"] = QV_SOURCE_DIR "/tools/restart-recorder/restart-recorder";
        platform::Settings::install(settings);
        ::setenv("QV_RESTART_LOG", restartLog().c_str(), 1);

        platform::ButtonPanel::resetForTesting();
        platform::StatusBarOverlay::resetForTesting();
        TransferQueue::resetForTesting();
        SocketClient::resetForTesting();
        DataSource::resetForTesting();
        // Launched as on the handset: the themes folder, the window, the tabs.
        platform::Application::shared().setDelegate(std::make_shared<QuorvalentAppDelegate>());
        ASSERT_TRUE(platform::Application::shared().launch());
        // Home takes the slot as it loads; the test listens instead.
        source().setDelegate(listener);
    }

    void TearDown() override
    {
        ::unsetenv("QV_RESTART_LOG");
        QuorvalentAppDelegate::setSharedDelegate(nullptr);
    }

    static DataSource& source() { return DataSource::sharedDataSource(); }
    std::string restartLog() const { return (scratch / "restarts.log").string(); }
    static std::filesystem::path installed() { return platform::handsetPath(DataSource::kThemesFolder) / kThemeName; }

    static bool eventually(std::function<bool()> const& accept, double seconds = 10) { return PushHostProcess::eventually(accept, seconds); }

    httplib::Result serviceGet(std::string const& path) const
    {
        httplib::Client client(service->host(), service->port());
        return client.Get(path);
    }

    // The names of WinterBoard's themes, "Name:1" when active.
    static std::vector<std::string> winterBoardThemes() { return e2e_testing::winterBoardThemes(); }

    // What the push host heard, as "theme status/progress".
    std::vector<std::string> transferReports(std::string const& token) const
    {
        std::vector<std::string> reports;
        for (auto const& event : pushHost.eventsNamed("fromDevice transferStatus")) {
            auto const& data = event["data"];
            std::string const from = event["token"] == token ? "" : " (from " + event["token"].dump() + ")";
            reports.push_back(data.value("theme", "") + " " + data.value("status", "") + "/" + data.value("progress", "") + from);
        }
        return reports;
    }
};

TEST_F(PushedThemeInstall, AThemePushedWithApplyIsInstalledAppliedAndReportedToTheDesktop)
{
    // Signing in connects the push channel; the host counts the handset once
    // it has checked its answer to "getId".
    ASSERT_TRUE(source().loginWithUsername("demo", "themes"));
    ASSERT_TRUE(eventually([&] { return !listener->answers.empty(); }));
    ASSERT_TRUE(listener->answers.front());
    std::string const token = source().successToken().value_or("");
    ASSERT_TRUE(eventually([&] { return pushHost.devices() == Json::array({ token }); })) << pushHost.events().dump(1);

    httplib::Client control(service->host(), service->port());
    auto pushed = control.Post("/test/push", platform::writeJson(Json { { "user", "demo" }, { "theme", kThemeID }, { "apply", "1" } }), "application/json");
    ASSERT_TRUE(pushed);
    EXPECT_EQ(platform::parseJson(pushed->body).value_or(Json())["delivered"], 1) << pushed->body;

    // Applied a second after the install, without asking.
    ASSERT_TRUE(eventually([&] { return !winterBoardThemes().empty() && files::exists(restartLog()); }, 15))
        << Json(transferReports(token)).dump(1) << "\n"
        << Json(platform::DeviceLog::shared().recentLines()).dump(1);
    EXPECT_EQ(winterBoardThemes(), std::vector<std::string> { std::string(kThemeName) + ":1" });
    EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
    EXPECT_TRUE(TransferQueue::shared().transferList().empty());
    ASSERT_TRUE(eventually([&] { return files::readFile(restartLog()).value_or("") == "killall -9 lsd\nkillall backboardd\n"; }))
        << files::readFile(restartLog()).value_or("(none)");

    // The archive's one folder, under the pushed title, with its pictures as
    // the service serves them and the app's record of where it came from.
    for (auto const* file : { "Info.plist", "Wallpaper.png", "LockBackground.png", "IconBundles/com.apple.mobilesafari-large.png", "Quorvalent.plist" })
        EXPECT_TRUE(files::isRegularFile(installed() / file)) << file;
    auto const served = serviceGet(std::string("/catalogue/themes/") + kThemeID + "/files/Wallpaper.png");
    ASSERT_TRUE(served);
    EXPECT_EQ(files::readFile(installed() / "Wallpaper.png").value_or(""), served->body);
    auto const records = source().installedThemes().scan();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["id"], kThemeID);
    EXPECT_EQ(records[0]["name"], kThemeName);
    EXPECT_EQ(records[0]["folder"], kThemeName);
    EXPECT_EQ(records[0]["category"], "Abstract");
    EXPECT_EQ(records[0]["thumb"], service->address() + "/catalogue/themes/" + kThemeID + "/thumb.png");

    // The desktop heard the job start, download, unpack and finish, in that order.
    auto const report = [](std::string const& step) { return std::string(kThemeID) + " " + step; };
    std::vector<std::string> reports;
    ASSERT_TRUE(eventually([&] {
        reports = transferReports(token);
        return !reports.empty() && reports.back() == report("3/1.000000");
    })) << Json(reports).dump(1);
    ASSERT_GE(reports.size(), 5u);
    EXPECT_EQ(reports.front(), report("1/0.000000"));
    // Download progress comes between the first report and the unpacking ones.
    std::vector<std::string> const tail(reports.end() - 4, reports.end());
    EXPECT_EQ(tail, (std::vector<std::string> { report("2/0.000000"), report("2/0.250000"), report("3/0.750000"), report("3/1.000000") }));
    for (auto it = reports.begin() + 1; it != reports.end() - 4; ++it)
        EXPECT_EQ(it->rfind(report("1/"), 0), 0u) << *it;

    // The download went through the service's signed action and its archive address.
    auto const journalAnswer = serviceGet("/test/journal");
    ASSERT_TRUE(journalAnswer);
    auto const journal = platform::parseJson(journalAnswer->body).value_or(Json());
    bool askedForDownload = false;
    bool fetchedArchive = false;
    for (auto const& request : journal["requests"]) {
        fetchedArchive |= request["method"] == "GET" && request["path"] == std::string("/archives/") + kThemeID + ".zip";
        for (auto const& field : request["fields"])
            askedForDownload |= field["name"] == "action" && field["value"] == "user.theme.download";
    }
    EXPECT_TRUE(askedForDownload);
    EXPECT_TRUE(fetchedArchive);
}

// A transfer that needs a session while nobody is signed in waits for the
// next sign-in: no alert stands over the sign-in form, the Transfers row and
// the status bar say what it waits for, and it goes on once the person signs
// in on the form. Either way in (pushed from the desktop site, or queued
// from a list) and either way out of the session (signed out while the job
// was queued, or the service ending it in its answer to the download).
class TransferWaitsForSignIn : public PushedThemeInstall {
protected:
    std::unique_ptr<platform::TouchDriver> finger;
    // What the status bar showed that it should not have: "Finished" while a
    // job remained.
    std::vector<std::string> finishedTooSoon;

    void SetUp() override
    {
        PushedThemeInstall::SetUp();
        if (HasFatalFailure())
            return;
        // Installed themes are not offered for applying: the "Theme
        // Installed" question is another matter.
        platform::UserDefaults::standard().set("ask_winterboard", true);
        finger = std::make_unique<platform::TouchDriver>();
    }

    static TransferQueue& queue() { return TransferQueue::shared(); }

    // Runs the app until `accept`, watching the status bar all the while.
    bool runUntil(std::function<bool()> const& accept, double seconds = 60)
    {
        return eventually([&] {
            auto const overlay = platform::StatusBarOverlay::shared();
            if (overlay->isShowingMessage() && overlay->isFinishMessage() && !queue().transferList().empty())
                finishedTooSoon.push_back(overlay->message() + " with " + std::to_string(queue().transferList().size()) + " queued");
            return accept();
        },
            seconds);
    }

    static std::string alertsShown()
    {
        std::string shown;
        for (auto const& alert : platform::AlertView::visibleAlerts())
            shown += alert->title() + ": " + alert->message() + "\n";
        return shown;
    }

    // The person types the demo account into the sign-in form and presses
    // Return: nothing may stand in the way.
    ::testing::AssertionResult signInOnTheForm()
    {
        if (!runUntil([] { return SignInNewViewController::isShowing(); }))
            return ::testing::AssertionFailure() << "no sign-in form";
        if (!runUntil([&] { return finger->isTextVisible("Username"); }, 10))
            return ::testing::AssertionFailure() << "the form's fields do not show:\n"
                                                 << finger->describeScreen();
        if (!finger->tapText("Username"))
            return ::testing::AssertionFailure() << "the user name field takes no touch:\n"
                                                 << finger->describeScreen();
        finger->type("demo");
        finger->pressReturn();
        finger->type("themes");
        finger->pressReturn();
        if (!runUntil([] { return !SignInNewViewController::isShowing() && DataSource::sharedDataSource().successToken(); }))
            return ::testing::AssertionFailure() << "not signed in:\n"
                                                 << finger->describeScreen() << alertsShown();
        return ::testing::AssertionSuccess();
    }

    // The push channel is up for the signed-in session.
    bool pushChannelUp()
    {
        std::string const token = source().successToken().value_or("");
        return runUntil([&] {
            auto const devices = pushHost.devices();
            return std::find(devices.begin(), devices.end(), Json(token)) != devices.end();
        });
    }

    bool push(std::string const& themeID)
    {
        httplib::Client control(service->host(), service->port());
        auto pushed = control.Post("/test/push", platform::writeJson(Json { { "user", "demo" }, { "theme", themeID }, { "apply", "2" } }), "application/json");
        return pushed && platform::parseJson(pushed->body).value_or(Json())["delivered"] == 1;
    }

    void control(std::string const& path, Json const& body)
    {
        httplib::Client control(service->host(), service->port());
        ASSERT_TRUE(control.Post(path, platform::writeJson(body), "application/json"));
    }

    // The first row of the Transfers screen, as the screen makes it.
    static std::shared_ptr<TransfersTableCellView> firstTransfersRow()
    {
        auto const& tabs = QuorvalentAppDelegate::sharedDelegate()->tabBarController();
        auto transfers = std::dynamic_pointer_cast<TransfersViewController>(tabs->tab3()->viewControllers().front());
        if (!transfers || !transfers->view() || !transfers->infoTableView())
            return nullptr;
        auto& table = *transfers->infoTableView();
        return std::dynamic_pointer_cast<TransfersTableCellView>(transfers->cellForRowAtIndexPath(table, platform::IndexPath::forRow(0, 0)));
    }

    static bool installed(std::string const& themeID) { return source().installedThemes().recognized().count(themeID) == 1; }
};

TEST_F(TransferWaitsForSignIn, AJobWithoutASessionWaitsWithoutAnAlertAndGoesOnAfterTheNextSignIn)
{
    struct Case {
        char const* name;
        bool pushed;
        // The service ends the session in its answer to the download; else
        // the person signs out while the job waits behind another.
        bool sessionEndsOnTheDownload;
        // The job that waits, and the one before it (none for an ended
        // session).
        char const* waiting;
        char const* before;
    } const cases[] = {
        { "pushed, signed out while queued", true, false, "106", "105" },
        { "pushed, the session ended on the download", true, true, "107", nullptr },
        { "queued from a list, signed out while queued", false, false, "109", "108" },
        { "queued from a list, the session ended on the download", false, true, "110", nullptr },
    };
    ASSERT_TRUE(signInOnTheForm());
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.pushed) {
            ASSERT_TRUE(pushChannelUp()) << pushHost.events().dump(1);
        }
        auto const queueTheme = [&](char const* themeID) {
            if (c.pushed)
                return push(themeID);
            queue().transferThemeWithID(themeID, std::string("Theme ") + themeID, "");
            return true;
        };

        if (c.sessionEndsOnTheDownload) {
            control("/test/fail", Json { { "count", 1 }, { "mode", "session-ended" }, { "action", "user.theme.download" } });
            ASSERT_TRUE(queueTheme(c.waiting));
        } else {
            // The first job's archive is held part way while the person
            // signs out, then let go: the job behind it begins signed out.
            control("/test/pace", Json { { "bytes_per_second", 1000000 }, { "hold_at", 2000 } });
            ASSERT_TRUE(queueTheme(c.before));
            ASSERT_TRUE(runUntil([] { return queue().currentTransferProgress() > 0; }));
            ASSERT_TRUE(queueTheme(c.waiting));
            ASSERT_TRUE(runUntil([&] { return queue().transferList().size() == 2; }));
            source().signOut();
            control("/test/pace", Json { { "bytes_per_second", 0 } });
            ASSERT_TRUE(runUntil([&] { return installed(c.before); })) << alertsShown();
        }

        ASSERT_TRUE(runUntil([] { return queue().isWaitingForSignIn() && SignInNewViewController::isShowing(); }))
            << alertsShown() << finger->describeScreen();
        // A moment for anything that would still come up over the form.
        runUntil([] { return false; }, 1.5);
        EXPECT_EQ(alertsShown(), "");
        ASSERT_EQ(queue().transferList().size(), 1u);
        EXPECT_EQ(queue().transferList().front().themeID, c.waiting);
        EXPECT_EQ(platform::StatusBarOverlay::shared()->message(), "Transfers Waiting for Sign-In");
        auto const row = firstTransfersRow();
        ASSERT_TRUE(row);
        EXPECT_FALSE(row->waitingLabel()->isHidden()) << "the row says what it waits for";
        EXPECT_EQ(row->waitingLabel()->text(), "Waiting for sign-in");
        EXPECT_TRUE(row->progressBG()->isHidden());

        ASSERT_TRUE(signInOnTheForm());
        ASSERT_TRUE(runUntil([&] { return installed(c.waiting) && queue().transferList().empty(); })) << alertsShown();
        EXPECT_FALSE(queue().isWaitingForSignIn());
        EXPECT_EQ(alertsShown(), "");
        EXPECT_EQ(finishedTooSoon, std::vector<std::string> {});
    }
}

}
