/*
 * Drives the installed-themes side of DataSource against real folders under the handset's themes
 * folder. Each theme is a folder holding a property list whose GeneratorMeta dictionary carries
 * the values under test. Each test then compares what getInstalledThemes lists, what
 * recognizedInstalledThemes maps, what the registry's records and installedThemeRecords hold, and
 * what removal leaves on disk. Background checks report only through callbacks run by the main run
 * loop, so those tests spin RunLoop::main().runUntil with a 30-second bound. Deletions run on
 * ThemeFolders::deletions(), which tests drain with finish() before listing the folder.
 */
#include "CoreFixture.h"

#include "Classes/core/RecordReading.h"
#include "Classes/core/ThemeFolders.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WorkQueue.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>
#include <sys/stat.h>

using namespace core_testing;
using platform::PlistDictionary;
using platform::PlistValue;

namespace {

// Adds helpers that lay out theme folders under the handset's themes folder for the DataSource the
// fixture provides.
class InstalledThemes : public DataSourceFixture {
protected:
    std::filesystem::path themes() const { return platform::handsetPath(DataSource::kThemesFolder); }

    // A theme folder holding a metadata file with these GeneratorMeta values.
    void makeTheme(std::string const& folder, PlistDictionary meta, platform::PlistFormat format = platform::PlistFormat::Xml)
    {
        platform::files::createFolder(themes() / folder);
        PlistDictionary root;
        root.set("GeneratorMeta", PlistValue(std::move(meta)));
        // ASSERT_TRUE in a void helper returns only from the helper, so a failed write is reported
        // but the calling test carries on with a folder holding no metadata.
        ASSERT_TRUE(platform::writePropertyList(themes() / folder / DataSource::kMetadataFileName, PlistValue(root), format));
    }

