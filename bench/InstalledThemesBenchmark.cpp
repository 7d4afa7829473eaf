// The full installed-theme scan over 1,000 theme folders, beside the floor for
// the same work: reading the same 1,000 metadata files with libplist alone.
#include "BenchmarkMain.h"

#include "Classes/core/DataSource.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"

#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kThemes = 1000;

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
    for (int i = 0; i < kThemes; ++i) {
        auto const folder = themesFolder() / ("Theme " + std::to_string(i) + ".theme");
        platform::files::createFolder(folder);
        platform::PlistDictionary meta;
        meta.set("ID", std::to_string(1000 + i));
        meta.set("Name", "Theme " + std::to_string(i));
        meta.set("Description", "A generated theme for measuring the scan");
        meta.set("Category", "Nature");
        meta.set("Creator", "kim");
        meta.set("Created", "1330837567");
        meta.set("Thumb", "http://127.0.0.1/thumbs/" + std::to_string(i) + ".png");
        platform::PlistDictionary root;
        root.set("GeneratorMeta", platform::PlistValue(meta));
        platform::writePropertyList(folder / DataSource::kMetadataFileName, platform::PlistValue(root), platform::PlistFormat::Xml);
    }
}

void InstalledThemeScan(benchmark::State& state)
{
    auto& source = DataSource::sharedDataSource();
    for (auto _ : state) {
        auto themes = source.getInstalledThemes();
        if (themes.size() != kThemes)
            state.SkipWithError("the scan missed themes");
        benchmark::DoNotOptimize(themes);
    }
}

void BareLibplistRead(benchmark::State& state)
{
    for (auto _ : state) {
        int read = 0;
        for (auto const& entry : std::filesystem::directory_iterator(themesFolder())) {
            auto const file = entry.path() / DataSource::kMetadataFileName;
            std::FILE* stream = std::fopen(file.c_str(), "rb");
            if (!stream)
                continue;
            std::string bytes;
            char buffer[8192];
            for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, stream)) > 0;)
                bytes.append(buffer, count);
            std::fclose(stream);
            plist_t node = nullptr;
            plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &node);
            if (node) {
                ++read;
                plist_free(node);
            }
        }
        if (read != kThemes)
            state.SkipWithError("the bare loop missed files");
    }
}

}

BENCHMARK(InstalledThemeScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BareLibplistRead)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    makeHandset();
    int const status = runAgainstFloor(argc, argv, "InstalledThemeScan", "BareLibplistRead", 1.5);
    std::filesystem::remove_all(handsetRoot());
    return status;
}
