// Installing one 4 MB theme through the transfer queue and applying it, from
// the local theme service on loopback, beside the floor for the same work:
// asking the service for the archive's address with a signed post as the
// app does, downloading the archive with libcurl into a new file, running
// unzip on it, marking the theme as ours with its metadata file written
// with libplist and synced, as the app marks every theme it installs, and
// rewriting WinterBoard's preferences with libplist as applying does.
// The home-screen restart is left out of both sides: it is a process the
// handset runs, not our work. Measured twice: with no other theme installed
// and with 1,000 installed, so that a cost growing with what the handset
// holds shows.
#include "BenchmarkMain.h"
#include "DemoSignIn.h"
#include "SignedPost.h"
#include "ThemeFolders.h"

#include "Classes/core/DataSource.h"
#include "Classes/core/TransferQueue.h"
#include "Classes/shell/AlertPrompts.h"
#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/ProcessLauncher.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ThemeServiceProcess.h"

#include <curl/curl.h>
#include <httplib.h>
#include <plist/plist.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char const* kThemeID = "101";
// Pairs enough that two runs on a loaded machine agree within 5%.
constexpr int kRepetitions = 61;
constexpr int kMegabytes = 4;
constexpr int kOtherThemes = 1000;
constexpr double kRatioGoal = 1.15;

struct World {
    testing_support::TemporaryFolder handset;
    testing_support::TemporaryFolder bundle;
    testing_support::TemporaryFolder scratch;
    testing_support::ThemeServiceProcess service;
    Service api;
    std::filesystem::path killall;
};

World* world = nullptr;

// Runs every program for real but the home screen's restart.
class LauncherWithoutRestart : public platform::ProcessLauncher {
public:
    int run(std::string const& program, std::vector<std::string> const& arguments) override
    {
        if (program == world->killall.string())
            return 0;
        return m_spawn.run(program, arguments);
    }
    // Unpacking runs watched, as in the app.
    int runWithin(std::string const& program, std::vector<std::string> const& arguments, platform::ProcessLimits const& limits) override
    {
        return m_spawn.runWithin(program, arguments, limits);
    }
    bool start(std::string const& program, std::vector<std::string> const& arguments) override { return m_spawn.start(program, arguments); }

private:
    platform::SpawnLauncher m_spawn;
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
    world->killall = std::filesystem::path(QV_SOURCE_DIR) / "tools/restart-recorder/restart-recorder";
    settings->values["killall_path"] = world->killall.string();
    platform::Settings::install(*settings);
    platform::ProcessLauncher::replaceForTesting(std::make_shared<LauncherWithoutRestart>());
    platform::DeviceLog::shared().setEchoToStandardError(std::getenv("QV_BENCH_LOG") != nullptr);
    std::filesystem::create_symlink("/usr/bin/unzip", world->bundle / "unzip");
    platform::files::createFolder(platform::handsetPath(DataSource::kThemesFolder));
    platform::UserDefaults::standard().set("ask_winterboard", true);

    httplib::Client control(world->service.host(), world->service.port());
    auto made = control.Post("/test/archive", R"({"theme":"101","mode":"large","megabytes":)" + std::to_string(kMegabytes) + "}", "application/json");
    if (!made || made->status != 200)
        return false;
    world->api = Service { settings->apiBaseURL, settings->clientKey, settings->signingSecret };

    return signInAsDemo();
}

double installThroughQueue()
{
    auto& queue = TransferQueue::shared();
    double const seconds = secondsSince([&] {
        queue.transferThemeWithID(kThemeID, "Large Theme", "");
        platform::RunLoop::main().runUntil([&] { return queue.transferList().empty(); }, 30);
        queue.applyWinterBoardTheme("Large Theme");
    });
    bool const installed = DataSource::sharedDataSource().recognizedInstalledThemes().count(kThemeID) == 1;
    platform::files::removeRecursively(platform::handsetPath(DataSource::kThemesFolder) / "Large Theme");
    DataSource::sharedDataSource().recognizedInstalledThemes().clear();
    return installed ? seconds : -1;
}

