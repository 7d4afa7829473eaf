/*
 * Exercises the shared transfer queue from queuing to install, failure, cancel and apply. Each
 * test queues theme jobs and answers the captured download-information request in `sent`. A
 * loopback HTTP server then serves zip archives built with the shell's zip tool, and the test runs
 * the main loop until the job leaves the list or an alert shows. The launcher records every
 * program except unzip, the indicator records the badge, and the delegate records reloads and
 * progress, so tests can check them next to the themes folder and the preferences file. SetUp
 * resets the process-wide queue and signs in before each test; derived fixtures add a slow route,
 * preference helpers and a push host.
 */
#include "CoreFixture.h"

#include "platform/foundation/OutOfSpace.h"
#include "Classes/core/ThemeFolders.h"
#include "Classes/core/ThemeInstaller.h"
#include "Classes/core/TransferQueue.h"
#include "Classes/core/TransferIndicator.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/ProcessLauncher.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UTF8.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WorkQueue.h"
#include "platform/net/HttpClient.h"
#include "tests/support/PushHostProcess.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/SmallFileSystem.h"

#include <sys/stat.h>

using namespace core_testing;
using platform::PlistDictionary;
using platform::PlistValue;
namespace files = platform::files;

namespace {

// Runs the unzip tool for real and records every other program it is asked
// to start, so no test restarts anything.
class InstallLauncher : public platform::ProcessLauncher {
public:
    // Each non-unzip program the code starts, as one line of the program and its arguments joined
    // by spaces, for example "/usr/bin/killall backboardd"; tests compare it to the expected
    // restarts and clear it between cases.
    std::vector<std::string> others;
    // Runs after the unzip tool, with the folder it unpacked into.
    std::function<void(std::filesystem::path const& destination)> afterUnzip;
    // Only a program whose file name is exactly "unzip" is really spawned. The hook gets the last
    // argument as the destination, and only when there are at least two arguments. It runs after
    // the tool has exited, so it sees the whole unpacked tree. The tool's status is returned
    // unchanged; any other program is only recorded and reported as exit status 0.
    int run(std::string const& program, std::vector<std::string> const& arguments) override
    {
        // Matching the file name alone lets both /usr/bin/unzip and the link that SetUp puts in
        // the bundle folder run for real.
        if (std::filesystem::path(program).filename() == "unzip") {
            int const status = m_spawn.run(program, arguments);
            if (afterUnzip && arguments.size() >= 2)
                afterUnzip(arguments.back());
            return status;
        }
        // Arguments are joined with single spaces, so an argument that holds a space cannot be
        // told apart from two arguments in the recorded line.
        std::string line = program;
        for (auto const& argument : arguments)
            line += " " + argument;
        others.push_back(line);
        return 0;
    }
    // A recorded program always returns 0 from run, so start reports success for it; for unzip it
    // reports whether the tool exited with status 0.
    bool start(std::string const& program, std::vector<std::string> const& arguments) override { return run(program, arguments) == 0; }
    // The limited variant hands unzip to the real spawner with the caller's limits and then calls
    // the same hook. Any other program goes through run, where the limits are ignored and the line
    // is recorded.
    int runWithin(std::string const& program, std::vector<std::string> const& arguments, platform::ProcessLimits const& limits) override
    {
        if (std::filesystem::path(program).filename() != "unzip")
            return run(program, arguments);
        int const status = m_spawn.runWithin(program, arguments, limits);
        if (afterUnzip && arguments.size() >= 2)
            afterUnzip(arguments.back());
        return status;
    }

private:
    // The real spawner, used for the unzip tool only.
    platform::SpawnLauncher m_spawn;
};

// The Transfers tab as the queue sees it: the badge's text and the blinks.
class RecordingIndicator : public TransferIndicator {
public:
    // Starts at "0" like an idle queue and keeps only the last text set, so tests read the current
    // badge, not its history.
    std::string badge { "0" };
    // Counts every flash; one finished install is expected to flash once.
    int flashes { 0 };

    void setTransferBadge(std::string const& number) override { badge = number; }
    void flashTransfers() override { ++flashes; }
};

// Delegate that counts list reloads and keeps every progress value in the order reported; a
// finished install is expected to end on 1.0.
class QueueWatcher : public TransferQueueDelegate {
public:
    int reloads { 0 };
    std::vector<double> progress;
    void reloadTransferList() override { ++reloads; }
    void updateProgress(double value) override { progress.push_back(value); }
};

// Fixture shared by every test below: a served folder on a loopback server, a bundle folder
// holding an unzip link, and recording launcher, indicator and delegate objects installed as the
// process-wide ones.
class TransferQueueTest : public DataSourceFixture {
protected:
    // Serves the files of `served` at "/", so an archive written to served/x.zip is fetched from
    // server.url("/x.zip").
    testing_support::LoopbackServer server;
    testing_support::TemporaryFolder served;
    testing_support::TemporaryFolder bundle;
    // Held in shared pointers because the queue and the platform keep their own references; the
    // test reads the same objects afterwards.
    std::shared_ptr<InstallLauncher> launcher = std::make_shared<InstallLauncher>();
    std::shared_ptr<RecordingIndicator> indicator = std::make_shared<RecordingIndicator>();
    std::shared_ptr<QueueWatcher> watcher = std::make_shared<QueueWatcher>();

    // Settings are installed before anything that reads them runs, and the queue is reset before
    // its delegate is set, so each test starts from an empty queue that reports to this fixture's
    // watcher.
    void SetUp() override
    {
        DataSourceFixture::SetUp();
        // Works on a copy of the shared settings and installs it whole; changing the copy alone
        // would not affect the code under test.
        auto settings = platform::Settings::shared();
        settings.bundlePath = bundle.path();
        // The killall path is the first word of each recorded restart line, as in
        // "/usr/bin/killall -9 lsd".
        settings.values["killall_path"] = "/usr/bin/killall";
        // Tests that do not change it get the restart of backboardd after an apply;
        // AnOlderPlatformRestartsSpringBoard maps other versions to other processes.
        settings.values["platform_version"] = "793.0";
        platform::Settings::install(settings);
        // Puts the system unzip in the bundle folder; because InstallLauncher matches on the file
        // name, a run of this link is spawned for real.
        std::filesystem::create_symlink("/usr/bin/unzip", bundle / "unzip");
        // The mount must succeed before the server starts; on failure the ASSERT returns from
        // SetUp and the test fails without running.
        ASSERT_TRUE(server.server().set_mount_point("/", served.path().string()));
        server.start();
        platform::ProcessLauncher::replaceForTesting(launcher);
        TransferIndicator::setCurrent(indicator);
        files::createFolder(themes());
        // shared() returns one queue for the whole process, so jobs, alerts and counts left by an
        // earlier test are cleared here before the delegate is attached.
        TransferQueue::resetForTesting();
        queue().setDelegate(watcher);
        // Signing in last gives queued jobs a session; without one a job waits for sign-in, as
        // AJobWithoutASessionWaitsForTheNextSignInWithoutAnAlert shows.
        signIn();
    }

    void TearDown() override
    {
        // Detaches the recording indicator before the base teardown, so nothing reports to it
        // after this fixture is gone.
        TransferIndicator::setCurrent({});
        DataSourceFixture::TearDown();
    }

    static TransferQueue& queue() { return TransferQueue::shared(); }
    static std::filesystem::path themes() { return platform::handsetPath(DataSource::kThemesFolder); }
    std::string badge() const { return indicator->badge; }
    // The most recent status line the prompts recorded, such as "Installing Themes... 1 of 3".
    static std::string statusText() { return core_testing::recordedPrompts()->status(); }

    // An archive in the served folder, made with zip from what `build` lays
    // out in a scratch folder.
    void makeArchive(std::string const& name, std::string const& build, std::string const& zipOptions = "-qr")
    {
        // The build runs in served/build-<name>, and zip adds "." from there, so the archive's
        // top-level entries are exactly what the build laid out. The archive is written one level
        // up as served/<name>.
        auto const scratch = served / ("build-" + name);
        files::createFolder(scratch);
        // Names are put inside single quotes, so a name holding a quote would break the command;
        // the build text is printed when the shell fails.
        ASSERT_EQ(testing_support::runShell("cd '" + scratch.string() + "' && " + build + " && zip " + zipOptions + " '../" + name + "' ."), 0) << build;
    }

    // For example, makeThemeArchive("101.zip") gives served/101.zip holding
    // Aurora.theme/Info.plist and Aurora.theme/IconBundles/icon.png.
    void makeThemeArchive(std::string const& name, std::string const& folder = "Aurora.theme")
    {
        makeArchive(name, "mkdir -p '" + folder + "/IconBundles' && echo '<plist/>' > '" + folder + "/Info.plist' && echo png > '" + folder + "/IconBundles/icon.png'");
    }

    // The download-information request for a theme, answered as the service
    // does, pointing at an archive of the served folder.
    bool answerDownloadInfo(std::string const& themeID, std::string const& archive,
        platform::Json const& creator = platform::Json { { "id", "7" }, { "username", "kim" } })
    {
        // Searches newest first, so the latest matching request is answered. std::next(it).base()
        // is the forward iterator to the same element, so only that request is removed from
        // `sent`. Returns false when no matching request is pending, and tests assert on it.
        for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
            auto request = *it;
            if (field(*request, "action") != "user.theme.download" || field(*request, "theme") != themeID)
                continue;
            sent.erase(std::next(it).base());
            // The answer carries the theme's details, the creator as given and a download URL on
            // the loopback server. "created" is a string; the first test finds it copied unchanged
            // into the installed record.
            answer(request, platform::writeJson(platform::Json { { "theme", { { "id", themeID }, { "name", "Name" }, { "description", "Lights" }, { "category", "Nature" }, { "creator", creator }, { "created", "1330837567" } } }, { "download", server.url("/" + archive) } }));
            return true;
        }
        return false;
    }

    // Runs the main loop until `done` holds or ten seconds pass; false means the time ran out.
    bool waitUntil(std::function<bool()> const& done) { return platform::RunLoop::main().runUntil(done, 10); }

    bool waitForJobToLeave(std::size_t remaining)
    {
        // A visible prompt also ends the wait, so a failed install stops it at once instead of
        // taking the full ten seconds. The assertions that follow then show the alert. Without
        // ask_winterboard set, the installed prompt ends the wait too.
        return waitUntil([&] { return queue().transferList().size() <= remaining || !core_testing::visiblePrompts().empty(); });
    }

    // What the themes folder holds once the deletions under way are done.
    std::vector<std::string> themeFolders() const
    {
        // Deletions can still be under way when a job ends; finishing them first keeps a folder
        // that is being removed out of the listing. A folder that cannot be listed counts as
        // empty.
        ThemeFolders::deletions().finish();
        return files::listFolder(themes()).value_or(std::vector<std::string> {});
    }

    std::vector<std::string> alertTitles() const
    {
        // Each visible prompt as "title|message", so a single comparison checks both.
        std::vector<std::string> titles;
        for (auto const& alert : core_testing::visiblePrompts())
            titles.push_back(alert->title() + "|" + alert->message());
        return titles;
    }
};

