/*
 * Writes generated theme folders and reads their metadata back. writeThemeFolders puts an XML
 * property list under a GeneratorMeta key in each folder. readMetadataFiles lists the themes
 * folder and splits the listing into contiguous runs, one run per thread chosen by
 * readingThreadsFor. It counts the files libplist parses.
 */
#include "ThemeFolders.h"
#include "BenchmarkMain.h"

#include "Classes/core/DataSource.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"

#include <plist/plist.h>

#include <algorithm>
#include <future>
#include <thread>
#include <vector>

void writeThemeFolders(int count, int firstID, std::string const& description)
{
    auto const themesFolder = platform::handsetPath(DataSource::kThemesFolder);
    platform::files::createFolder(themesFolder);
    for (int index = 0; index < count; ++index) {
        auto const folder = themesFolder / ("Theme " + std::to_string(index) + ".theme");
        platform::files::createFolder(folder);
        platform::PlistDictionary meta;
        meta.set("ID", std::to_string(firstID + index));
        meta.set("Name", "Theme " + std::to_string(index));
        meta.set("Description", description);
        meta.set("Category", "Nature");
        meta.set("Creator", "kim");
        meta.set("Created", "1330837567");
        meta.set("Thumb", "http://127.0.0.1/thumbs/" + std::to_string(index) + ".png");
        platform::PlistDictionary root;
        root.set("GeneratorMeta", platform::PlistValue(meta));
        platform::writePropertyList(folder / DataSource::kMetadataFileName, platform::PlistValue(root), platform::PlistFormat::Xml);
    }
}

unsigned readingThreadsFor(std::size_t folders)
{
    // hardware_concurrency may answer 0, so at least one core is assumed.
    unsigned const cores = std::max(1u, std::thread::hardware_concurrency());
    // For example, 1200 folders on 8 cores gives 1200 / 500 = 2 threads. 100 folders gives 0,
    // which is raised to 1, and 5000 folders is capped at 4.
    return unsigned(std::clamp<std::size_t>(folders / 500, 1, std::min(cores, 4u)));
}

std::string readingThreadsText(std::size_t folders)
{
    unsigned const threads = readingThreadsFor(folders);
    return std::to_string(threads) + (threads == 1 ? " thread" : " threads");
}

int readMetadataFiles(std::filesystem::path const& themesFolder)
{
    std::vector<std::filesystem::path> folders;
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator(themesFolder, error))
        folders.push_back(entry.path());
    std::size_t const threads = readingThreadsFor(folders.size());
    // Rounded-up division so every folder falls in some run: 1001 folders on 2 threads gives runs
    // of 501, and the last run holds 500.
    std::size_t const runLength = (folders.size() + threads - 1) / threads;
    auto const readRun = [&](std::size_t run) {
        int read = 0;
        // Clamped so that a run starting past the listing's end reads nothing.
        std::size_t const begin = std::min(folders.size(), run * runLength);
        for (std::size_t index = begin; index < std::min(folders.size(), begin + runLength); ++index) {
            std::string const bytes = readWithStdio((folders[index] / DataSource::kMetadataFileName).c_str());
            plist_t node = nullptr;
            // An empty or unreadable file is not parsed, so node stays null and the file is not
            // counted.
            if (!bytes.empty())
                plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &node);
            if (node) {
                ++read;
                plist_free(node);
            }
        }
        return read;
    };
    std::vector<std::future<int>> later;
    // Runs 1 and up go to new threads while run 0 is read on the calling thread.
    for (std::size_t run = 1; run < threads; ++run)
        later.push_back(std::async(std::launch::async, readRun, run));
    int read = readRun(0);
    // Each get waits for its run, and the lambda refers to folders, so all runs finish before
    // returning.
    for (auto& run : later)
        read += run.get();
    return read;
}
