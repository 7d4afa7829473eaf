// Installing one 5 MB theme through the transfer queue, from the local theme
// service on loopback, beside the floor for the same work: downloading the
// archive with libcurl into a file and running unzip on it.
#include "BenchmarkMain.h"

#include "Classes/core/DataSource.h"
#include "Classes/core/TransferQueue.h"
#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/ProcessLauncher.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ThemeServiceProcess.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr char const* kThemeID = "101";

struct World {
    testing_support::TemporaryFolder handset;
    testing_support::TemporaryFolder bundle;
    testing_support::TemporaryFolder scratch;
    testing_support::ThemeServiceProcess service;
    std::string archiveAddress;
};

World* world = nullptr;

class SignInWaiter : public DataSourceDelegate {
public:
    bool answered { false };
    bool success { false };
    void didGetLoginResponse(bool ok, std::optional<std::string> const&) override
    {
        answered = true;
        success = ok;
    }
};

bool setUp()
{
    world = new World;
    std::string error;
    if (!world->service.start(&error)) {
        std::fprintf(stderr, "the theme service did not start: %s\n", error.c_str());
        return false;
    }
    auto settings = platform::Settings::load(world->service.settingsFile(), &error);
    if (!settings)
        return false;
    settings->handsetRoot = world->handset.path();
    settings->bundlePath = world->bundle.path();
    settings->values["killall_path"] = (std::filesystem::path(QV_SOURCE_DIR) / "tools/restart-recorder/restart-recorder").string();
    platform::Settings::install(*settings);
    platform::DeviceLog::shared().setEchoToStandardError(false);
    std::filesystem::create_symlink("/usr/bin/unzip", world->bundle / "unzip");
    platform::files::createFolder(platform::handsetPath(DataSource::kThemesFolder));
    platform::UserDefaults::standard().set("ask_winterboard", true);

    httplib::Client control(world->service.host(), world->service.port());
    auto made = control.Post("/test/archive", R"({"theme":"101","mode":"large","megabytes":5})", "application/json");
    if (!made || made->status != 200)
        return false;
    world->archiveAddress = world->service.address() + "/archives/101.zip";

    auto waiter = std::make_shared<SignInWaiter>();
    DataSource::sharedDataSource().setDelegate(waiter);
    DataSource::sharedDataSource().loginWithUsername("demo", "themes");
    platform::RunLoop::main().runUntil([&] { return waiter->answered; }, 20);
    return waiter->success;
}

void InstallThroughQueue(benchmark::State& state)
{
    auto& queue = TransferQueue::shared();
    for (auto _ : state) {
        queue.transferThemeWithID(kThemeID, "Large Theme", "");
        platform::RunLoop::main().runUntil([&] { return queue.transferList().empty(); }, 30);
        queue.applyWinterBoardTheme("Large Theme");
        state.PauseTiming();
        if (DataSource::sharedDataSource().recognizedInstalledThemes().count(kThemeID) == 0)
            state.SkipWithError("the theme was not installed");
        platform::files::removeRecursively(platform::handsetPath(DataSource::kThemesFolder) / "Large Theme");
        DataSource::sharedDataSource().recognizedInstalledThemes().clear();
        state.ResumeTiming();
    }
}

std::size_t writeToFile(char* data, std::size_t size, std::size_t count, void* file)
{
    return std::fwrite(data, size, count, static_cast<std::FILE*>(file));
}

void DownloadAndUnzip(benchmark::State& state)
{
    auto const archive = world->scratch / "floor.zip";
    auto const folder = world->scratch / "floor";
    platform::SpawnLauncher launcher;
    for (auto _ : state) {
        std::FILE* file = std::fopen(archive.c_str(), "wb");
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, world->archiveAddress.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeToFile);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
        CURLcode result = curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        std::fclose(file);
        int const status = launcher.run("/usr/bin/unzip", { "-qq", "-o", archive.string(), "-d", folder.string() });
        if (result != CURLE_OK || status != 0)
            state.SkipWithError("the floor's download or unzip failed");
        state.PauseTiming();
        platform::files::removeRecursively(folder);
        state.ResumeTiming();
    }
}

}

BENCHMARK(InstallThroughQueue)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(DownloadAndUnzip)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    if (!setUp())
        return 1;
    int const status = runAgainstFloor(argc, argv, "InstallThroughQueue/iterations:10", "DownloadAndUnzip/iterations:10", 1.2);
    TransferQueue::resetForTesting();
    platform::HttpClient::resetSharedForTesting();
    DataSource::resetForTesting();
    delete world;
    return status;
}