    // Holds only the two keys a scanned theme needs to be listed; tests set further keys on the
    // returned copy before passing it to makeTheme.
    static PlistDictionary meta(std::string const& id, std::string const& name)
    {
        PlistDictionary values;
        values.set("ID", id);
        values.set("Name", name);
        return values;
    }
};

TEST_F(InstalledThemes, TheScanListsOurThemeFoldersAndMapsTheirIdsToNamesWithoutTheExtension)
{
    // Every optional key is set and the file is written in binary form, so the first expected dump
    // shows where each key lands, with Creator as a dictionary split into id and username.
    auto full = meta("101", "Aurora");
    full.set("Description", "Northern lights");
    full.set("Category", "Nature");
    PlistDictionary creator;
    creator.set("id", "7");
    creator.set("username", "kim");
    full.set("Creator", PlistValue(creator));
    full.set("Created", "1330837567");
    full.set("Thumb", "http://t/101.png");
    makeTheme("Aurora.theme", full, platform::PlistFormat::Binary);

    // A Creator given as plain text is expected to become creator.username alone; the folder has
    // no .theme extension and is still listed.
    auto textCreator = meta("102", "Dunes");
    textCreator.set("Creator", "sam");
    makeTheme("Dunes", textCreator);

    // A numeric Creator is expected to be dropped, while a numeric Created comes out as the string
    // 1330837500 in the dump.
    auto numberCreator = meta("103", "Reef");
    numberCreator.set("Creator", 12);
    numberCreator.set("Created", 1330837500);
    // The expected map strips the whole run of trailing .theme, so this folder maps to Reef, while
    // the listed folder keeps its full name.
    makeTheme("Reef.theme.theme", numberCreator);

    // An ID without a Name keeps a theme out of both the listing and the map, though registering a
    // single folder needs only an id, as a later test shows.
    makeTheme("NoName", [] { PlistDictionary d; d.set("ID", "104"); return d; }());
    // None of these appears in the expected listing: a folder without metadata, a truncated plist,
    // a folder standing where a file is expected, and a plain file named like a theme.
    platform::files::createFolder(themes() / "Plain WinterBoard.theme"); // installed by other means
    platform::files::createFolder(themes() / "Broken");
    platform::files::writeAtomically(themes() / "Broken/Quorvalent.plist", "<plist><dict><key>Gen");
    platform::files::createFolder(themes() / "FolderAsMetadata/Quorvalent.plist");
    platform::files::writeAtomically(themes() / "stray-file.theme", "x");
    // Opening a pipe to read it would wait for a writer that never comes.
    platform::files::createFolder(themes() / "Piped.theme");
    // The scan must pass over the pipe without blocking; asserting here stops the test if no pipe
    // could be made, rather than letting it pass without one.
    ASSERT_EQ(::mkfifo((themes() / "Piped.theme" / DataSource::kMetadataFileName).c_str(), 0644), 0);

    auto screen = std::make_shared<RecordingScreen>();
    source().setThemeRecognizeDelegate(screen);
    // A stale entry put in by hand must be gone afterwards, since the map is compared with exactly
    // the three scanned ids.
    source().recognizedInstalledThemes()["stale"] = "Gone";
    auto const shown = source().getInstalledThemes();
    // scan() returns the registry's records, which are then compared with the listing built from
    // the same folders.
    auto records = source().installedThemes().scan();

    // My Themes shows the records as the service's list answers are read.
    std::vector<std::string> names;
    for (auto const& theme : shown)
        names.push_back(theme.id + " " + theme.name + " " + theme.folder + " " + theme.creator.username);
    // Theme 103 has no creator, so its line ends in a space where the empty username goes.
    EXPECT_EQ(names, (std::vector<std::string> { "101 Aurora Aurora.theme kim", "102 Dunes Dunes sam", "103 Reef Reef.theme.theme " }));
    std::vector<std::string> dumped;
    for (auto const& record : records)
        dumped.push_back(record.dump());
    // Keys that were never set are left out of a dump rather than written empty.
    EXPECT_EQ(dumped, (std::vector<std::string> {
                          R"({"id":"101","name":"Aurora","folder":"Aurora.theme","description":"Northern lights","category":"Nature","creator":{"id":"7","username":"kim"},"created":"1330837567","thumb":"http://t/101.png"})",
                          R"({"id":"102","name":"Dunes","folder":"Dunes","creator":{"username":"sam"}})",
                          R"({"id":"103","name":"Reef","folder":"Reef.theme.theme","created":"1330837500"})",
                      }));
    // The listed theme is made from the file without the record: it must
    // read as the record would.
    ASSERT_EQ(shown.size(), records.size());
    for (std::size_t index = 0; index < shown.size(); ++index) {
        auto const& listed = shown[index];
        auto const fromRecord = records::from<Theme>(records[index]);
        auto const fields = [](Theme const& theme) {
            // created is a number on Theme, so it is turned to text to sit in one vector with the
            // string fields.
            return std::vector<std::string> { theme.id, theme.name, theme.folder, theme.description, theme.thumb, std::to_string(theme.created),
                theme.creator.id, theme.creator.username, theme.creator.icon };
        };
        EXPECT_EQ(fields(listed), fields(fromRecord)) << records[index].dump();
    }
    EXPECT_EQ(source().recognizedInstalledThemes(), (std::map<std::string, std::string> { { "101", "Aurora" }, { "102", "Dunes" }, { "103", "Reef" } }));
    // One scan is expected to tell the delegate once, whatever number of themes it found.
    EXPECT_EQ(screen->heard, std::vector<std::string> { "didRecognizeNewThemes" });
}

// With thousands of folders the first reading takes a while: who asks for a
// check while it runs sees what it read as soon as it is taken in, and hears
// again once the check made for them has looked at the folder afresh.
TEST_F(InstalledThemes, WhoAsksWhileTheFirstReadingRunsSeesItBeforeTheirOwnCheck)
{
    makeTheme("Aurora.theme", meta("101", "Aurora"));
    makeTheme("Borealis.theme", meta("102", "Borealis"));
    // The first reading starts before the check, so the check is asked while it runs; the callback
    // is expected twice, first for the reading and then for the check.
    source().scanInstalledThemesInBackground();
    struct Heard {
        bool changed;
        bool stillChecking;
        std::size_t listed;
    };
    std::vector<Heard> heard;
    // Each call records whether the source still counts as checking and how many records it lists
    // at that moment.
    source().checkInstalledThemesInBackground([&](bool changed) {
        heard.push_back({ changed, source().isCheckingInstalledThemes(), source().installedThemeRecords()->size() });
    });
    // Callbacks arrive only while the main run loop turns, so the test spins it until both have
    // come or 30 seconds pass.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return heard.size() == 2; }, 30));
    EXPECT_TRUE(heard[0].changed);
    EXPECT_TRUE(heard[0].stillChecking) << "the first reading was held back for the check asked during it";
    EXPECT_EQ(heard[0].listed, 2u);
    EXPECT_FALSE(heard[1].changed) << "nothing changed between the two";
    EXPECT_FALSE(heard[1].stillChecking);
    EXPECT_EQ(heard[1].listed, 2u);
}

// Every opening of My Themes shows the registry's list: one list, made again
// only after the installed themes changed, and never changed under a screen
// that holds it.
TEST_F(InstalledThemes, TheListedThemesAreMadeAgainOnlyAfterAChange)
{
    makeTheme("Aurora.theme", meta("101", "Aurora"));
    source().getInstalledThemes();
    // Runs one background check and spins the main loop until its callback reports whether
    // anything changed; on timeout it answers false.
    auto const check = [this] {
        std::optional<bool> heard;
        source().checkInstalledThemesInBackground([&](bool changed) { heard = changed; });
        EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return heard.has_value(); }, 30));
        return heard.value_or(false);
    };
    // installedThemeRecords hands out a shared pointer, so EXPECT_EQ compares identity: the same
    // list object comes back until something changes.
    auto const first = source().installedThemeRecords();
    ASSERT_EQ(first->size(), 1u);
    EXPECT_EQ(source().installedThemeRecords(), first);
    EXPECT_FALSE(check());
    EXPECT_EQ(source().installedThemeRecords(), first) << "a check that found nothing new keeps the list";

    makeTheme("Borealis.theme", meta("102", "Borealis"));
    EXPECT_TRUE(check());
    auto const found = source().installedThemeRecords();
    ASSERT_EQ(found->size(), 2u);
    // The pointer taken before the change still sees one record, so a new list was made rather
    // than the old one grown.
    EXPECT_EQ(first->size(), 1u) << "a screen's list stays as it was given";

    // Removal is expected to make a new list at once, without a scan, and to leave the list held
    // in found at two.
    EXPECT_TRUE(source().removeInstalledTheme("101"));
    auto const removed = source().installedThemeRecords();
    ASSERT_EQ(removed->size(), 1u);
    EXPECT_EQ(removed->front().id, "102");
    EXPECT_EQ(found->size(), 2u);

    makeTheme("Cirrus.theme", meta("103", "Cirrus"));
    // Registering one folder is expected to change the id map but not the records list, which
    // stays at two.
    source().recognizeThemeAtPath(std::string(DataSource::kThemesFolder) + "/Cirrus.theme");
    EXPECT_EQ(source().installedThemeRecords()->size(), 2u);
    EXPECT_EQ(removed->size(), 1u);
}

