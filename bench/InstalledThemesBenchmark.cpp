// The full installed-theme scan over 1,000 theme folders, beside the floor for
// the same work: reading the same 1,000 metadata files with libplist alone,
// with as many threads as the app reads them with (two at this count, where
// the machine has the cores).
// Each scan starts with a new data source, which has read none of them yet.
// A scan of the same folders again, with nothing changed since (the scan an
// install makes), is printed beside a listing of the folder and a look at
// each metadata file.
#include "BenchmarkMain.h"
#include "ThemeFolders.h"

#include "Classes/core/DataSource.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"

#include <plist/plist.h>

#include <chrono>
#include <cstdio>
#include <sys/stat.h>
#include <thread>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kThemes = 1000;
constexpr int kRepetitions = 21;
constexpr double kRatioGoal = 1.5;

std::filesystem::path& themesFolder()
{
    static std::filesystem::path folder;
    return folder;
}

std::filesystem::path& handsetRoot()
{
    static std::filesystem::path root;
    return root;
}

void makeHandset()
{
    std::string root = (std::filesystem::temp_directory_path() / "qv-bench-XXXXXX").string();
    if (!::mkdtemp(root.data()))
        std::abort();
    handsetRoot() = root;
    platform::HandsetRoot::set(root);
    themesFolder() = platform::handsetPath(DataSource::kThemesFolder);
    writeThemeFolders(int(kThemes), 1000, "A generated theme for measuring the scan");
}

double installedThemeScan()
{
    DataSource::resetForTesting();
    std::size_t found = 0;
    double const seconds = secondsSince([&] { found = DataSource::sharedDataSource().getInstalledThemes().size(); });
    return found == kThemes ? seconds : -1;
}

double bareLibplistRead()
{
    int read = 0;
    double const seconds = secondsSince([&] { read = readMetadataFiles(themesFolder()); });
    return read == int(kThemes) ? seconds : -1;
}

}

double listingAndLooks()
{
    std::size_t seen = 0;
    double const seconds = secondsSince([&] {
        for (auto const& entry : std::filesystem::directory_iterator(themesFolder())) {
            struct stat facts { };
            seen += ::stat((entry.path() / DataSource::kMetadataFileName).c_str(), &facts) == 0 ? 1 : 0;
        }
    });
    return seen == kThemes ? seconds : -1;
}

double rescan()
{
    std::size_t found = 0;
    double const seconds = secondsSince([&] { found = DataSource::sharedDataSource().getInstalledThemes().size(); });
    return found == kThemes ? seconds : -1;
}

int main()
{
    makeHandset();
    auto const result = compareSideBySide(kRepetitions, installedThemeScan, bareLibplistRead);
    if (result.failed)
        std::fprintf(stderr, "installed_themes_bench: a scan missed themes\n");
    else
        reportRow({ "Installed-theme scan, 1,000 folders", milliseconds(result.oursMedian()),
            milliseconds(result.floorMedian()) + " (libplist, " + readingThreadsText(kThemes) + " as the app)", fixed(result.ratio()),
            "at most " + fixed(kRatioGoal), result.ratio() <= kRatioGoal });
    // Installed a while ago: a scan trusts nothing it read within a second
    // of the file's last change.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    DataSource::sharedDataSource().getInstalledThemes();
    auto const again = compareSideBySide(kRepetitions, rescan, listingAndLooks);
    if (!again.failed)
        std::printf("Installed-theme scan again, nothing changed: %s, a listing and a look at each file: %s, ratio %s\n",
            milliseconds(again.oursMedian()).c_str(), milliseconds(again.floorMedian()).c_str(), fixed(again.ratio()).c_str());
    std::filesystem::remove_all(handsetRoot());
    return result.failed ? 1 : 0;
}