// One job, start to end: the queue's visible state changes before any answer; then the archive is
// fetched, unpacked into a folder named after the title, recorded, and offered for applying.
TEST_F(TransferQueueTest, AThemeIsDownloadedUnpackedMarkedAndOffered)
{
    makeThemeArchive("101.zip");
    queue().transferThemeWithID("101", "Aurora Lights", "http://t/101.png");
    // Queuing updates badge, status and list at once, before any request is answered.
    EXPECT_EQ(badge(), "1");
    EXPECT_EQ(statusText(), "Installing Themes... 1 of 1");
    EXPECT_EQ(watcher->reloads, 1);
    ASSERT_TRUE(answerDownloadInfo("101", "101.zip"));
    ASSERT_TRUE(waitForJobToLeave(0));

    // The folder takes the job's title, not the archive's Aurora.theme, and holds that folder's
    // content.
    EXPECT_EQ(themeFolders(), std::vector<std::string> { "Aurora Lights" });
    EXPECT_TRUE(files::isRegularFile(themes() / "Aurora Lights/IconBundles/icon.png"));
    auto records = source().installedThemes().scan();
    ASSERT_EQ(records.size(), 1u);
    // The record combines the queue call (id, title as name and folder, thumb) with the service's
    // answer (description, category, creator, created).
    EXPECT_EQ(records[0].dump(), R"({"id":"101","name":"Aurora Lights","folder":"Aurora Lights","description":"Lights","category":"Nature","creator":{"id":"7","username":"kim"},"created":"1330837567","thumb":"http://t/101.png"})");

    EXPECT_EQ(badge(), "0");
    EXPECT_EQ(statusText(), "All Transfers Finished");
    EXPECT_EQ(indicator->flashes, 1);
    EXPECT_TRUE(queue().shouldUpdateInstalled());
    EXPECT_FALSE(queue().isWorking());
    EXPECT_FALSE(watcher->progress.empty());
    EXPECT_DOUBLE_EQ(watcher->progress.back(), 1.0);
    EXPECT_EQ(alertTitles(), std::vector<std::string> { "Theme Installed|Aurora Lights has installed. Apply this theme to your device now?" });
}

// Three distinct jobs are queued; the fourth call repeats id "2" and must change nothing, not even
// the reload count. A waiting job is then cancelled, and the status counts the rest in turn.
TEST_F(TransferQueueTest, ThreeJobsAreCountedInTurnAndACancelledWaitingJobLeavesTheCount)
{
    for (char const* id : { "1", "2", "3" })
        makeThemeArchive(std::string(id) + ".zip", std::string("T") + id);

    // With this default set, a finished install shows no prompt, which the last assertion of this
    // test checks.
    platform::UserDefaults::standard().set("ask_winterboard", true);

    queue().transferThemeWithID("1", "One", "");
    EXPECT_EQ(statusText(), "Installing Themes... 1 of 1");
    queue().transferThemeWithID("2", "Two", "");
    queue().transferThemeWithID("3", "Three", "");
    queue().transferThemeWithID("2", "Two again", "");
    // Three reloads for four calls also show that the duplicate id did not reload the list.
    EXPECT_EQ(queue().transferList().size(), 3u) << "a queued id is not queued twice";
    EXPECT_EQ(badge(), "3");
    EXPECT_EQ(watcher->reloads, 3);
    EXPECT_EQ(statusText(), "Installing Themes... 1 of 3");

    // Index 2 is "Three", still waiting; only the first job has a request out.
    queue().cancelTransferAtIndex(2);
    EXPECT_EQ(badge(), "2");
    EXPECT_EQ(statusText(), "Installing Themes... 1 of 2") << "the count on show drops the job at once";
    ASSERT_TRUE(answerDownloadInfo("1", "1.zip"));
    ASSERT_TRUE(waitForJobToLeave(1));
    // After the first job, "2 of 2" shows that the first number counts the job now running among
    // all jobs of this run, finished ones included.
    EXPECT_EQ(statusText(), "Installing Themes... 2 of 2");
    EXPECT_EQ(badge(), "1");
    ASSERT_TRUE(answerDownloadInfo("2", "2.zip"));
    ASSERT_TRUE(waitForJobToLeave(0));
    EXPECT_EQ(statusText(), "All Transfers Finished");
    EXPECT_EQ(badge(), "0");
    // Folders take the titles "One" and "Two"; the archives' T1 and T2 folders do not name them.
    EXPECT_EQ(themeFolders(), (std::vector<std::string> { "One", "Two" }));
    EXPECT_TRUE(core_testing::visiblePrompts().empty()) << "the user asked not to be prompted";
}

// The active job is cancelled while its archive still comes in. Its request is dropped without an
// alert, and the next job starts at once; then that one is cancelled too.
TEST_F(TransferQueueTest, SwipingAwayTheActiveDownloadCancelsItSilentlyAndStartsTheNext)
{
    server.server().Get("/slow.zip", [&](httplib::Request const&, httplib::Response& response) {
        // Each call writes the two bytes "PK" and returns what server.pause(5) returns, so the
        // body trickles and the download stays under way while the test acts.
        response.set_chunked_content_provider("application/zip", [&](std::size_t, httplib::DataSink& sink) {
            sink.write("PK", 2);
            return server.pause(5);
        });
    });
    queue().transferThemeWithID("1", "One", "");
    queue().transferThemeWithID("2", "Two", "");
    ASSERT_TRUE(answerDownloadInfo("1", "slow.zip"));
    // The download has begun once progress is reported or something appears in the themes folder.
    ASSERT_TRUE(waitUntil([&] { return !watcher->progress.empty() || files::listFolder(themes())->size() > 0; }));

    queue().cancelTransferAtIndex(0);
    EXPECT_EQ(queue().transferList().size(), 1u);
    EXPECT_EQ(statusText(), "Installing Themes... 2 of 2");
    // Cancelling the active job sends the next job's request synchronously.
    EXPECT_EQ(field(*sent.back(), "theme"), "2") << "the next job asks for its download";
    // Runs the loop for 0.3 seconds so any late callback from the cancelled download has a chance
    // to show an alert or leave a file.
    platform::RunLoop::main().runUntil([] { return false; }, 0.3);
    EXPECT_TRUE(core_testing::visiblePrompts().empty());
    EXPECT_TRUE(themeFolders().empty()) << "neither the archive nor its partial download stays";

    // Job "2" is now first and only waiting for its download information; cancelling it ends the
    // run.
    queue().cancelTransferAtIndex(0);
    EXPECT_EQ(statusText(), "All Transfers Finished");
    EXPECT_EQ(badge(), "0");
}

// Each failure alert carries the error tag and Cancel and Retry buttons, and both buttons act on
// the failed job only: Retry asks again for that job, Cancel drops it and starts the next one.
TEST_F(TransferQueueTest, ErrorAlertsOfferRetryAndCancelForTheirOwnJob)
{
    makeThemeArchive("1.zip");
    platform::UserDefaults::standard().set("ask_winterboard", true);
    queue().transferThemeWithID("1", "One", "");
    queue().transferThemeWithID("2", "Two", "");
    // Only the first job has a request out, so failing the last one sent fails job "1" and leaves
    // job "2" waiting.
    fail(sent.back());
    ASSERT_EQ(alertTitles(), std::vector<std::string> { "Error|Failed to install theme: One.\n\nCould not fetch download path. Please be sure you're connected to the Internet, or try again later." });
    auto alert = core_testing::visiblePrompts().front();
    EXPECT_EQ(alert->tag(), TransferQueue::kTransferErrorTag);
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string> { "Cancel", "Retry" }));

    sent.clear();
    alert->pressButtonWithTitle("Retry");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(field(*sent[0], "theme"), "1") << "Retry asks for the download information again";
    // missing.zip is not in the served folder, so the server answers 404, and the alert gives that
    // status.
    ASSERT_TRUE(answerDownloadInfo("1", "missing.zip"));
    ASSERT_TRUE(waitUntil([] { return !core_testing::visiblePrompts().empty(); }));
    EXPECT_EQ(alertTitles(), std::vector<std::string> { "Error|Failed to install theme: One.\n\nPlease be sure you're connected to the Internet, or try again later.\n\n"
                                                        "The server answered with status 404." });
    // The 404 page must not be kept as an archive or unpacked.
    EXPECT_TRUE(themeFolders().empty()) << "the error page is not kept as an archive";

    core_testing::visiblePrompts().front()->pressButtonWithTitle("Cancel");
    EXPECT_EQ(queue().transferList().size(), 1u);
    EXPECT_EQ(queue().transferList().front().themeID, "2");
    EXPECT_EQ(field(*sent.back(), "theme"), "2") << "Cancel starts the next job";
}

// A full disk met while the archive comes in, or while it unpacks (many
// small files take far more room than they declare), is named as such, not
// blamed on the line or the archive, and no part of the theme stays.
TEST_F(TransferQueueTest, AFullDiskIsNamedAsSuchAndLeavesNoPartOfTheThemeBehind)
{
    // 300 small files, each of which takes at least a block on disk. The first case leaves no free
    // space, so the download itself fails; the second leaves 256 KiB, room for the small archive
    // but not for its unpacked files.
    makeArchive("many.zip", "mkdir -p Many.theme && for i in $(seq 1 300); do echo x > Many.theme/f$i.txt; done");
    struct Case {
        char const* name;
        std::uintmax_t leave;
    };
    Case const cases[] = {
        { "while the archive comes in", 0 },
        { "while it unpacks", 256 * 1024 },
    };
    platform::UserDefaults::standard().set("ask_winterboard", true);
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        // A 2 MiB file system mounted over the themes folder for this case only; it is unmounted
        // when `small` goes out of scope at the end of the loop body.
        testing_support::SmallFileSystem small(themes(), 2 * 1024 * 1024);
        if (!small.mounted())
            GTEST_SKIP() << small.why();
        // Fills the file system until only `leave` bytes remain free.
        ASSERT_TRUE(small.fill(test.leave));
        queue().transferThemeWithID("7", "Many", "");
        ASSERT_TRUE(answerDownloadInfo("7", "many.zip"));
        ASSERT_TRUE(waitUntil([] { return !core_testing::visiblePrompts().empty(); }));
        EXPECT_EQ(alertTitles(), std::vector<std::string> { "Error|Failed to install theme: Many.\n\nThere is not enough space left on this handset. Free some space and try again." });
        auto left = themeFolders();
        // The small file system's own entries are not part of any theme and are left out of the
        // check.
        std::erase_if(left, [](std::string const& name) { return name.starts_with(".small-file-system"); });
        EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
        // Cancel drops the failed job so the next case starts with an empty queue.
        core_testing::visiblePrompts().front()->pressButtonWithTitle("Cancel");
        EXPECT_TRUE(queue().transferList().empty());
    }
}

// A pushed theme's title can be of any length: its failure alert names it cut
// with an ellipsis, and still says why it failed.
TEST_F(TransferQueueTest, AFailureAlertCutsAnOutsideTitleAndKeepsItsReason)
{
    // The last argument is false; the title is 5000 characters long.
    queue().transferPushedThemeWithID("404", std::string(5000, 'N'), "", false);
    auto request = lastSent("user.theme.download");
    ASSERT_TRUE(request);
    answer(request, R"({"error":"That theme does not exist."})");
    // The title is cut to 99 characters and an ellipsis (U+2026); the reason after it is the
    // service's error text.
    ASSERT_EQ(alertTitles(), std::vector<std::string> { "Error|Failed to install theme: " + std::string(99, 'N') + "\u2026.\n\nThat theme does not exist." });
}