// A metadata file copied in by hand may carry anything besides our values;
// the registry holds a record for as long as the theme is installed, so it
// keeps only what it reads.
TEST_F(InstalledThemes, ARecordKeepsOnlyOurValuesFromItsFile)
{
    platform::files::createFolder(themes() / "Handmade.theme");
    // 64 KiB of junk under an unknown key, placed between ID and Name, must not be kept by the
    // record.
    std::string const junk(64 * 1024, 'x');
    platform::files::writeAtomically(themes() / "Handmade.theme" / DataSource::kMetadataFileName,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>GeneratorMeta</key><dict>"
        "<key>ID</key><string>301</string><key>Junk</key><string>"
            + junk + "</string><key>Name</key><string>Handmade</string></dict></dict></plist>\n");
    // readThemesFolder is static and reads the disk directly, giving each folder's entry name and,
    // when the file could be read, its record.
    auto const scanned = InstalledThemeRegistry::readThemesFolder();
    ASSERT_EQ(scanned.size(), 1u);
    ASSERT_TRUE(scanned[0].record);
    auto const& record = *scanned[0].record;
    EXPECT_EQ(record.theme.id, "301");
    EXPECT_EQ(record.theme.name, "Handmade");
    ASSERT_TRUE(record.meta.dictionary());
    std::vector<std::string> keys;
    for (auto const& [key, value] : record.meta.dictionary()->entries())
        keys.push_back(key);
    // Only ID and Name survive, in the file's order, and the JSON form adds the folder name.
    EXPECT_EQ(keys, (std::vector<std::string> { "ID", "Name" }));
    EXPECT_EQ(record.json().dump(), R"({"id":"301","name":"Handmade","folder":"Handmade.theme"})");
}

TEST_F(InstalledThemes, AMissingThemesFolderEmptiesTheMapAndStillTellsTheDelegate)
{
    // No theme folder is made, so the themes folder is absent; the entry put in by hand must still
    // be cleared and the delegate told once.
    auto screen = std::make_shared<RecordingScreen>();
    source().setThemeRecognizeDelegate(screen);
    source().recognizedInstalledThemes()["1"] = "Old";
    EXPECT_TRUE(source().getInstalledThemes().empty());
    EXPECT_TRUE(source().recognizedInstalledThemes().empty());
    EXPECT_EQ(screen->heard, std::vector<std::string> { "didRecognizeNewThemes" });
}

