// Kills the real program with SIGKILL while it unpacks a theme pushed from
// the desktop web site, starts it again, and checks what a person would find:
// nothing of the cut-short install, WinterBoard's preferences as they were,
// and the theme installing under its own name when it is pushed again.

#include "SignedInHandset.h"

#include "Classes/core/DataSource.h"
#include "Classes/core/TransferQueue.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/SecureStore.h"
#include "platform/foundation/Settings.h"
#include "tests/service/SignedServiceClient.h"
#include "tests/socketio/PushHostProcess.h"
#include "tests/support/ThemeServiceProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace files = platform::files;
using platform::Json;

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

private:
    pid_t m_pid { -1 };
};

bool eventually(std::function<bool()> const& done, std::chrono::milliseconds limit, std::chrono::milliseconds step = std::chrono::milliseconds(50))
{
    auto const end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(step);
    }
    return done();
}

class InterruptedInstall : public e2e_testing::SignedInHandset {
protected:
    static constexpr char const* kThemeID = "101";

    void SetUp() override { startSignedIn(Json::object()); }

    static std::filesystem::path themes() { return platform::handsetPath(DataSource::kThemesFolder); }
    static std::filesystem::path preferences() { return platform::handsetPath(TransferQueue::kWinterBoardPreferences); }
    static std::vector<std::string> themeEntries() { return files::listFolder(themes()).value_or(std::vector<std::string> {}); }

    void startApp(AppProcess& app, std::string const& outputName)
    {
        ASSERT_TRUE(app.start({ QV_QUORVALENT_BINARY, "--headless", "--sign-in", "--settings", settingsFile().string() }, folder / outputName));
    }

    // Pushes the theme from the desktop web site once the handset has
    // identified itself to the push host.
    bool pushTheme()
    {
        return eventually([&] {
            auto const answer = client->control("/test/push", Json { { "user", "demo" }, { "theme", kThemeID }, { "apply", "1" } });
            return answer.is_object() && answer.value("delivered", 0) == 1;
        },
            std::chrono::seconds(30), std::chrono::milliseconds(200));
    }

    std::optional<std::filesystem::path> stagingFolder() const
    {
        for (auto const& name : themeEntries()) {
            if (name.starts_with(".quorvalent-staging-"))
                return themes() / name;
        }
        return std::nullopt;
    }

    std::string output(std::string const& name) const { return files::readFile(folder / name).value_or(""); }
};

TEST_F(InterruptedInstall, AKillWhileUnpackingLeavesNothingAndTheThemeLaterInstallsUnderItsOwnName)
{
    // An archive large enough that the unzip tool is still at work when the
    // kill comes.
    auto const made = client->control("/test/archive", Json { { "theme", kThemeID }, { "mode", "large" }, { "megabytes", 24 } });
    ASSERT_TRUE(made.is_object() && !made.contains("error")) << made.dump();

    platform::PlistDictionary entry;
    entry.set("Name", "Classic");
    entry.set("Active", true);
    platform::PlistDictionary winterBoard;
    winterBoard.set("SummerBoard", true);
    winterBoard.set("Themes", platform::PlistValue::Array { platform::PlistValue(entry) });
    ASSERT_TRUE(files::createFolder(preferences().parent_path()));
    ASSERT_TRUE(platform::writePropertyList(preferences(), platform::PlistValue(winterBoard), platform::PlistFormat::Binary));
    auto const preferencesBefore = files::readFile(preferences());

    {
        AppProcess app;
        startApp(app, "first-run.txt");
        ASSERT_TRUE(pushTheme()) << output("first-run.txt");
        ASSERT_TRUE(eventually([&] {
            auto const staging = stagingFolder();
            return staging && !files::listFolder(*staging).value_or(std::vector<std::string> {}).empty();
        },
            std::chrono::seconds(60), std::chrono::milliseconds(1)))
            << "the unpacking never began:\n"
            << output("first-run.txt");
        app.kill(SIGKILL);
    }
    auto const leftBehind = themeEntries();
    ASSERT_TRUE(stagingFolder() && std::all_of(leftBehind.begin(), leftBehind.end(), [](std::string const& name) { return name.starts_with("."); }))
        << "the kill did not come in the middle of the install: " << testing::PrintToString(leftBehind);
    ASSERT_TRUE(eventually([&] { return pushHost.devices().empty(); }, std::chrono::seconds(10))) << "the push host still holds the killed handset";

    AppProcess app;
    startApp(app, "second-run.txt");
    // Signed in and identified, so well past the launch.
    ASSERT_TRUE(eventually([&] { return !pushHost.devices().empty(); }, std::chrono::seconds(30))) << output("second-run.txt");
    EXPECT_EQ(themeEntries(), std::vector<std::string> {}) << "something of the cut-short install is left";
    EXPECT_EQ(files::readFile(preferences()), preferencesBefore);

    ASSERT_TRUE(pushTheme()) << output("second-run.txt");
    ASSERT_TRUE(eventually([&] {
        auto const entries = themeEntries();
        return entries.size() == 1 && !entries[0].starts_with(".");
    },
        std::chrono::seconds(60)))
        << "the themes folder holds: " << testing::PrintToString(themeEntries()) << "\n"
        << output("second-run.txt");

    auto const installed = themeEntries().front();
    auto const meta = platform::readPropertyList(themes() / installed / DataSource::kMetadataFileName);
    ASSERT_TRUE(meta);
    auto const* name = meta.value->member("GeneratorMeta")->member("Name");
    ASSERT_TRUE(name && name->string());
    EXPECT_EQ(installed, TransferQueue::folderNameForTitle(*name->string())) << "not a second copy beside a left-over folder";
    EXPECT_EQ(*meta.value->member("GeneratorMeta")->member("ID"), platform::PlistValue(kThemeID));

    // The pushed theme is applied a second after its install, on top of the
    // preferences the kill left alone.
    ASSERT_TRUE(eventually([&] { return files::readFile(preferences()) != preferencesBefore; }, std::chrono::seconds(10)));
    auto const after = platform::readPropertyList(preferences());
    ASSERT_TRUE(after);
    EXPECT_EQ(*after.value->member("SummerBoard"), platform::PlistValue(true));
    auto const* list = after.value->member("Themes")->array();
    ASSERT_TRUE(list && list->size() == 2);
    EXPECT_EQ(*(*list)[0].member("Name"), platform::PlistValue(installed));
    EXPECT_EQ((*list)[1], platform::PlistValue(entry));
}

}