// Four pushes are queued: three fail one after another while the first failure's alert is up, and
// the fourth, valid push installs meanwhile. Closing that alert shows one combined alert for the
// other two failures.
TEST_F(TransferQueueTest, PushedThemesThatFailLeaveTheQueueWithOneAlertAndThePushesBehindThemGoOn)
{
    makeThemeArchive("9.zip");
    for (char const* id : { "404a", "404b", "404c" })
        queue().transferPushedThemeWithID(id, std::string("Missing ") + id, "", false);
    queue().transferPushedThemeWithID("9", "Valid", "", true);
    // The next push's request is sent as soon as the previous answer is handled, so after clearing
    // `sent` the latest request is always the next push.
    for (char const* id : { "404a", "404b", "404c" }) {
        auto request = lastSent("user.theme.download");
        ASSERT_TRUE(request);
        EXPECT_EQ(field(*request, "theme"), id) << "each failed push lets the next one go";
        sent.clear();
        answer(request, R"({"error":"That theme does not exist."})");
    }
    ASSERT_EQ(alertTitles(), std::vector<std::string> { "Error|Failed to install theme: Missing 404a.\n\nThat theme does not exist." })
        << "one alert, carrying the service's reason; the failures meanwhile wait for it";
    ASSERT_TRUE(answerDownloadInfo("9", "9.zip"));
    ASSERT_TRUE(waitUntil([] { return TransferQueue::shared().transferList().empty(); }));
    // The first alert is still up, and the valid push has installed behind it.
    EXPECT_EQ(themeFolders(), std::vector<std::string> { "Valid" }) << "the valid push installs while the alert is up";

    // Cancel on the first alert brings up the combined alert for the failures that waited, counted
    // and named in queue order.
    core_testing::visiblePrompts().front()->pressButtonWithTitle("Cancel");
    ASSERT_EQ(alertTitles(), std::vector<std::string> { "Error|Failed to install 2 themes pushed from the web site: Missing 404b, Missing 404c.\n\n"
                                                        "That theme does not exist." });
    core_testing::visiblePrompts().front()->pressButtonWithTitle("Retry");
    // Retry queues both pushes again; the first is asked for at once, and the second keeps its
    // pushed flag.
    ASSERT_EQ(queue().transferList().size(), 2u) << "Retry queues the pushes of its alert again";
    EXPECT_EQ(field(*lastSent("user.theme.download"), "theme"), "404b");
    EXPECT_TRUE(queue().transferList()[1].pushed);
}

// The shared alert for pushed themes that failed while another alert was up
// gives their own reasons: a theme the service does not have is never blamed
// on the connection.
TEST_F(TransferQueueTest, TheSharedAlertForFailedPushesGivesTheirOwnReasons)
{
    // Four pushes fail while the first alert is up; the combined alert covers b, c and d. When all
    // have the same reason it is given once; when reasons differ, each reason is listed after the
    // names it applies to.
    struct Case {
        char const* name;
        bool lastOffline;
        char const* shown;
    } const cases[] = {
        { "all refused", false, "Error|Failed to install 3 themes pushed from the web site: Missing b, Missing c, Missing d.\n\nThat theme does not exist." },
        { "refused, then offline", true,
            "Error|Failed to install 3 themes pushed from the web site: Missing b, Missing c, Missing d.\n\n"
            "Missing b, Missing c: That theme does not exist.\n\n"
            "Missing d: Could not fetch download path. Please be sure you're connected to the Internet, or try again later." },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        for (char const* id : { "a", "b", "c", "d" })
            queue().transferPushedThemeWithID(id, std::string("Missing ") + id, "", false);
        for (char const* id : { "a", "b", "c", "d" }) {
            auto request = lastSent("user.theme.download");
            ASSERT_TRUE(request);
            ASSERT_EQ(field(*request, "theme"), id);
            sent.clear();
            // A failed request gives the connection reason; a refused one gives the service's
            // error text.
            if (c.lastOffline && std::string(id) == "d")
                fail(request);
            else
                answer(request, R"({"error":"That theme does not exist."})");
        }
        // While the first alert is up, the later failures add no alert of their own.
        ASSERT_EQ(alertTitles().size(), 1u);
        core_testing::visiblePrompts().front()->pressButtonWithTitle("Cancel");
        EXPECT_EQ(alertTitles(), std::vector<std::string> { c.shown });
        // Closing the combined alert leaves no prompt and no job, so the next case starts clean.
        core_testing::visiblePrompts().front()->pressButtonWithTitle("Cancel");
        EXPECT_TRUE(alertTitles().empty());
        EXPECT_TRUE(queue().transferList().empty());
    }
}

// An answer or failure that arrives for a cancelled job must not touch the job that is now first:
// no alert and no change to it.
TEST_F(TransferQueueTest, AnAnswerForAJobNoLongerFirstIsDropped)
{
    makeThemeArchive("2.zip");
    queue().transferThemeWithID("1", "One", "");
    queue().transferThemeWithID("2", "Two", "");
    auto firstRequest = sent.back();
    queue().cancelTransferAtIndex(0);
    // The download URL here is never fetched, since the job it belongs to is gone.
    answer(firstRequest, R"({"theme":{"id":"1"},"download":"http://127.0.0.1:9/1.zip"})");
    fail(firstRequest);
    EXPECT_TRUE(core_testing::visiblePrompts().empty());
    EXPECT_EQ(queue().transferList().front().themeID, "2");
}

// Each rejected id (empty, with a slash or dot, 65 characters, non-ASCII, with a space) leaves the
// list empty, while 64 ASCII letters are accepted, so 64 is the longest id taken.
TEST_F(TransferQueueTest, IdsThatCouldNotBeFileNamesAreNeverQueued)
{
    for (std::string const& id : std::vector<std::string> { "", "../x", "a/b", "a.b", std::string(65, 'a'), "é", "1 2" }) {
        queue().transferThemeWithID(id, "Bad", "");
        EXPECT_TRUE(queue().transferList().empty()) << id;
    }
    // An empty title makes the job show its id in its place.
    queue().transferThemeWithID(std::string(64, 'a'), "", "");
    ASSERT_EQ(queue().transferList().size(), 1u);
    EXPECT_EQ(queue().transferList().front().title, std::string(64, 'a')) << "an untitled job shows its id";
}

// Without a session a job asks nothing of the service and puts no alert over
// the sign-in form: it waits, says so, and the next sign-in takes it up.
TEST_F(TransferQueueTest, AJobWithoutASessionWaitsForTheNextSignInWithoutAnAlert)
{
    // Two ways of losing the session: signed out before queuing, or the service ends it in its
    // answer to the download request. In both cases the job must wait, show no alert and resume on
    // the next sign-in.
    struct Case {
        char const* name;
        bool sessionEndsOnTheDownload;
    } const cases[] = {
        { "signed out before it began", false },
        { "the service ends the session instead of answering", true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.sessionEndsOnTheDownload) {
            queue().transferThemeWithID("1", "One", "");
            auto request = lastSent("user.theme.download");
            ASSERT_TRUE(request);
            sent.clear();
            // An error answer that ends the session instead of giving download information.
            answer(request, R"({"error":"Your session has expired. Please sign in again.","error_code":"102"})");
            // One second on the handset's clock passes before the session is checked as ended.
            handset.clock().advance(1.0);
            EXPECT_FALSE(source().isLoggedIn());
        } else {
            source().signOut();
            sent.clear();
            queue().transferThemeWithID("1", "One", "");
            EXPECT_TRUE(sent.empty());
        }
        // Runs pending main-loop work so that an alert, if one were scheduled, would appear before
        // the check.
        platform::RunLoop::main().runPending();
        EXPECT_EQ(alertTitles(), std::vector<std::string> {});
        // The sign-out's own form is the only sign-in request; the waiting job asks for none.
        EXPECT_EQ(signInAsks().size(), 1u) << "only the sign-out's own form";
        EXPECT_TRUE(queue().isWaitingForSignIn());
        ASSERT_EQ(queue().transferList().size(), 1u);
        EXPECT_EQ(badge(), "1");
        EXPECT_EQ(statusText(), "Transfers Waiting for Sign-In");

        sent.clear();
        // Signing in again sends the waiting job's request, and the status returns to counting
        // jobs.
        signIn();
        platform::RunLoop::main().runPending();
        auto request = lastSent("user.theme.download");
        ASSERT_TRUE(request) << "the sign-in takes the job up again";
        EXPECT_EQ(field(*request, "theme"), "1");
        EXPECT_FALSE(queue().isWaitingForSignIn());
        EXPECT_EQ(statusText(), "Installing Themes... 1 of 1");
        // The job is cancelled and the prompts and recorded sign-in requests are cleared, so the
        // second case starts from the same state as the first.
        queue().cancelTransferAtIndex(0);
        core_testing::closeAllPrompts();
        core_testing::forgetSignInAsks();
    }
}

TEST_F(TransferQueueTest, FolderNamesKeepOnlyTheirAllowedCharactersAndNeverTakeAnExistingName)
{
    // Dots and slashes are dropped and spaces are kept, so "Mr. Smith / Jones" keeps both spaces
    // around the slash: "Mr Smith  Jones".
    EXPECT_EQ(TransferQueue::folderNameForTitle("Mr. Smith / Jones"), "Mr Smith  Jones");
    EXPECT_EQ(TransferQueue::folderNameForTitle("Café's \"Best\""), "Cafs Best");
    // When nothing allowed remains, the name is "Untitled".
    EXPECT_EQ(TransferQueue::folderNameForTitle("./é'\"."), "Untitled");
    // ASCII letters, digits, hyphen, underscore, brackets and the punctuation listed here all pass
    // through unchanged.
    EXPECT_EQ(TransferQueue::folderNameForTitle("A-Z_(1)!@#$%^&*+=[]|,{}:?"), "A-Z_(1)!@#$%^&*+=[]|,{}:?");

    platform::UserDefaults::standard().set("ask_winterboard", true);
    // "Untitled" is a folder and "Untitled (1)" a plain file, so a file takes a name just as a
    // folder does. "Untitled (2).theme" is a different name and does not block "Untitled (2)".
    files::createFolder(themes() / "Untitled");
    files::writeAtomically(themes() / "Untitled (1)", "a file in the way");
    files::createFolder(themes() / "Untitled (2).theme");
    makeThemeArchive("1.zip");
    queue().transferThemeWithID("1", "./é", "");
    ASSERT_TRUE(answerDownloadInfo("1", "1.zip"));
    ASSERT_TRUE(waitForJobToLeave(0));
    EXPECT_TRUE(files::isFolder(themes() / "Untitled (2)/IconBundles"));
}

// A folder name holds what a file name may hold, less room for " (N)": a
// long title is cut, in bytes and never inside a character, before the name
// is made unique.
TEST_F(TransferQueueTest, ALongTitleIsCutToAFolderNameBeforeItIsMadeUnique)
{
    // 300 ASCII bytes, more than a folder name may hold, so only kLongestFolderName of them are
    // kept.
    std::string const ascii(300, 'L');
    std::string multibyte;
    for (int i = 0; i < 200; ++i)
        multibyte += i % 2 ? "Ab" : "\u00e9\u20ac";
    std::string const cutAscii(ThemeFolders::kLongestFolderName, 'L');
    std::string cutMultibyte;
    for (int i = 0; i < 100; ++i)
        cutMultibyte += "Ab";
    struct Case {
        char const* name;
        std::string title;
        std::string folder;
    } const cases[] = {
        { "300 ASCII characters", ascii, cutAscii },
        { "200 characters, half of them dropped", multibyte, cutMultibyte },
        { "a title that is the same as the first once cut", ascii + "M", cutAscii + " (1)" },
    };
    platform::UserDefaults::standard().set("ask_winterboard", true);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto const& c = cases[i];
        SCOPED_TRACE(c.name);
        // The ids are 400, 401 and 402, one archive per case.
        std::string const id = std::to_string(400 + i);
        makeThemeArchive(id + ".zip");
        queue().transferThemeWithID(id, c.title, "");
        ASSERT_TRUE(answerDownloadInfo(id, id + ".zip"));
        ASSERT_TRUE(waitForJobToLeave(0));
        EXPECT_TRUE(core_testing::visiblePrompts().empty()) << testing::PrintToString(alertTitles());
        // The installed list maps the theme id to the folder it was given.
        EXPECT_EQ(source().recognizedInstalledThemes()[id], c.folder);
        EXPECT_TRUE(files::isFolder(themes() / c.folder / "IconBundles"));
        core_testing::closeAllPrompts();
    }

    // Whatever the name was made of, the cut falls between two characters.
    std::string base = "a";
    for (int i = 0; i < 150; ++i)
        base += "\u00e9";
    auto const name = ThemeFolders::uniqueFolderName(base);
    EXPECT_EQ(name.size(), ThemeFolders::kLongestFolderName - 1);
    EXPECT_TRUE(platform::isValidUTF8(name));
}