std::size_t writeToFile(char* data, std::size_t size, std::size_t count, void* file)
{
    return std::fwrite(data, size, count, static_cast<std::FILE*>(file));
}

// The service's answer for the archive, asked for as the app asks for it:
// the archive's address and the theme's record.
nlohmann::json downloadInformation()
{
    auto const token = DataSource::sharedDataSource().successToken().value_or("");
    auto answer = post(world->api, { { "action", "user.theme.download" }, { "theme", kThemeID }, { "t", token } });
    if (!answer.is_object() || !answer.contains("download") || !answer["download"].is_string())
        return {};
    return answer;
}

bool download(std::string const& address, std::filesystem::path const& archive)
{
    if (address.empty())
        return false;
    std::FILE* file = std::fopen(archive.c_str(), "wb");
    if (!file)
        return false;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
    CURLcode const result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return std::fclose(file) == 0 && result == CURLE_OK;
}

plist_t readPlist(std::filesystem::path const& file)
{
    std::string const bytes = readWithStdio(file.c_str());
    if (bytes.empty())
        return nullptr;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), uint32_t(bytes.size()), &root);
    return root;
}

// `bytes` written to a new file and synced, as every file the app writes is.
bool writeSynced(std::string const& file, char const* bytes, std::size_t length)
{
    int const descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bool written = descriptor >= 0 && ::write(descriptor, bytes, length) == ssize_t(length) && ::fsync(descriptor) == 0;
    if (descriptor >= 0)
        written = ::close(descriptor) == 0 && written;
    return written;
}

plist_t textOf(nlohmann::json const& record, char const* key)
{
    auto const value = record.is_object() && record.contains(key) && record[key].is_string() ? record[key].get<std::string>() : std::string();
    return plist_new_string(value.c_str());
}

// The theme marked as ours: its metadata file, the values the app keeps of
// the download information under GeneratorMeta, written beside its place,
// synced and moved into it.
bool writeMetadata(std::filesystem::path const& themeFolder, nlohmann::json const& information)
{
    auto const theme = information.value("theme", nlohmann::json::object());
    plist_t meta = plist_new_dict();
    plist_dict_set_item(meta, "ID", plist_new_string(kThemeID));
    plist_dict_set_item(meta, "Name", plist_new_string("Large Theme"));
    for (char const* key : { "Description", "Category", "Created" }) {
        std::string field(key);
        field[0] = char(std::tolower(static_cast<unsigned char>(field[0])));
        plist_dict_set_item(meta, key, textOf(theme, field.c_str()));
    }
    plist_t creator = plist_new_dict();
    if (theme.contains("creator") && theme["creator"].is_object()) {
        for (auto const& [key, value] : theme["creator"].items())
            plist_dict_set_item(creator, key.c_str(), plist_new_string(value.is_string() ? value.get<std::string>().c_str() : value.dump().c_str()));
    }
    plist_dict_set_item(meta, "Creator", creator);
    plist_dict_set_item(meta, "Thumb", textOf(theme, "thumb"));
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "GeneratorMeta", meta);
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &bytes, &length);
    plist_free(root);
    auto const file = themeFolder / DataSource::kMetadataFileName;
    auto const temporary = file.string() + ".new";
    bool const written = bytes && writeSynced(temporary, bytes, length);
    plist_to_xml_free(bytes);
    return written && ::rename(temporary.c_str(), file.c_str()) == 0;
}