TEST_F(InstalledThemes, DuplicateIdsAreBothListedAndTheLastFolderIsMapped)
{
    makeTheme("A Copy", meta("7", "Twin"));
    makeTheme("B Copy", meta("7", "Twin"));
    EXPECT_EQ(source().getInstalledThemes().size(), 2u);
    // Both folders carry id 7; the map keeps B Copy, the later one in the listing's order.
    EXPECT_EQ(source().recognizedInstalledThemes().at("7"), "B Copy");
}

// A service's list answer is read to its first thousand entries; the
// handset's installed themes are all listed however many there are.
TEST_F(InstalledThemes, EveryInstalledThemeIsListedPastTheBoundOfAListAnswer)
{
    // 1001 themes is one past the thousand entries a list answer is read to.
    for (int index = 0; index < 1001; ++index)
        makeTheme("Theme " + std::to_string(index), meta(std::to_string(index), "Theme " + std::to_string(index)));
    EXPECT_EQ(source().getInstalledThemes().size(), 1001u);
    EXPECT_EQ(source().installedThemeRecords()->size(), 1001u);
}

// Thousands of folders are read by several threads, each a run of the
// listing: every folder is read once, and the reading comes in the
// listing's order whatever the runs were.
TEST_F(InstalledThemes, AReadingOfThousandsReadsEachFolderOnceInTheFoldersOrder)
{
    // Folder names are zero-padded to four digits, so their sorted order is their index order.
    constexpr int kThemes = 2100;
    auto const folderOf = [](int index) {
        char name[32];
        std::snprintf(name, sizeof name, "Theme %04d.theme", index);
        return std::string(name);
    };
    std::vector<std::string> expected;
    for (int index = 0; index < kThemes; ++index) {
        auto const name = folderOf(index);
        // Indices 350, 1050 and 1750 get a folder without metadata plus one with the staging
        // prefix, so 2097 of the 2100 are expected.
        if (index % 700 == 350) {
            // A folder that is not ours, and one being put in place.
            platform::files::createFolder(themes() / name);
            platform::files::createFolder(themes() / (std::string(ThemeFolders::kStagingPrefix) + name));
            continue;
        }
        makeTheme(name, meta(std::to_string(index), name));
        expected.push_back(name);
    }
    // The expected listing is sorted by name, because the reading must come back in the listing's
    // order whatever thread read each folder.
    std::sort(expected.begin(), expected.end());

    auto const scanned = InstalledThemeRegistry::readThemesFolder();
    std::vector<std::string> entries;
    for (auto const& folder : scanned) {
        entries.push_back(folder.entry);
        ASSERT_TRUE(folder.record) << folder.entry;
        // Each record's id leads back to its own folder name, so no record was paired with a
        // folder another thread read.
        EXPECT_EQ(folderOf(std::stoi(folder.record->theme.id)), folder.entry) << "each record read from its own folder";
    }
    EXPECT_EQ(entries, expected);

    auto const readsBefore = source().installedThemes().metadataReads();
    EXPECT_EQ(source().getInstalledThemes().size(), expected.size());
    // The counter's rise over one getInstalledThemes equals the number of themes, so no metadata
    // file was read twice.
    EXPECT_EQ(source().installedThemes().metadataReads() - readsBefore, expected.size()) << "each file read once";
}

TEST_F(InstalledThemes, RegisteringOneFolderKeepsItsNameOnDiskAndNeedsOnlyAnId)
{
    makeTheme("Aurora.theme", [] { PlistDictionary d; d.set("ID", "101"); return d; }());
    auto screen = std::make_shared<RecordingScreen>();
    source().setThemeRecognizeDelegate(screen);

    source().recognizeThemeAtPath(std::string(DataSource::kThemesFolder) + "/Aurora.theme");
    // A path with no folder adds nothing to the map, yet it is still expected to tell the
    // delegate, giving two calls in all.
    source().recognizeThemeAtPath(std::string(DataSource::kThemesFolder) + "/Missing");

    EXPECT_EQ(source().recognizedInstalledThemes(), (std::map<std::string, std::string> { { "101", "Aurora.theme" } }));
    EXPECT_EQ(screen->heard, (std::vector<std::string> { "didRecognizeNewThemes", "didRecognizeNewThemes" }));
}