// Only Theme's content is kept, with the metadata file the installer writes; README.txt beside it
// in the archive is dropped, and nothing of the unpacking remains in the themes folder.
TEST_F(TransferQueueTest, OnlyTheFirstTopLevelFolderOfAnArchiveIsKept)
{
    platform::UserDefaults::standard().set("ask_winterboard", true);
    makeArchive("1.zip", "mkdir -p Theme/IconBundles && echo i > Theme/Info.plist && echo readme > README.txt");
    queue().transferThemeWithID("1", "Kept", "");
    ASSERT_TRUE(answerDownloadInfo("1", "1.zip"));
    ASSERT_TRUE(waitForJobToLeave(0));
    EXPECT_EQ(*files::listFolder(themes() / "Kept"), (std::vector<std::string> { "IconBundles", "Info.plist", "Quorvalent.plist" }));
    EXPECT_EQ(themeFolders(), std::vector<std::string> { "Kept" }) << "nothing of the unpacking stays behind";
}

// During unpacking, the themes folder holds only a hidden copy of the download and a hidden
// staging folder. The final name is chosen when the theme is moved into place, so a folder made
// during unpacking pushes it to "Aurora (1)".
TEST_F(TransferQueueTest, AThemeAppearsUnderItsNameOnlyWhenWholeAndTakesTheNameFreeAtThatMoment)
{
    platform::UserDefaults::standard().set("ask_winterboard", true);
    makeThemeArchive("1.zip");
    std::vector<std::string> duringUnzip;
    std::filesystem::path destination;
    // Runs after the unzip tool, on whatever thread calls the launcher: it records the destination
    // and the listing, then takes the title's name.
    launcher->afterUnzip = [&](std::filesystem::path const& folder) {
        destination = folder;
        duringUnzip = themeFolders();
        // Someone takes the name while the theme is being unpacked.
        files::createFolder(themes() / "Aurora");
    };
    queue().transferThemeWithID("1", "Aurora", "");
    ASSERT_TRUE(answerDownloadInfo("1", "1.zip"));
    ASSERT_TRUE(waitForJobToLeave(0));

    ASSERT_EQ(duringUnzip.size(), 2u);
    EXPECT_EQ(duringUnzip[0], ".quorvalent-download-1.zip");
    // rfind with position 0 only matches at the start, so this checks that the name starts with
    // the staging prefix.
    EXPECT_EQ(duringUnzip[1].rfind(".quorvalent-staging-", 0), 0u) << duringUnzip[1];
    EXPECT_EQ(destination, themes() / duringUnzip[1]) << "the archive is unpacked into the staging folder";
    EXPECT_EQ(themeFolders(), (std::vector<std::string> { "Aurora", "Aurora (1)" }));
    EXPECT_EQ(*files::listFolder(themes() / "Aurora (1)"), (std::vector<std::string> { "IconBundles", "Info.plist", "Quorvalent.plist" }));
    EXPECT_TRUE(files::listFolder(themes() / "Aurora")->empty()) << "the folder in the way is left alone";
    EXPECT_EQ(source().recognizedInstalledThemes().at("1"), "Aurora (1)");
}

// A creator with integer, boolean, real, the largest 64-bit unsigned value, nested object, empty
// array and null. The metadata property list keeps the types it can hold, and the record read back
// equals the creator less the null, with the big value as a double.
TEST_F(TransferQueueTest, TheCreatorKeepsItsTypesForMyThemesToReadBack)
{
    platform::UserDefaults::standard().set("ask_winterboard", true);
    auto const creator = platform::Json::parse(R"({"id":7,"username":"kim","verified":true,"rating":4.5,"big":18446744073709551615,
        "stats":{"themes":12,"followers":[1,"two",false]},"links":[],"note":null})");
    makeThemeArchive("1.zip");
    queue().transferThemeWithID("1", "Aurora", "");
    ASSERT_TRUE(answerDownloadInfo("1", "1.zip", creator));
    ASSERT_TRUE(waitForJobToLeave(0));

    auto const meta = platform::readPropertyList(themes() / "Aurora" / DataSource::kMetadataFileName);
    ASSERT_TRUE(meta);
    auto const* written = meta.value->member("GeneratorMeta")->member("Creator");
    // The metadata file nests the creator under GeneratorMeta / Creator as a dictionary.
    ASSERT_TRUE(written && written->dictionary());
    EXPECT_EQ(*written->member("id"), PlistValue(7));
    EXPECT_EQ(*written->member("verified"), PlistValue(true));
    EXPECT_EQ(*written->member("rating"), PlistValue(4.5));
    // A property list has no null value, so "note" is left out instead of written in some other
    // form.
    EXPECT_EQ(written->member("note"), nullptr) << "a property list has no null";

    auto const records = source().installedThemes().scan();
    ASSERT_EQ(records.size(), 1u);
    auto expected = creator;
    expected.erase("note");
    // The expected record holds the largest unsigned value as a double, as it reads back.
    expected["big"] = 18446744073709551615.0;
    EXPECT_EQ(records[0]["creator"], expected);
}

// Leftovers of an interrupted install (staging folders, a trash folder, a downloaded archive and a
// partial download) are removed. Names that only look alike, such as a wrong prefix, no leading
// dot or another extension, stay.
TEST_F(TransferQueueTest, WhatAnInterruptedInstallLeftBehindIsRemovedAndNothingElse)
{
    // Lays out a minimal theme: an IconBundles folder and an Info.plist.
    auto const makeTheme = [&](std::string const& folder) {
        ASSERT_TRUE(files::createFolder(themes() / folder / "IconBundles"));
        ASSERT_TRUE(files::writeAtomically(themes() / folder / "Info.plist", "<plist/>"));
    };
    for (auto const* ours : { ".quorvalent-staging-a1B2c3", ".quorvalent-staging-Zz9Yy8" })
        makeTheme(std::string(ours) + "/Aurora.theme");
    makeTheme(".quorvalent-trash-Q9w8E7"); // a removal cut short
    ASSERT_TRUE(files::writeAtomically(themes() / ".quorvalent-download-101.zip", "PK"));
    ASSERT_TRUE(files::writeAtomically(themes() / "..quorvalent-download-102.zip.partial-Q1w2E3", "PK"));
    std::vector<std::string> const theirs {
        // in listing order
        "..quorvalent-download-103.zip",
        ".hidden",
        ".quorvalent-download-104.txt",
        "101.zip",
        "Aurora.theme",
        "My Theme",
        "My Theme.zip",
        "quorvalent-download-105.zip",
        "quorvalent-staging-abc",
    };
    for (auto const& name : theirs) {
        // Names without a dot or ending in ".theme" become theme folders and the rest become
        // files, so "My Theme" is a folder and "My Theme.zip" a file.
        if (name.find('.') == std::string::npos || name.ends_with(".theme"))
            makeTheme(name);
        else
            ASSERT_TRUE(files::writeAtomically(themes() / name, "keep"));
    }
    // A link under a staging name, pointing at a folder that must stay; the cleanup must remove
    // the link itself.
    std::filesystem::create_directory_symlink(themes() / "Aurora.theme", themes() / ".quorvalent-staging-link00");

    ThemeFolders::removeLeftovers();

    // `theirs` is listed in listing order, so an exact comparison shows that these names remain
    // and nothing else does.
    EXPECT_EQ(themeFolders(), theirs);
    EXPECT_TRUE(files::isRegularFile(themes() / "Aurora.theme/Info.plist")) << "a link of ours is removed, never followed";
}

// The shell steps that make `archive` hold `files` one-byte files, each at
// the end of its own chain of `depth` folders below T: zip takes flat files,
// and zipnote then gives each entry its chain, so that no test waits for
// hundreds of thousands of folders to be made on its disk.
std::string folderChains(std::string const& archive, int files, int depth, bool backslashes = false)
{
    std::string const n = std::to_string(files);
    std::string const separators = backslashes ? " | sed '/^@=/s|/|\\\\|g'" : "";
    return "mkdir T && (cd T && for i in $(seq " + n + "); do printf x > $i; done) && zip -qrD ../" + archive + " T && c=$(printf 'f%s/' $(seq "
        + std::to_string(depth - 1) + ")) && zipnote ../" + archive + " | sed \"s|^@ T/\\([0-9]*\\)$|@ T/\\1\\n@=T/d\\1/${c}x|\"" + separators + " | zipnote -w ../"
        + archive;
}