// WinterBoard's preferences with `folder` first and active, written beside
// the file, synced, read back, compared and moved over it, as applying does.
bool rewritePreferences(std::filesystem::path const& file, std::string const& folder)
{
    plist_t root = readPlist(file);
    if (!root)
        root = plist_new_dict();
    plist_t themes = plist_new_array();
    plist_t first = plist_new_dict();
    plist_dict_set_item(first, "Name", plist_new_string(folder.c_str()));
    plist_dict_set_item(first, "Active", plist_new_bool(1));
    plist_array_append_item(themes, first);
    if (plist_t old = plist_dict_get_item(root, "Themes"); old && plist_get_node_type(old) == PLIST_ARRAY) {
        for (uint32_t index = 0; index < plist_array_get_size(old); ++index) {
            plist_t name = plist_dict_get_item(plist_array_get_item(old, index), "Name");
            char* text = nullptr;
            if (name)
                plist_get_string_val(name, &text);
            if (!text || folder != text)
                plist_array_append_item(themes, plist_copy(plist_array_get_item(old, index)));
            std::free(text);
        }
    }
    plist_dict_set_item(root, "Themes", themes);
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    auto const temporary = file.string() + ".new";
    bool const written = writeSynced(temporary, bytes, length);
    // Read back and serialised again, the file must give the same bytes.
    plist_t back = written ? readPlist(temporary) : nullptr;
    char* again = nullptr;
    uint32_t againLength = 0;
    if (back)
        plist_to_bin(back, &again, &againLength);
    bool const same = again && againLength == length && std::memcmp(again, bytes, length) == 0;
    plist_to_bin_free(again);
    plist_to_bin_free(bytes);
    plist_free(back);
    plist_free(root);
    return same && ::rename(temporary.c_str(), file.c_str()) == 0;
}

// The theme's folder, the first at the archive's top level.
std::filesystem::path topFolder(std::filesystem::path const& unpacked)
{
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator(unpacked, error)) {
        if (entry.is_directory(error))
            return entry.path();
    }
    return unpacked;
}

double downloadUnzipAndApply()
{
    auto const archive = world->scratch / "floor.zip";
    auto const folder = world->scratch / "floor";
    auto const preferences = platform::handsetPath(TransferQueue::kWinterBoardPreferences);
    platform::SpawnLauncher launcher;
    bool done = false;
    // Written anew each time, as ours is.
    platform::files::unlink(archive);
    double const seconds = secondsSince([&] {
        auto const information = downloadInformation();
        done = download(information.value("download", ""), archive)
            && launcher.run("/usr/bin/unzip", { "-qq", "-o", archive.string(), "-d", folder.string() }) == 0
            && writeMetadata(topFolder(folder), information) && rewritePreferences(preferences, "Large Theme");
    });
    platform::files::removeRecursively(folder);
    return done ? seconds : -1;
}

}

int main()
{
    if (!setUp())
        return 1;
    // The queue's lines over the status bar cost what they cost in the app.
    Prompts::setCurrent(std::make_shared<AlertPrompts>());
    bool failed = false;
    for (int installed : { 0, kOtherThemes }) {
        // Installed before, as on a handset that has them: not in the
        // last second (a scan trusts nothing it read then).
        if (installed > 0) {
            writeThemeFolders(kOtherThemes, 5000, "A theme installed before");
            std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        }
        auto const result = compareSideBySide(kRepetitions, installThroughQueue, downloadUnzipAndApply);
        if (result.failed) {
            std::fprintf(stderr, "install_bench: a run failed\n");
            failed = true;
            break;
        }
        reportRow({ "Install of a " + std::to_string(kMegabytes) + " MB theme, applied, " + std::to_string(installed) + " others installed (median of "
                + std::to_string(kRepetitions) + ")",
            milliseconds(result.oursMedian()), milliseconds(result.floorMedian()) + " (address asked, fresh file)", fixed(result.ratio()),
            "at most " + fixed(kRatioGoal), result.ratio() <= kRatioGoal });
    }
    TransferQueue::resetForTesting();
    Prompts::setCurrent(nullptr);
    platform::HttpClient::resetSharedForTesting();
    DataSource::resetForTesting();
    platform::ProcessLauncher::replaceForTesting(nullptr);
    delete world;
    return failed ? 1 : 0;
}
