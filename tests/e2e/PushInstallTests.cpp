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
#include "Classes/core/SocketClient.h"
#include "Classes/core/TransferQueue.h"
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

}