TEST_F(TransferQueueTest, ArchivesThatCannotBeUnpackedSafelyAreRefusedWithoutInstallingAnything)
{
    // Ten files declare ten bytes; their 300 folders take 1.2 MB.
    std::string const blocks = folderChains("blocks.zip", 10, 30);
    // Each case builds a hostile or broken archive; every one must end in the same unpack error
    // with no folder left, no file written outside the themes folder, and nothing applied.
    struct Case {
        char const* name;
        char const* archive;
        char const* build; // run in a scratch folder inside the served one
    } const cases[] = {
        { "a symbolic link", "link.zip", "mkdir T && ln -s /private/var/mobile/Library/Preferences T/Preferences && zip -qr --symlinks ../link.zip T" },
        { "a parent path", "parent.zip", "mkdir -p T a/b && echo x > a/up.txt && zip -qr ../parent.zip T && cd a/b && zip -q ../../../parent.zip ../up.txt" },
        { "an absolute path", "absolute.zip", "mkdir T && echo x > T/f && zip -qr ../absolute.zip T && printf '@ T/f\\n@=/tmp/quorvalent-absolute.txt\\n' | zipnote -w ../absolute.zip" },
        { "a corrupt archive", "corrupt.zip", "mkdir T && head -c 5000 /dev/urandom > T/noise && zip -qr whole.zip T && head -c 3000 whole.zip > ../corrupt.zip" },
        { "no archive at all", "plain.zip", "echo 'not a zip' > ../plain.zip" },
        { "no folder at its top level", "flat.zip", "echo readme > README.txt && zip -q ../flat.zip README.txt" },
        // unzip would stop to ask for the password.
        { "an encrypted entry", "locked.zip", "mkdir T && echo x > T/f && zip -qr -P secret ../locked.zip T" },
        // Over the 1 MB this test allows a theme.
        { "too large unpacked", "large.zip", "mkdir T && head -c 3000000 /dev/zero > T/zeros && zip -qr ../large.zip T" },
        // Its directory says 16 bytes; unzip writes the 100 MB its data
        // holds (and ends well) unless it is stopped.
        { "sizes that lie", "lie.zip",
            "mkdir T && head -c 100000000 /dev/zero > T/zeros && zip -qrX ../lie.zip T && rm -r T && size=$(stat -c%s ../lie.zip)"
            " && cd=$(od -An -tu4 -j $((size-6)) -N4 ../lie.zip | tr -d ' ')"
            " && printf '\\020\\000\\000\\000' | dd of=../lie.zip bs=1 seek=$((cd+72)) conv=notrunc status=none" },
        // More than a theme needs, refused from the listing before the tool
        // spends seconds on them.
        { "an entry hundreds of folders deep", "deep.zip", "mkdir -p T/$(printf 'd/%.0s' $(seq 200)) && zip -qr ../deep.zip T" },
        { "an entry with a path longer than a theme's", "long.zip",
            "p=T; for i in 1 2 3 4 5; do p=$p/$(printf 'n%.0s' $(seq 240)); done; mkdir -p $p && echo x > $p/f && zip -qr ../long.zip T" },
        { "tens of thousands of entries", "many.zip", "mkdir T && (cd T && seq 12000 | xargs touch) && zip -qr ../many.zip T" },
        { "folders whose blocks take more than the theme's room", "blocks.zip", blocks.c_str() },
    };
    // Lowers the unpacked-size limit to 1 MB for this test, so the 3 MB case and the 300 folders
    // of blocks.zip are over it.
    auto settings = platform::Settings::shared();
    settings.themeUnpackMegabytes = 1;
    platform::Settings::install(settings);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto const& c = cases[i];
        SCOPED_TRACE(c.name);
        core_testing::closeAllPrompts();
        launcher->others.clear();
        auto const scratch = served / ("scratch-" + std::to_string(i));
        files::createFolder(scratch);
        // Builds run in their own scratch folder and write the archive one level up, in the served
        // folder, through "../".
        ASSERT_EQ(testing_support::runShell("cd '" + scratch.string() + "' && " + c.build), 0);

        // The ids are 100 onward, one for each case.
        std::string const id = std::to_string(100 + i);
        queue().transferThemeWithID(id, "Danger", "");
        ASSERT_TRUE(answerDownloadInfo(id, c.archive));
        ASSERT_TRUE(waitUntil([] { return !core_testing::visiblePrompts().empty(); }));
        EXPECT_EQ(alertTitles(), std::vector<std::string> { "Error|An error occurred when transferring this theme.\n\nThe archive could not be unpacked." });
        EXPECT_TRUE(themeFolders().empty()) << "leftovers are removed";
        // The absolute-path entry names this file; it must never be created.
        EXPECT_FALSE(files::exists("/tmp/quorvalent-absolute.txt"));
        EXPECT_TRUE(launcher->others.empty()) << "nothing is applied";
        // Cancel drops the failed job before the next case.
        core_testing::visiblePrompts().front()->pressButtonWithTitle("Cancel");
    }
}

// A few kilobytes of archive can name hundreds of thousands of folders, each
// file at the end of a chain of its own, while every entry keeps within the
// depth, length and count a theme may have. The folders are counted in the
// listing, and the tool never starts.
TEST_F(TransferQueueTest, AnArchiveOfFolderChainsIsRefusedFromItsListing)
{
    // Archives of folder chains built by folderChains. Each must be refused from the zip listing,
    // before the unzip tool ever runs, whether its paths use slashes or backslashes.
    struct Case {
        char const* name;
        int files;
        int depth;
        bool backslashes { false };
    } const cases[] = {
        // 9,997 files, 299,911 folders: 1.2 GB of folders, past the room of
        // a theme as much as past the folders it may have.
        { "chains of 30 folders", 9997, 30 },
        // 10,400 folders take 43 MB, within the room.
        { "more folders than a theme needs", 400, 26 },
        // unzip takes a backslash for a separator in an archive that says it
        // was made where that is one, and every archive is judged alike.
        { "more folders than a theme needs, named with backslashes", 400, 26, true },
    };
    // Counts unzip runs; the hook is only called after an unzip run, so zero proves the tool never
    // ran.
    int unzipped = 0;
    launcher->afterUnzip = [&](std::filesystem::path const&) { ++unzipped; };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto const& c = cases[i];
        SCOPED_TRACE(c.name);
        core_testing::closeAllPrompts();
        std::string const id = std::to_string(200 + i);
        std::string const archive = "chains" + id + ".zip";
        auto const scratch = served / ("scratch-" + id);
        files::createFolder(scratch);
        // Archives are named chains200.zip onward, each built in its own scratch folder.
        ASSERT_EQ(testing_support::runShell("cd '" + scratch.string() + "' && " + folderChains(archive, c.files, c.depth, c.backslashes)), 0);

        queue().transferThemeWithID(id, "Chains", "");
        ASSERT_TRUE(answerDownloadInfo(id, archive));
        ASSERT_TRUE(waitUntil([] { return !core_testing::visiblePrompts().empty(); }));
        EXPECT_EQ(alertTitles(), std::vector<std::string> { "Error|An error occurred when transferring this theme.\n\nThe archive could not be unpacked." });
        EXPECT_EQ(unzipped, 0) << "the unzip tool never started";
        EXPECT_TRUE(themeFolders().empty());
        core_testing::visiblePrompts().front()->pressButtonWithTitle("Cancel");
    }
    // Clears the hook, which captures this test's local counter.
    launcher->afterUnzip = nullptr;
}

// The unzip tool can take its whole time limit over a hostile archive: the
// main loop goes on meanwhile, and a job cancelled while it unpacks leaves
// nothing behind.
// Free space is looked at before unpacking: an archive that declares more
// than the handset has free, less a margin, is refused with the
// out-of-space message, and nothing is unpacked.
TEST_F(TransferQueueTest, AnArchiveLargerThanTheFreeSpaceIsRefusedBeforeUnpackingAsOutOfSpace)
{
    // The zeros compress to a small archive that declares 3,000,000 unpacked bytes.
    makeArchive("big.zip", "mkdir T && head -c 3000000 /dev/zero > T/zeros");
    // Puts the real free-space reading back when the test leaves, even when an ASSERT returns
    // early.
    struct FreeSpaceBack {
        ~FreeSpaceBack() { ThemeInstaller::setFreeSpaceForTesting(std::nullopt); }
    } freeSpaceBack;
    int unzipped = 0;
    launcher->afterUnzip = [&](std::filesystem::path const&) { ++unzipped; };
    // The margin plus 2,000,000 bytes is less than the margin plus the 3,000,000 declared, so the
    // archive is refused before unzip runs.
    ThemeInstaller::setFreeSpaceForTesting(ThemeInstaller::kUnpackMarginBytes + 2'000'000);
    queue().transferThemeWithID("1", "Big", "");
    ASSERT_TRUE(answerDownloadInfo("1", "big.zip"));
    ASSERT_TRUE(waitUntil([] { return !core_testing::visiblePrompts().empty(); }));
    EXPECT_EQ(alertTitles(), std::vector<std::string> { std::string("Error|Failed to install theme: Big.\n\nThere is not enough space left on this handset. Free some space and try again.") });
    EXPECT_EQ(unzipped, 0) << "the unzip tool never started";
    EXPECT_TRUE(themeFolders().empty());

    // With room for it and its margin, the same archive installs.
    ThemeInstaller::setFreeSpaceForTesting(ThemeInstaller::kUnpackMarginBytes + 4'000'000);
    // Now the margin plus 4,000,000 bytes covers the 3,000,000 declared, so the retried job
    // installs.
    core_testing::visiblePrompts().front()->pressButtonWithTitle("Retry");
    ASSERT_TRUE(answerDownloadInfo("1", "big.zip"));
    ASSERT_TRUE(waitUntil([] { return queue().transferList().empty(); }));
    EXPECT_EQ(themeFolders(), std::vector<std::string> { "Big" });
    // Clears the hook, which captures this test's local counter.
    launcher->afterUnzip = nullptr;
}

// Holds the unzip tool's thread after it has run until the main loop lets it go. If the install
// waited for that thread on the main loop, the release could never happen, and the wait would end
// on the 30-second timeout. The second case cancels the job while it is held.
TEST_F(TransferQueueTest, TheMainLoopGoesOnWhileAThemeUnpacks)
{
    platform::UserDefaults::standard().set("ask_winterboard", true);
    std::mutex lock;
    std::condition_variable changed;
    bool unpacking = false;
    bool released = false;
    bool releasedInTime = false;
    // Signals that unpacking has reached the hook, then blocks for up to 30 seconds.
    // releasedInTime is false if the main loop never released it.
    launcher->afterUnzip = [&](std::filesystem::path const&) {
        std::unique_lock held(lock);
        unpacking = true;
        changed.notify_all();
        // Only the main loop lets the tool end: a main loop that waits for
        // the tool cannot.
        releasedInTime = changed.wait_for(held, std::chrono::seconds(30), [&] { return released; });
    };
    // Polled by waitUntil on the main loop; the lock keeps the read in step with the hook's write.
    auto isUnpacking = [&] {
        std::lock_guard held(lock);
        return unpacking;
    };
    auto release = [&] {
        std::lock_guard held(lock);
        released = true;
        changed.notify_all();
    };
    struct Case {
        char const* name;
        bool cancel;
        std::vector<std::string> folders;
    } const cases[] = {
        { "an install", false, { "One" } },
        { "a job cancelled while it unpacks", true, { "One" } },
    };
    // Both cases end with only "One": the first installs it, and the cancelled "Two" leaves
    // nothing behind.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto const& c = cases[i];
        SCOPED_TRACE(c.name);
        {
            std::lock_guard held(lock);
            // Clears the flags under the lock before each case, so the previous case's release
            // does not carry over.
            unpacking = released = releasedInTime = false;
        }
        std::string const id = std::to_string(300 + i);
        makeThemeArchive(id + ".zip");
        queue().transferThemeWithID(id, c.cancel ? "Two" : "One", "");
        ASSERT_TRUE(answerDownloadInfo(id, id + ".zip"));
        // The hook is blocking now, so a cancel in the second case lands while the theme is being
        // unpacked.
        ASSERT_TRUE(waitUntil(isUnpacking));
        if (c.cancel)
            queue().cancelTransferAtIndex(0);
        release();
        ASSERT_TRUE(waitUntil([] { return queue().transferList().empty(); }));
        // A cancelled job's unpacking is thrown away once it ends.
        EXPECT_TRUE(waitUntil([&] { return themeFolders() == c.folders; })) << testing::PrintToString(themeFolders());
        EXPECT_TRUE(releasedInTime) << "the main loop waited for the unzip tool";
        EXPECT_TRUE(core_testing::visiblePrompts().empty());
    }
    launcher->afterUnzip = nullptr;
}