TEST_F(InstalledThemes, RemovingAThemeDeletesOnlyItsOwnFolderInsideTheThemesFolder)
{
    struct Case {
        char const* name;
        std::string mappedName;
        bool removed;
        std::vector<std::string> left;
    };
    // Each case maps id 101 straight to a name and expects either only Aurora.theme gone or every
    // folder left. A name without the extension finds Aurora.theme, not the plain Aurora folder.
    // An empty name, dot names, paths and a folder holding another id are refused. The listing is
    // sorted, so .theme comes first.
    Case const cases[] = {
        { "a name registered with its extension", "Aurora.theme", true, { ".theme", "Aurora", "Other" } },
        { "a name without the extension, beside an unrelated folder of that name", "Aurora", true, { ".theme", "Aurora", "Other" } },
        { "an empty name, as a folder named .theme maps", "", false, { ".theme", "Aurora", "Aurora.theme", "Other" } },
        { "the themes folder itself", ".", false, { ".theme", "Aurora", "Aurora.theme", "Other" } },
        { "the folder above", "..", false, { ".theme", "Aurora", "Aurora.theme", "Other" } },
        { "a path", "../Themes/Aurora.theme", false, { ".theme", "Aurora", "Aurora.theme", "Other" } },
        { "a folder of another theme", "Other", false, { ".theme", "Aurora", "Aurora.theme", "Other" } },
        { "a name with no folder", "Missing", false, { ".theme", "Aurora", "Aurora.theme", "Other" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty themes folder, so one case's deletion cannot affect the
        // next.
        std::filesystem::remove_all(themes());
        makeTheme(".theme", meta("1", "Dot"));
        makeTheme("Aurora", meta("2", "An unrelated Aurora"));
        makeTheme("Aurora.theme", meta("101", "Aurora"));
        makeTheme("Other", meta("3", "Other"));
        // The map is set by hand, bypassing a scan, so removal has only the mapped name to go on.
        source().recognizedInstalledThemes().clear();
        source().recognizedInstalledThemes()["101"] = c.mappedName;

        EXPECT_EQ(source().removeInstalledTheme("101"), c.removed);
        // A refused removal is expected to keep the map entry; a done one drops it.
        EXPECT_EQ(source().recognizedInstalledThemes().count("101"), c.removed ? 0u : 1u);
        // Deletion may run on its own queue, and finish lets it end before the folder is listed.
        ThemeFolders::deletions().finish();
        EXPECT_EQ(*platform::files::listFolder(themes()), c.left);
    }
}

// A theme may hold hundreds of thousands of folders. Its row goes as soon
// as it is renamed out of the themes folder; the deleting happens on a
// thread of its own while the main loop turns.
TEST_F(InstalledThemes, ABigThemeIsDeletedWhileTheMainLoopTurns)
{
    makeTheme("Big", meta("101", "Big"));
    // Fifty nine-level chains of folders give the deletion work that is not done at once.
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(platform::files::createFolder(themes() / "Big" / ("d" + std::to_string(i)) / "a/b/c/d/e/f/g/h"));
    source().getInstalledThemes();

    // The deleting thread is held until the main loop, turning, lets it go.
    std::mutex lock;
    std::condition_variable changed;
    bool released = false;
    bool releasedInTime = false;
    // This job is queued before the theme's deletion and blocks the deletion thread until
    // released, so the checks below see the theme renamed but not yet gone.
    ThemeFolders::deletions().post([&] {
        std::unique_lock held(lock);
        releasedInTime = changed.wait_for(held, std::chrono::seconds(30), [&] { return released; });
    });
    ASSERT_TRUE(source().removeInstalledTheme("101"));
    EXPECT_FALSE(source().recognizedInstalledThemes().contains("101"));
    EXPECT_TRUE(source().installedThemeRecords()->empty()) << "the row goes at once";
    auto const left = *platform::files::listFolder(themes());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0].starts_with(ThemeFolders::kTrashPrefix)) << "the theme is being deleted under a name of ours: " << left[0];
    EXPECT_TRUE(ThemeFolders::isWorkingEntry(left[0]));
    EXPECT_TRUE(source().getInstalledThemes().empty()) << "never listed half deleted";

    // The release is posted to the main loop, so it runs only once runUntil turns it; this shows
    // the deleting goes on while the loop turns.
    platform::RunLoop::main().post([&] {
        std::lock_guard held(lock);
        released = true;
        changed.notify_all();
    });
    EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return platform::files::listFolder(themes())->empty(); }, 30));
    // finish waits for the queue, so releasedInTime is read only after the blocking job has ended.
    ThemeFolders::deletions().finish();
    EXPECT_TRUE(releasedInTime);
}

