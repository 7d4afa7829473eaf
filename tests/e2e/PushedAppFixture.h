#pragma once

// The real program started in the background against the local theme
// service and the push host, signed in as the demo account, ready for the
// desktop web site to push it a theme.

#include "AppSettings.h"

#include "Classes/core/DataSource.h"
#include "Classes/core/SocketClient.h"
#include "Classes/core/TransferQueue.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/SecureStore.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/SharedResets.h"
#include "tests/service/SignedServiceClient.h"
#include "tests/support/PushHostProcess.h"
#include "tests/support/ThemeServiceProcess.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace e2e_testing {

// The program, headless, in the background: started with its output in a
// file and ended with a signal. It dies with the test if the test dies first.
class AppProcess {
public:
    AppProcess() = default;
    ~AppProcess() { kill(SIGKILL); }
    AppProcess(AppProcess const&) = delete;
    AppProcess& operator=(AppProcess const&) = delete;

    bool start(std::vector<std::string> const& arguments, std::filesystem::path const& output)
    {
        std::vector<char*> argv;
        for (auto const& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        pid_t const parent = ::getpid();
        m_pid = ::fork();
        if (m_pid != 0)
            return m_pid > 0;
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        int const log = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        int const nothing = ::open("/dev/null", O_RDONLY);
        ::dup2(nothing, 0);
        ::dup2(log, 1);
        ::dup2(log, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }

    void kill(int number)
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, number);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    // Waits for the program to end by itself; answers its exit status, or
    // -1 when it had to be killed after `limit`.
    int wait(std::chrono::milliseconds limit)
    {
        auto const end = std::chrono::steady_clock::now() + limit;
        while (m_pid > 0 && std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(SIGKILL);
        return -1;
    }

private:
    pid_t m_pid { -1 };
};

inline bool eventually(std::function<bool()> const& done, std::chrono::milliseconds limit, std::chrono::milliseconds step = std::chrono::milliseconds(50))
{
    auto const end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(step);
    }
    return done();
}

class PushedAppFixture : public ::testing::Test {
protected:
    static constexpr char const* kThemeID = "101";

    testing_support::TemporaryFolder folder;
    testing_support::PushHostProcess pushHost;
    std::unique_ptr<testing_support::ThemeServiceProcess> service;
    std::unique_ptr<service_tests::SignedServiceClient> client;

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(pushHost.start({}, &error)) << error;
        service = std::make_unique<testing_support::ThemeServiceProcess>(testing_support::ThemeServiceProcess::Options { pushHost.port(), {} });
        ASSERT_TRUE(service->start(&error)) << error;

        auto settings = appSettings(*service, pushHost, folder.path());
        ASSERT_TRUE(settings);
        // An applied theme restarts nothing of this desktop.
        (*settings)["killall_path"] = (testing_support::sourceDir() / "tools/restart-recorder/restart-recorder").string();
        adjustSettings(*settings);
        ASSERT_TRUE(platform::files::writeAtomically(settingsFile(), platform::writeJson(*settings)));

        // This process reads the same settings, to lay out the handset as an
        // earlier run of the app would have left it.
        auto loaded = platform::Settings::load(settingsFile(), &error);
        ASSERT_TRUE(loaded) << error;
        platform::Settings::install(*loaded);
        client = std::make_unique<service_tests::SignedServiceClient>(*service);
        storeSession();
    }

    // A fixture's own settings for the program.
    virtual void adjustSettings(platform::Json&) { }

    std::filesystem::path settingsFile() const { return folder / "settings.json"; }
    static std::filesystem::path themes() { return platform::handsetPath(DataSource::kThemesFolder); }
    static std::vector<std::string> themeEntries() { return platform::files::listFolder(themes()).value_or(std::vector<std::string> {}); }

    void storeSession() { storeDemoSession(*client); }

    static std::filesystem::path winterBoardPreferences() { return platform::handsetPath(TransferQueue::kWinterBoardPreferences); }

    // WinterBoard's preferences as a handset has them before we apply
    // anything: one theme of its own, active. Answers that theme's entry.
    static platform::PlistDictionary writeWinterBoardPreferences()
    {
        platform::PlistDictionary entry;
        entry.set("Name", "Classic");
        entry.set("Active", true);
        platform::PlistDictionary winterBoard;
        winterBoard.set("SummerBoard", true);
        winterBoard.set("Themes", platform::PlistValue::Array { platform::PlistValue(entry) });
        EXPECT_TRUE(platform::files::createFolder(winterBoardPreferences().parent_path()));
        EXPECT_TRUE(platform::writePropertyList(winterBoardPreferences(), platform::PlistValue(winterBoard), platform::PlistFormat::Binary));
        return entry;
    }

    void startApp(AppProcess& app, std::string const& outputName, std::vector<std::string> const& extraArguments = {})
    {
        std::vector<std::string> arguments { testing_support::quorvalentProgram().string(), "--headless", "--sign-in", "--settings", settingsFile().string() };
        arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
        ASSERT_TRUE(app.start(arguments, folder / outputName));
    }