// A clean archive is unpacked, then the hook plants a link or a named pipe in the unpacked theme;
// either one must make the install fail, with nothing kept and nothing applied.
TEST_F(TransferQueueTest, AnUnpackedThemeHoldingAnythingButFilesAndFoldersIsRefused)
{
    struct Case {
        char const* name;
        std::function<void(std::filesystem::path const& theme)> plant;
    } const cases[] = {
        { "a link", [](std::filesystem::path const& theme) { std::filesystem::create_directory_symlink(platform::handsetPath("/private/var/mobile/Library/Preferences"), theme / "Preferences"); } },
        { "a pipe", [](std::filesystem::path const& theme) { ::mkfifo((theme / "IconBundles/pipe").c_str(), 0644); } },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto const& c = cases[i];
        SCOPED_TRACE(c.name);
        core_testing::closeAllPrompts();
        launcher->others.clear();
        // The archive is clean; the unzip tool leaves more than it held.
        launcher->afterUnzip = [&](std::filesystem::path const& destination) { c.plant(destination / "Aurora.theme"); };
        std::string const id = std::to_string(200 + i);
        makeThemeArchive(id + ".zip");
        queue().transferThemeWithID(id, "Aurora", "");
        ASSERT_TRUE(answerDownloadInfo(id, id + ".zip"));
        ASSERT_TRUE(waitUntil([] { return !core_testing::visiblePrompts().empty(); }));
        EXPECT_EQ(alertTitles(), std::vector<std::string> { "Error|An error occurred when transferring this theme.\n\nThe archive could not be unpacked." });
        EXPECT_TRUE(themeFolders().empty()) << "the staging folder and the archive are removed";
        EXPECT_TRUE(launcher->others.empty()) << "nothing is applied";
        core_testing::visiblePrompts().front()->pressButtonWithTitle("Cancel");
    }
}

}

namespace {

// The archive comes over a poor line: a few bytes a second, steadily.
class SlowLineInstalls : public TransferQueueTest {
protected:
    // About how long the archive takes to arrive: it is sent in kSeconds steps, one each second.
    static constexpr double kSeconds = 36;

    // The route is registered before the base SetUp starts the server.
    void SetUp() override
    {
        // Not a file of the served folder, which would go out at once.
        server.server().Get("/slow/5.zip", [this](httplib::Request const&, httplib::Response& response) {
            // The archive is read when the request comes in, so the test can make slow.zip after
            // SetUp.
            auto const bytes = std::make_shared<std::string>(files::readFile(served / "slow.zip").value_or(""));
            // Each step is a thirty-sixth of the size plus one, so the whole archive goes in at
            // most 36 one-second steps; a 360-byte archive goes 11 bytes at a time, in 33 writes.
            std::size_t const step = bytes->size() / std::size_t(kSeconds) + 1;
            response.set_content_provider(bytes->size(), "application/zip", [this, bytes, step](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                // Returns false to end the response when the pause does not return true.
                if (!server.pause(1.0))
                    return false;
                return sink.write(bytes->data() + offset, std::min(step, length));
            });
        });
        TransferQueueTest::SetUp();
    }

    void TearDown() override
    {
        // Stops the server before the base teardown, so no response is still being served while
        // the fixture is taken down.
        server.stop();
        TransferQueueTest::TearDown();
    }
};

}

// Well under a kilobyte a second for longer than half a minute: the install
// still ends, since bytes keep coming.
TEST_F(SlowLineInstalls, AnArchiveThatComesSlowlyButSteadilyIsInstalled)
{
    makeThemeArchive("slow.zip");
    platform::UserDefaults::standard().set("ask_winterboard", true);
    queue().transferThemeWithID("5", "Slow", "");
    ASSERT_TRUE(answerDownloadInfo("5", "slow/5.zip"));
    // Allows three times the expected sending time, and also stops when an alert appears, so a
    // failure shows in the next check.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([] { return TransferQueue::shared().transferList().empty() || !core_testing::visiblePrompts().empty(); },
        kSeconds * 3));
    EXPECT_TRUE(alertTitles().empty()) << ::testing::PrintToString(alertTitles());
    EXPECT_EQ(themeFolders(), std::vector<std::string> { "Slow" });
}

namespace {

// Fixture for applying themes: reads and writes the theme preferences file and installs themes
// with or without the installed prompt.
class ApplyingThemes : public TransferQueueTest {
protected:
    static std::filesystem::path preferencesFile() { return platform::handsetPath(TransferQueue::kWinterBoardPreferences); }

    static PlistValue themesEntry(std::string const& name, bool active)
    {
        PlistDictionary entry;
        entry.set("Name", name);
        entry.set("Active", active);
        return PlistValue(entry);
    }

    // "Name:1" for an active entry, "Name:0" for another.
    static std::vector<std::string> themesList()
    {
        std::vector<std::string> names;
        auto preferences = platform::readPropertyList(preferencesFile());
        if (!preferences.value)
            return { "(unreadable)" };
        auto const* list = preferences.value->member("Themes");
        for (auto const& entry : *list->array())
            names.push_back(*entry.member("Name")->string() + ":" + (*entry.member("Active")->boolean() ? "1" : "0"));
        return names;
    }

    // An install from the list that asks nothing when it is done.
    void installUnasked(std::string const& id, std::string const& title, std::string const& archive)
    {
        queue().transferThemeWithID(id, title, "");
        ASSERT_TRUE(answerDownloadInfo(id, archive));
        ASSERT_TRUE(waitUntil([] { return TransferQueue::shared().transferList().empty(); }));
    }

    // Waits for the installed prompt whose message starts with the title and " has installed", so
    // several such prompts can be open together.
    void installFromList(std::string const& id, std::string const& title)
    {
        makeThemeArchive(id + ".zip");
        queue().transferThemeWithID(id, title, "");
        ASSERT_TRUE(answerDownloadInfo(id, id + ".zip"));
        ASSERT_TRUE(waitUntil([&] {
            auto const alerts = core_testing::visiblePrompts();
            return std::any_of(alerts.begin(), alerts.end(), [&](auto const& alert) { return alert->message().rfind(title + " has installed", 0) == 0; });
        }));
    }
};

// The applied name goes first and active. Entries already there keep their order and flags, and a
// matching one is moved instead of added twice. Other keys stay as they were, the file is written
// in binary form, the icon caches go, and the home-screen processes restart.
TEST_F(ApplyingThemes, ApplyingPutsTheFolderFirstAndActiveAndKeepsEverythingElse)
{
    PlistDictionary other;
    other.set("Debug", true);
    other.set("Count", 3);
    PlistDictionary preferences;
    preferences.set("SummerBoard", true);
    preferences.set("Other", PlistValue(other));
    preferences.set("Themes", PlistValue::Array { themesEntry("First", true), themesEntry("Second", false), themesEntry("Third", true), themesEntry("Aurora", false), themesEntry("Last", true) });
    files::createFolder(preferencesFile().parent_path());
    ASSERT_TRUE(platform::writePropertyList(preferencesFile(), PlistValue(preferences), platform::PlistFormat::Xml));
    // These cache files are made so the test can check that applying deletes them.
    for (auto const* cache : { "/User/Library/Caches/com.apple.springboard-imagecache-icons", "/User/Library/Caches/SpringBoardIconCache/a.png" }) {
        files::createFolder(platform::handsetPath(cache).parent_path());
        files::writeAtomically(platform::handsetPath(cache), "cache");
    }

    queue().applyWinterBoardTheme("Aurora");

    EXPECT_EQ(themesList(), (std::vector<std::string> { "Aurora:1", "First:1", "Second:0", "Third:1", "Last:1" }));
    auto written = platform::readPropertyList(preferencesFile());
    EXPECT_EQ(*written.value->member("SummerBoard"), PlistValue(true));
    EXPECT_EQ(*written.value->member("Other"), PlistValue(other));
    // A binary property list begins with "bplist", so the first six bytes show that the file was
    // rewritten in binary form.
    EXPECT_EQ(files::readFile(preferencesFile())->substr(0, 6), "bplist");
    EXPECT_FALSE(files::entryExists(platform::handsetPath("/User/Library/Caches/com.apple.springboard-imagecache-icons")));
    EXPECT_FALSE(files::entryExists(platform::handsetPath("/User/Library/Caches/SpringBoardIconCache")));
    // lsd is killed with -9; backboardd is restarted because of the platform version that SetUp
    // installs.
    EXPECT_EQ(launcher->others, (std::vector<std::string> { "/usr/bin/killall -9 lsd", "/usr/bin/killall backboardd" }));
}

// No file: applying creates one holding only the new entry. A file that cannot be read, or whose
// root is not a dictionary, is left byte for byte, and nothing restarts.
TEST_F(ApplyingThemes, AMissingFileIsCreatedButAnUnreadableOneIsLeftAloneAndNothingRestarts)
{
    queue().applyWinterBoardTheme("Aurora");
    EXPECT_EQ(themesList(), std::vector<std::string> { "Aurora:1" });

    for (std::string const& broken : std::vector<std::string> { "<plist><dict><key>Themes</key>", "<plist><array/></plist>" }) {
        SCOPED_TRACE(broken);
        launcher->others.clear();
        ASSERT_TRUE(files::writeAtomically(preferencesFile(), broken));
        queue().applyWinterBoardTheme("Other");
        EXPECT_EQ(files::readFile(preferencesFile()), broken);
        EXPECT_TRUE(launcher->others.empty());
    }
}

// A binary property list laid out by hand, so that it can hold what our
// writer would never write: each object is its marker byte and its content,
// with one-byte references to other objects by their index.
std::string handMadeBinaryPlist(std::vector<std::string> const& objects)
{
    std::string bytes = "bplist00";
    std::string offsets;
    for (auto const& object : objects) {
        offsets.push_back(static_cast<char>(bytes.size()));
        bytes += object;
    }
    auto const offsetTable = bytes.size();
    bytes += offsets;
    // Writes the number into eight bytes, most significant first.
    auto bigEndian = [](std::uint64_t number) {
        std::string eight(8, '\0');
        for (int i = 7; i >= 0; --i, number >>= 8)
            eight[i] = static_cast<char>(number & 0xff);
        return eight;
    };
    bytes += std::string(6, '\0') + '\x01' + '\x01' + bigEndian(objects.size()) + bigEndian(0) + bigEndian(offsetTable);
    return bytes;
}

// Text that is not UTF-8 is refused when the file is read, before anything
// is written; should a reader ever let it through, the written file would
// not read back as meant. Either way the old file stays as it was.
TEST_F(ApplyingThemes, PreferencesThatWouldNotReadBackAsMeantAreLeftAsTheyWereAndNothingRestarts)
{
    std::string const xmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
    std::string const xmlTail = "</dict></plist>\n";
    std::string const themesXml = "<key>Themes</key><array><dict><key>Name</key><string>Old</string><key>Active</key><true/></dict></array>";
    struct Case {
        char const* name;
        std::string file;
        // A file naming `Themes` twice may be read as naming it once; then
        // applying is right, as long as what is written says what we meant.
        bool mayApply;
    } const cases[] = {
        { "xml text that is not UTF-8", xmlHead + "<key>Note</key><string>caf\xe9 \xff</string>" + themesXml + xmlTail, false },
        { "an xml key that is not UTF-8", xmlHead + "<key>k\xff\xfe</key><true/>" + themesXml + xmlTail, false },
        { "binary text that is not UTF-8", handMadeBinaryPlist({ "\xD2\x01\x03\x02\x04", "\x54Note", "\x54"
                                                                                                     "caf\xe9",
                                               "\x56Themes", "\xA0" }),
            false },
        { "a binary key that is not UTF-8", handMadeBinaryPlist({ "\xD1\x01\x02", "\x53k\xff\xfe", "\x09" }), false },
        { "xml naming Themes twice", xmlHead + themesXml + "<key>Themes</key><array/>" + xmlTail, true },
        { "binary naming Themes twice", handMadeBinaryPlist({ "\xD2\x01\x01\x02\x03", "\x56Themes", "\xA0", "\xA1\x04", "\xD2\x05\x06\x07\x08", "\x54Name", "\x56"
                                                                                                                                                            "Active",
                                            "\x53Old", "\x09" }),
            true },
    };
    auto const cache = platform::handsetPath("/User/Library/Caches/com.apple.springboard-imagecache-icons");
    files::createFolder(preferencesFile().parent_path());
    files::createFolder(cache.parent_path());
    // Each case writes its file and a cache file, applies, and checks whether the file changed.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        launcher->others.clear();
        ASSERT_TRUE(files::writeAtomically(preferencesFile(), c.file));
        ASSERT_TRUE(files::writeAtomically(cache, "cache"));

        queue().applyWinterBoardTheme("Aurora");

        // No temporary file of an interrupted write may stay next to the preferences, whether or
        // not the apply went through.
        auto const beside = files::listFolder(preferencesFile().parent_path()).value_or(std::vector<std::string> {});
        for (auto const& name : beside)
            EXPECT_FALSE(files::isInterruptedWrite(name)) << "a temporary file stayed: " << name;
        // For a case that may apply, restarts show that it did; then the written file must name
        // Themes once and put the applied theme first.
        if (c.mayApply && !launcher->others.empty()) {
            auto const written = platform::readPropertyList(preferencesFile());
            ASSERT_TRUE(written);
            auto const& entries = written.value->dictionary()->entries();
            EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](auto const& entry) { return entry.first == "Themes"; }), 1);
            EXPECT_EQ(themesList().front(), "Aurora:1");
            continue;
        }
        // Otherwise the file must be unchanged, nothing restarted, and the cache still there.
        EXPECT_EQ(files::readFile(preferencesFile()), c.file);
        EXPECT_TRUE(launcher->others.empty());
        EXPECT_TRUE(files::entryExists(cache)) << "nothing of applying happens";
    }
}