TEST_F(InstalledThemes, RemovalNeverFollowsALinkOutOfTheThemesFolder)
{
    auto const outside = handset.root() / "elsewhere/Aurora.theme";
    platform::files::createFolder(outside);
    PlistDictionary root;
    root.set("GeneratorMeta", PlistValue(meta("101", "Aurora")));
    platform::writePropertyList(outside / DataSource::kMetadataFileName, PlistValue(root), platform::PlistFormat::Xml);
    platform::files::createFolder(themes());
    // Aurora.theme in the themes folder is a link to a folder outside it that holds a valid
    // metadata file for id 101.
    std::filesystem::create_directory_symlink(outside, themes() / "Aurora.theme");
    // Mapped without the extension, the name resolves to the link; removal must refuse it and
    // leave the target folder in place.
    source().recognizedInstalledThemes()["101"] = "Aurora";

    EXPECT_FALSE(source().removeInstalledTheme("101"));
    EXPECT_TRUE(platform::files::isFolder(outside));
    // An id with no map entry is refused as well.
    EXPECT_FALSE(source().removeInstalledTheme("unknown"));
}

}

// The scan keeps what it read from each folder and reads a folder again only
// when its metadata file may have changed: every way a file can change under
// the same folder name must be seen by the very next scan.
TEST_F(InstalledThemes, EveryChangeToAThemeFolderShowsInTheNextScan)
{
    // Path of the metadata file inside the named folder of the themes folder.
    auto const file = [this](std::string const& folder) { return themes() / folder / DataSource::kMetadataFileName; };
    // A time an hour back, given to the file so its modification time can be made to repeat.
    auto const longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    struct Case {
        char const* change;
        std::function<void()> make;
        std::vector<std::string> names;
    };
    std::vector<Case> const cases {
        { "rewritten in place at once, the same size",
            [&] {
                PlistDictionary root;
                root.set("GeneratorMeta", PlistValue(meta("101", "Boreal")));
                auto bytes = platform::serializePropertyList(PlistValue(root), platform::PlistFormat::Xml);
                std::ofstream(file("Aurora"), std::ios::binary | std::ios::trunc) << bytes.value_or("");
            },
            { "Boreal" } },
        { "rewritten long after and given its old time back",
            [&] {
                // The file gets the old time and is scanned so the scan holds that time; it is
                // then rewritten at the same size and given that time back, leaving neither size
                // nor time changed.
                std::filesystem::last_write_time(file("Aurora"), longAgo);
                source().getInstalledThemes();
                PlistDictionary root;
                root.set("GeneratorMeta", PlistValue(meta("101", "Boreal")));
                auto bytes = platform::serializePropertyList(PlistValue(root), platform::PlistFormat::Xml);
                std::ofstream(file("Aurora"), std::ios::binary | std::ios::trunc) << bytes.value_or("");
                std::filesystem::last_write_time(file("Aurora"), longAgo);
            },
            { "Boreal" } },
        { "replaced by a reinstalled copy moved into its place",
            [&] {
                // The replacement is built beside the original and renamed over it, so the folder
                // name stays the same.
                makeTheme("Aurora.new", meta("101", "Boreal"));
                std::filesystem::remove_all(themes() / "Aurora");
                std::filesystem::rename(themes() / "Aurora.new", themes() / "Aurora");
            },
            { "Boreal" } },
        { "removed", [&] { std::filesystem::remove_all(themes() / "Aurora"); }, {} },
        { "its file removed", [&] { std::filesystem::remove(file("Aurora")); }, {} },
    };
    // Each case starts from one freshly scanned Aurora before making its change.
    for (auto const& test : cases) {
        std::filesystem::remove_all(themes());
        makeTheme("Aurora", meta("101", "Aurora"));
        ASSERT_EQ(source().getInstalledThemes().size(), 1u) << test.change;
        test.make();
        std::vector<std::string> names;
        for (auto const& record : source().getInstalledThemes())
            names.push_back(record.name);
        EXPECT_EQ(names, test.names) << test.change;
        // The map holds id 101 exactly when a theme is listed, so its count is one or zero.
        EXPECT_EQ(source().recognizedInstalledThemes().count("101"), test.names.size()) << test.change;
    }
}