    // Pushes the theme from the desktop web site once the handset has
    // identified itself to the push host.
    bool pushTheme(std::string const& user = "demo")
    {
        return eventually([&] {
            auto const answer = client->control("/test/push", platform::Json { { "user", user }, { "theme", kThemeID }, { "apply", "1" } });
            return answer.is_object() && answer.value("delivered", 0) == 1;
        },
            std::chrono::seconds(120), std::chrono::milliseconds(200));
    }

    // The pushed theme's archive, held: it stops at `fraction` of its bytes
    // until letArchiveGo(), so that a shot taken while it waits finds the
    // download's bar at the same place on every run.
    struct HeldArchive {
        std::string title;
        // The held fraction as the handset reports it to the desktop site.
        std::string progress;
    };
    // Empty when the service does not know the theme.
    std::optional<HeldArchive> holdPushedTheme(double fraction)
    {
        platform::Json const theme = client->action({ { "action", "user.theme" }, { "theme", kThemeID } });
        std::string const title = platform::jsonTextOr(theme["theme"], "name");
        platform::Json const info = client->action({ { "action", "user.theme.download" }, { "theme", kThemeID } });
        auto const archive = client->get(platform::jsonTextOr(info, "download"));
        if (title.empty() || !archive || archive->status != 200)
            return std::nullopt;
        auto const size = archive->body.size();
        auto const holdAt = static_cast<std::size_t>(double(size) * fraction);
        client->control("/test/pace", platform::Json { { "bytes_per_second", double(size) }, { "hold_at", double(holdAt) } });
        // The handset works the fraction out in double precision and tells
        // the site its single-precision value.
        return HeldArchive { title, SocketClient::progressText(static_cast<float>(double(holdAt) / double(size))) };
    }
    void letArchiveGo() { client->control("/test/pace", platform::Json { { "bytes_per_second", 0 } }); }

    std::string output(std::string const& name) const { return platform::files::readFile(folder / name).value_or(""); }

    // Waits until the themes folder holds one theme and nothing of ours;
    // answers a failure naming what it holds and what the program printed.
    ::testing::AssertionResult oneThemeInstalled(std::string const& outputName) const
    {
        bool const installed = eventually([&] {
            auto const entries = themeEntries();
            return entries.size() == 1 && !entries[0].starts_with(".");
        },
            std::chrono::seconds(60));
        if (installed)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the themes folder holds: " << ::testing::PrintToString(themeEntries()) << "\n"
                                             << output(outputName);
    }

    // Puts `bytes` as the one picture of the handset's photo folder, where
    // the photo chooser finds it; false when it cannot be written.
    bool putPhoto(std::string const& bytes) const
    {
        auto const photo = folder / "handset/private/var/mobile/Media/DCIM/100APPLE/IMG_0001.PNG";
        return platform::files::createFolder(photo.parent_path()) && platform::files::writeAtomically(photo, bytes);
    }

#ifdef QV_DEMO_PHOTOS_BINARY
    // The demo's photos (a sunset first, then a night sky, a beach and a
    // flower) in the handset's photo folder; false when they cannot be drawn.
    bool putDemoPhotos() const
    {
        auto const photos = folder / "handset/private/var/mobile/Media/DCIM";
        return testing_support::runShell("'" + testing_support::demoPhotosProgram().string() + "' '" + photos.string() + "'") == 0;
    }
#endif

#ifdef QV_DEMO_APPS_BINARY
    // The demo handset's thirty-odd applications, for the builder to give
    // icons; false when they cannot be written.
    bool putDemoApps() const
    {
        return testing_support::runShell("'" + testing_support::demoAppsProgram().string() + "' '" + (folder / "handset").string() + "'") == 0;
    }
#endif

    // Script steps: the account button of a signed-in screen, "View
    // Profile", and My Profile's Edit.
    static constexpr char const* kOpenOwnProfileEditor = "press-button <left>\n"
                                                         "tap-text View Profile\n"
                                                         "wait-for-text 10 Edit\n"
                                                         "press-button Edit\n"
                                                         "wait-for-text 10 Edit Profile\n";
    // Script steps: the profile editor's avatar row opens the photo chooser.
    static constexpr char const* kOpenPhotoChooserForAvatar = "scroll-to-text Profile Icon\n"
                                                              "tap-text Profile Icon\n"
                                                              "wait-text 10 Photos\n";
    // Script steps: the chooser's first picture (putPhoto's only one), a
    // thumbnail without a text at (41, 105) below the status bar, is chosen
    // as it is.
    static constexpr char const* kChooseTheOnePhoto = "tap 41 105\n"
                                                      "wait-text 30 Move and Scale\n"
                                                      "tap-text Choose\n"
                                                      "wait-for-no-text 10 Move and Scale\n";