// The last restart depends on the platform version: 700.0 and 675.0 restart SpringBoard, while
// 700.1 restarts backboardd.
TEST_F(ApplyingThemes, AnOlderPlatformRestartsSpringBoard)
{
    for (auto [version, process] : { std::pair { "700.0", "SpringBoard" }, std::pair { "700.1", "backboardd" }, std::pair { "675.0", "SpringBoard" } }) {
        auto settings = platform::Settings::shared();
        settings.values["platform_version"] = version;
        platform::Settings::install(settings);
        launcher->others.clear();
        queue().applyWinterBoardTheme("Aurora");
        EXPECT_EQ(launcher->others.back(), std::string("/usr/bin/killall ") + process) << version;
    }
}

// Each installed prompt carries the tag, the title and three buttons. Each prompt's Apply applies
// its own theme, whatever order they are pressed in. Close restarts nothing, and Don't Show Again
// sets ask_winterboard and stores it at once.
TEST_F(ApplyingThemes, ThePromptAppliesClosesOrStopsAskingAndEachPromptAppliesItsOwnTheme)
{
    installFromList("1", "One");
    installFromList("2", "Two");
    auto prompts = core_testing::visiblePrompts();
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0]->tag(), TransferQueue::kThemeInstalledTag);
    EXPECT_EQ(prompts[0]->title(), "Theme Installed");
    EXPECT_EQ(prompts[0]->buttonTitles(), (std::vector<std::string> { "Don't Show Again", "Apply", "Close" }));

    prompts[1]->pressButtonWithTitle("Apply");
    // The later prompt applies first, so "Two" is the only entry until "One" is put ahead of it.
    EXPECT_EQ(themesList(), std::vector<std::string> { "Two:1" });
    prompts[0]->pressButtonWithTitle("Apply");
    EXPECT_EQ(themesList(), (std::vector<std::string> { "One:1", "Two:1" }));

    installFromList("3", "Three");
    launcher->others.clear();
    core_testing::visiblePrompts().back()->pressButtonWithTitle("Close");
    EXPECT_TRUE(launcher->others.empty());

    installFromList("4", "Four");
    core_testing::visiblePrompts().back()->pressButtonWithTitle("Don't Show Again");
    EXPECT_TRUE(launcher->others.empty());
    EXPECT_TRUE(platform::UserDefaults::standard().boolean("ask_winterboard"));

    // Reloading the defaults from storage still finds the setting, which shows it was written when
    // the button was pressed.
    platform::UserDefaults::resetForTesting();
    EXPECT_TRUE(platform::UserDefaults::standard().boolean("ask_winterboard")) << "saved at once";
}

// A pushed theme passed true installs with no prompt and is applied one second after the install,
// by the handset clock.
TEST_F(ApplyingThemes, APushedThemeIsAppliedASecondLaterWithoutAPrompt)
{
    makeThemeArchive("9.zip");
    queue().transferPushedThemeWithID("9", "Pushed", "", true);
    ASSERT_TRUE(answerDownloadInfo("9", "9.zip"));
    ASSERT_TRUE(waitUntil([] { return TransferQueue::shared().transferList().empty(); }));
    EXPECT_TRUE(core_testing::visiblePrompts().empty());
    EXPECT_TRUE(launcher->others.empty());
    // At 0.9 seconds nothing has run; the remaining 0.1 seconds reaches the one-second mark.
    handset.clock().advance(0.9);
    EXPECT_TRUE(launcher->others.empty());
    handset.clock().advance(0.1);
    EXPECT_EQ(themesList(), std::vector<std::string> { "Pushed:1" });
    // The two restarts of an apply.
    EXPECT_EQ(launcher->others.size(), 2u);
}

// A pending apply is written to the defaults under kPendingAppliesKey as an array of names.
// Resetting the queue before the second passes drops its timer, so the apply waits until
// applyPendingPushedThemes is called.
TEST_F(ApplyingThemes, APushedApplyThatAKillCutShortIsMadeAtTheNextLaunch)
{
    makeThemeArchive("9.zip");
    queue().transferPushedThemeWithID("9", "Pushed", "", true);
    ASSERT_TRUE(answerDownloadInfo("9", "9.zip"));
    ASSERT_TRUE(waitUntil([] { return TransferQueue::shared().transferList().empty(); }));
    // The app ends before the apply's second has passed.
    TransferQueue::resetForTesting();
    // Two seconds pass with no queue to run the timer, and no preferences file appears.
    handset.clock().advance(2);
    EXPECT_FALSE(files::exists(preferencesFile()));

    // A waiting apply whose folder has gone since is dropped, not made.
    PlistValue::Array waiting { PlistValue("Gone Meanwhile") };
    // Prepends a name with no folder to whatever is stored, then writes and reloads the defaults
    // as a new launch would.
    if (auto const* stored = platform::UserDefaults::standard().object(TransferQueue::kPendingAppliesKey); stored && stored->array())
        waiting.insert(waiting.end(), stored->array()->begin(), stored->array()->end());
    platform::UserDefaults::standard().set(TransferQueue::kPendingAppliesKey, PlistValue(std::move(waiting)));
    platform::UserDefaults::standard().synchronize();
    platform::UserDefaults::resetForTesting();

    // Applies "Pushed", drops the name whose folder is gone, restarts once and clears the key; a
    // second call then finds nothing to do.
    queue().applyPendingPushedThemes();
    EXPECT_EQ(themesList(), std::vector<std::string> { "Pushed:1" });
    EXPECT_EQ(launcher->others.size(), 2u) << "the home screen restarts once";
    EXPECT_FALSE(platform::UserDefaults::standard().object(TransferQueue::kPendingAppliesKey)) << "nothing waits any more";
    queue().applyPendingPushedThemes();
    EXPECT_EQ(launcher->others.size(), 2u);
}

// WinterBoard's preferences on a full disk: a theme applied from the prompt
// says why it was not; a pushed one says so too and waits for the next start.
TEST_F(ApplyingThemes, AnApplyThatFindsTheDiskFullSaysSoAndAPushedOneWaitsForTheNextStart)
{
    // One theme waits on its prompt and one pushed theme waits on its one-second timer when the
    // disk fills.
    installFromList("1", "One");
    makeThemeArchive("9.zip");
    queue().transferPushedThemeWithID("9", "Pushed", "", true);
    ASSERT_TRUE(answerDownloadInfo("9", "9.zip"));
    ASSERT_TRUE(waitUntil([] { return TransferQueue::shared().transferList().empty(); }));

    launcher->others.clear();
    {
        // A 1 MiB file system over the preferences folder, unmounted at the end of this block.
        testing_support::SmallFileSystem small(preferencesFile().parent_path(), 1024 * 1024);
        if (!small.mounted())
            GTEST_SKIP() << small.why();
        // The pending apply was written down before the disk filled.
        ASSERT_TRUE(small.fill());

        core_testing::visiblePrompts().front()->pressButtonWithTitle("Apply");
        EXPECT_EQ(alertTitles().back(), "Error|\"One\" could not be applied: there is not enough space left on this handset.");

        // Runs the pushed apply's timer.
        handset.clock().advance(ThemeApplier::kPushedApplyDelay);
        EXPECT_EQ(alertTitles().back(), "Error|\"Pushed\" could not be applied: there is not enough space left on this handset. It will be applied when the app next starts.");
        EXPECT_TRUE(launcher->others.empty()) << "nothing restarts";
        // The failed write leaves no preferences file and no temporary file beside it.
        EXPECT_FALSE(files::exists(preferencesFile()));
        auto left = files::listFolder(preferencesFile().parent_path()).value_or(std::vector<std::string> {});
        EXPECT_TRUE(std::none_of(left.begin(), left.end(), [](std::string const& name) { return files::isInterruptedWrite(name); }))
            << ::testing::PrintToString(left);
    }
    // The next start, with room again.
    platform::UserDefaults::resetForTesting();
    queue().applyPendingPushedThemes();
    EXPECT_EQ(themesList(), std::vector<std::string> { "Pushed:1" });
    EXPECT_FALSE(platform::UserDefaults::standard().object(TransferQueue::kPendingAppliesKey)) << "nothing waits any more";
}

// A reinstall leaves the old copy in place while the new one downloads and unpacks, then puts the
// new copy in the same folder, so the preferences entry still names it and stays active.
TEST_F(ApplyingThemes, AReinstallKeepsTheThemeUntilItsNewCopyIsWholeThenTakesItsPlace)
{
    installFromList("5", "Five");
    core_testing::visiblePrompts().back()->pressButtonWithTitle("Apply");
    ASSERT_EQ(themesList(), std::vector<std::string> { "Five:1" });
    makeArchive("5-new.zip", "mkdir -p 'Aurora.theme/IconBundles' && echo '<plist/>' > 'Aurora.theme/Info.plist' && echo new > 'Aurora.theme/New.txt'");

    queue().transferThemeWithID("5", "Five", "");
    // The old copy stays untouched right after the reinstall is queued.
    EXPECT_TRUE(files::isRegularFile(themes() / "Five/IconBundles/icon.png")) << "the installed copy stays while the new one comes";
    EXPECT_EQ(source().recognizedInstalledThemes().count("5"), 1u);
    ASSERT_TRUE(answerDownloadInfo("5", "5-new.zip"));
    ASSERT_TRUE(waitUntil([] { return TransferQueue::shared().transferList().empty(); }));

    EXPECT_EQ(themeFolders(), std::vector<std::string> { "Five" }) << "the new copy takes the old one's folder, so WinterBoard's entry still names it";
    EXPECT_TRUE(files::isRegularFile(themes() / "Five/New.txt"));
    EXPECT_FALSE(files::exists(themes() / "Five/IconBundles/icon.png"));
    // A fresh scan still maps id 5 to "Five".
    source().getInstalledThemes();
    EXPECT_EQ(source().recognizedInstalledThemes()["5"], "Five");
    EXPECT_EQ(themesList(), std::vector<std::string> { "Five:1" }) << "still the applied theme";
}

// A reinstall that is cancelled, fails to download, or fails to unpack leaves the installed
// folder, its files and its mapping as they were.
TEST_F(ApplyingThemes, ACancelledOrFailedReinstallLeavesTheInstalledThemeAsItWas)
{
    installFromList("5", "Five");
    core_testing::visiblePrompts().back()->pressButtonWithTitle("Close");
    ASSERT_TRUE(files::writeAtomically(served / "broken.zip", "PK not really an archive"));
    struct Case {
        char const* what;
        // A null archive means the job is cancelled before any download information is answered.
        char const* archive; // none: the job is cancelled before its download
    };
    Case const cases[] = {
        { "cancelled while waiting", nullptr },
        { "the download fails", "missing.zip" },
        { "the archive cannot be unpacked", "broken.zip" },
    };
    // The same id is queued again in each case after the previous one has been cancelled.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        queue().transferThemeWithID("5", "Five", "");
        if (c.archive) {
            ASSERT_TRUE(answerDownloadInfo("5", c.archive));
            ASSERT_TRUE(waitUntil([] { return !core_testing::visiblePrompts().empty(); }));
            core_testing::visiblePrompts().front()->pressButtonWithTitle("Cancel");
        } else {
            queue().cancelTransferAtIndex(0);
        }
        EXPECT_TRUE(queue().transferList().empty());
        EXPECT_EQ(themeFolders(), std::vector<std::string> { "Five" });
        EXPECT_TRUE(files::isRegularFile(themes() / "Five/IconBundles/icon.png"));
        source().getInstalledThemes();
        EXPECT_EQ(source().recognizedInstalledThemes()["5"], "Five");
    }
}

// With many themes installed, queuing and installing cost the same as with
// none: the installed list is read in full when My Themes asks, and between
// such scans every install, reinstall and removal keeps it up to date, so a
// folder changed behind the list's back shows only at the next scan.
TEST_F(ApplyingThemes, QueuingReadsNoThemeFolderAndTheListFollowsInstallsReinstallsAndRemovals)
{
    platform::UserDefaults::standard().set("ask_winterboard", true);
    for (int index = 0; index < 20; ++index) {
        auto const folder = themes() / ("Other " + std::to_string(index));
        ASSERT_TRUE(files::createFolder(folder));
        // Twenty installed themes with ids 900 to 919, in folders "Other 0" to "Other 19".
        ASSERT_TRUE(InstalledThemeRegistry::writeMetadata(platform::Json { { "id", std::to_string(900 + index) }, { "title", "Other" } }, folder));
    }
    auto& registry = source().installedThemes();
    ASSERT_EQ(source().getInstalledThemes().size(), 20u);
    // Counters of full scans and metadata reads, compared at the end of each step.
    auto const scans = registry.scans();
    auto const reads = registry.metadataReads();

    queue().transferThemeWithID("903", "Other", "");
    queue().transferThemeWithID("5", "Five", "");
    EXPECT_EQ(registry.metadataReads(), reads) << "queuing looks at no folder";
    // Id 903 is in "Other 3", and the queued job finds it from the list, without reading any
    // folder.
    EXPECT_EQ(queue().transferList()[0].replaces, "Other 3") << "a reinstall still finds its folder";
    queue().cancelTransferAtIndex(1);
    queue().cancelTransferAtIndex(0);

    // Behind the list's back: a theme folder it has not scanned.
    ASSERT_TRUE(files::createFolder(themes() / "Behind"));
    ASSERT_TRUE(InstalledThemeRegistry::writeMetadata(platform::Json { { "id", "6" }, { "title", "Behind" } }, themes() / "Behind"));
    // "Behind" has id 6 on disk but was never scanned, so the job for id 6 replaces nothing.
    queue().transferThemeWithID("6", "Six", "");
    EXPECT_EQ(queue().transferList()[0].replaces, "") << "not seen until the next scan";
    queue().cancelTransferAtIndex(0);

    makeThemeArchive("5.zip");
    auto const install = [&] { installUnasked("5", "Five", "5.zip"); };
    install();
    EXPECT_EQ(source().recognizedInstalledThemes().at("5"), "Five");
    auto const beforeReinstall = registry.metadataReads();
    install();
    EXPECT_EQ(source().recognizedInstalledThemes().at("5"), "Five");
    // The reinstall reads the replaced folder's metadata and the new folder's metadata: two reads
    // and no more.
    EXPECT_EQ(registry.metadataReads() - beforeReinstall, 2u) << "the replaced folder is checked, the new one taken in, no other read";
    ASSERT_TRUE(source().removeInstalledTheme("5"));
    EXPECT_FALSE(source().recognizedInstalledThemes().contains("5"));
    EXPECT_EQ(registry.scans(), scans) << "no full scan in all of this";

    // Twenty others plus "Behind": 21 after the scan, with id 5 removed.
    EXPECT_EQ(source().getInstalledThemes().size(), 21u) << "the next scan sees what changed behind its back";
    EXPECT_EQ(source().recognizedInstalledThemes().at("6"), "Behind");
}

// Removing a theme leaves nothing in the themes folder. A removal cut short leaves a trash folder
// that is not listed as installed, does not take the theme's name, and is cleared by the next
// leftover removal.
TEST_F(ApplyingThemes, ARemovedThemeLeavesInOneRenameAndWhatAKillLeftIsNeitherListedNorInTheWay)
{
    platform::UserDefaults::standard().set("ask_winterboard", true);
    makeThemeArchive("5.zip");
    auto const install = [&] { installUnasked("5", "Five", "5.zip"); };
    install();
    source().getInstalledThemes();
    ASSERT_TRUE(source().removeInstalledTheme("5"));
    EXPECT_TRUE(themeFolders().empty()) << "nothing of it is left, not even under a name of ours";

    // A removal killed half way: the theme already under its trash name,
    // part of it deleted.
    install();
    // The theme is renamed to a trash name, and part of it is deleted, as a removal stopped half
    // way would leave it.
    std::filesystem::rename(themes() / "Five", themes() / ".quorvalent-trash-AbC123");
    files::unlink(themes() / ".quorvalent-trash-AbC123/IconBundles/icon.png");
    auto const listed = source().getInstalledThemes();
    EXPECT_TRUE(listed.empty()) << "a half-removed theme is not installed";
    EXPECT_EQ(source().recognizedInstalledThemes().count("5"), 0u);

    install();
    // The trash folder does not hold the name, so the reinstall takes "Five" again.
    EXPECT_EQ(themeFolders(), (std::vector<std::string> { ".quorvalent-trash-AbC123", "Five" })) << "the next install takes its own name, not \"Five (1)\"";
    ThemeFolders::removeLeftovers();
    EXPECT_EQ(themeFolders(), std::vector<std::string> { "Five" });
}

}

namespace {

// Adds a push host process that records the events the device sends it.
class TransferReports : public TransferQueueTest {
protected:
    testing_support::PushHostProcess host;
};

// Connects the push client to the local host and runs two jobs: the first installs, and the second
// is cancelled before its download. The host must receive the first job's reports in order, then
// the second job's first report and its cancel.
TEST_F(TransferReports, TheDesktopSiteHearsEveryStepOfAJobInOrder)
{
    std::string error;
    ASSERT_TRUE(host.start({}, &error)) << error;
    auto settings = platform::Settings::shared();
    settings.pushHost = "127.0.0.1";
    settings.pushPort = host.port();
    settings.pushPrefix = testing_support::PushHostProcess::kPrefix;
    platform::Settings::install(settings);
    // Resets the shared push client so that it connects with the settings installed just above.
    SocketClient::resetForTesting();
    SocketClient::sharedInstance().connect();
    // Waits until the host lists this device as connected before any job starts.
    ASSERT_TRUE(testing_support::PushHostProcess::eventually([&] { return host.devices() == platform::Json::array({ "TOKEN-1" }); }));

    platform::UserDefaults::standard().set("ask_winterboard", true);
    makeThemeArchive("7.zip");
    queue().transferThemeWithID("7", "Seven", "");
    queue().transferThemeWithID("8", "Eight", "");
    ASSERT_TRUE(answerDownloadInfo("7", "7.zip"));
    // The first job has left; the second is waiting for its download information when it is
    // cancelled.
    ASSERT_TRUE(waitForJobToLeave(1));
    queue().cancelTransferAtIndex(0);

    std::vector<std::string> reports;
    // The host's events are read again on each poll until the last report is the cancel, since
    // reports arrive over the socket some time after they are sent.
    ASSERT_TRUE(testing_support::PushHostProcess::eventually([&] {
        reports.clear();
        for (auto const& event : host.events()) {
            auto const& data = event["data"];
            // Each status report becomes "theme status/progress", and each cancel becomes "theme
            // cancel".
            if (event["event"] == "fromDevice transferStatus")
                reports.push_back(data.value("theme", "") + " " + data.value("status", "") + "/" + data.value("progress", ""));
            else if (event["event"] == "fromDevice cancelTransfer")
                reports.push_back(data.value("theme", "") + " cancel");
        }
        return !reports.empty() && reports.back() == "8 cancel";
    }));
    // Download progress comes between the first report and the installing ones.
    ASSERT_GE(reports.size(), 7u);
    // Job 7's first report comes before any download progress.
    EXPECT_EQ(reports.front(), "7 1/0.000000");
    std::vector<std::string> const tail(reports.end() - 6, reports.end());
    EXPECT_EQ(tail, (std::vector<std::string> { "7 2/0.000000", "7 2/0.250000", "7 3/0.750000", "7 3/1.000000", "8 1/0.000000", "8 cancel" }));
    // Every report between the first one and the last six belongs to job 7 and carries the same
    // status as its first report, so only download progress falls there.
    for (auto it = reports.begin() + 1; it != reports.end() - 6; ++it)
        EXPECT_EQ(it->rfind("7 1/", 0), 0u) << *it;
}

}