    // The theme's likes as the service counts them, and what the Like
    // button on its page reads for a count.
    long likesOf(std::string const& themeID) const
    {
        platform::Json const theme = client->action({ { "action", "user.theme" }, { "theme", themeID } });
        return std::strtol(platform::jsonTextOr(theme["theme"], "likes", "0").c_str(), nullptr, 10);
    }
    static std::string likeTitle(long likes) { return likes == 0 ? "Like" : std::to_string(likes); }

    // Script steps: the handset tells whoever drives it that `name` is
    // reached, and goes on once they have acted on it.
    static std::string markAndWait(std::string const& name) { return "mark " + name + "\nwait-for-no-mark 60 " + name + "\n"; }
    // Acts on a mark of the script whose marks land in `shots`: waits for
    // it, runs `act`, then takes the mark away so that the script goes on.
    static ::testing::AssertionResult actOnMark(std::filesystem::path const& shots, std::string const& name, std::function<bool()> const& act)
    {
        auto const mark = shots / (name + ".mark");
        if (!eventually([&] { return std::filesystem::exists(mark); }, std::chrono::seconds(60)))
            return ::testing::AssertionFailure() << "no mark " << name;
        if (!act())
            return ::testing::AssertionFailure() << "could not act on the mark " << name;
        std::filesystem::remove(mark);
        return ::testing::AssertionSuccess();
    }

    // Whether the handset told the desktop site that the download stands at
    // `progress` (as it words it), waiting for it a while.
    bool downloadReportedAt(std::string const& progress)
    {
        return eventually([&] {
            for (auto const& event : pushHost.eventsNamed("fromDevice transferStatus")) {
                if (event["data"].value("progress", "") == progress)
                    return true;
            }
            return false;
        },
            std::chrono::seconds(60));
    }

    // Script steps: on the builder, Save opens the New Theme form, which
    // gets the first category (chosen while no keyboard covers its row), a
    // title and a description.
    static std::string newThemeFormSteps(std::string const& title, std::string const& description)
    {
        return "press-button Save\n"
               "wait-text 30 New Theme\n"
               // The category first, while no keyboard covers its row.
               "tap-text Choose\n"
               "expect-text Abstract\n"
               "tap-text Title\n"
               "type "
            + title + "\nreturn\ntype " + description + "\n";
    }

    // A form field of a request in the service's journal.
    static std::string fieldOf(platform::Json const& request, std::string const& name)
    {
        for (auto const& field : request["fields"]) {
            if (field.value("name", "") == name)
                return field.value("value", "");
        }
        return {};
    }

    // Runs the program headless and signed in under a script of touches,
    // with its shots in "shots" (copied to $QV_KEEP_SHOTS when set); answers
    // its exit status and puts what it printed into `printed`.
    int runScript(std::string const& script, std::string& printed)
    {
        std::ofstream(folder / "script.txt") << script;
        int status = testing_support::runShell(std::string("timeout 600 '") + testing_support::quorvalentProgram().string() + "' --headless --sign-in --settings '"
            + settingsFile().string() + "' --script '" + (folder / "script.txt").string() + "' --shots '" + (folder / "shots").string()
            + "' > '" + (folder / "output.txt").string() + "' 2>&1");
        printed = output("output.txt");
        if (char const* keep = std::getenv("QV_KEEP_SHOTS"))
            testing_support::runShell("cp -r '" + (folder / "shots").string() + "/.' '" + keep + "'");
        return status;
    }
};

// The builder on the 568-point handset: window points (the status bar and
// the navigation bar at the top) of what the script touches, none of which
// shows a text.
struct BuilderPlaces {
    // The picker's first preset: an icon, and a wallpaper.
    static constexpr char const* kFirstIcon = "45 214";
    static constexpr char const* kFirstWallpaper = "56 240";
    // The Backgrounds tab at the bottom, and the wallpapers card's
    // home-screen slot.
    static constexpr char const* kBackgroundsTab = "230 543";
    static constexpr char const* kHomeScreenSlot = "215 208";
    // The transparency slider, once the cards are scrolled to their end.
    static constexpr char const* kTransparencySlider = "152 445";
    // The dock card's slot; in the picker's Upload list its header's
    // Upload button and the first dock; the photo chooser's first picture.
    static constexpr char const* kDockSlot = "160 375";
    static constexpr char const* kUploadButton = "268 172";
    static constexpr char const* kFirstDock = "160 241";
    static constexpr char const* kFirstPhoto = "41 105";
};

// The program on a 568-point handset at one pixel a point, where the
// scripts' touch positions are worked out; this process forgets the session
// and the settings afterwards.
class TallHandsetAppFixture : public PushedAppFixture {
protected:
    void adjustSettings(platform::Json& settings) override
    {
        settings["screen_height"] = 568;
        settings["screen_scale"] = 1;
    }

    // What this process made of the app (its data source, its stored
    // session, the settings) goes as between any two tests.
    void TearDown() override { platform::resetAllForTesting(std::make_shared<platform::SteadyClock>()); }
};

}
