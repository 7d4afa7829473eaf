#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Development values and addresses, from one JSON file that the app and the
// local theme service both read. Nothing secret is built in: the repository's
// file holds values for the local service only.
struct Settings {
    std::string apiBaseURL;
    std::string webBaseURL;
    std::string pushHost;
    int pushPort { 2389 };
    std::string pushPrefix;
    bool pushSecure { false };
    std::string clientKey;
    std::string signingSecret;
    std::string verifySalt1;
    std::string verifySalt2;
    std::vector<std::string> staffUsernames;
    std::filesystem::path handsetRoot;
    std::filesystem::path bundlePath;
    int screenHeight { 480 };
    double screenScale { 1 };
    // The handset's screen as these settings make it: 320 points wide, 480
    // or (on 4-inch handsets) 568 points high, one or two pixels a point.
    static constexpr double kScreenPointWidth = 320;
    double screenPointHeight() const { return screenHeight > 480 ? 568.0 : 480.0; }
    double screenPixelScale() const { return screenScale >= 2 ? 2 : 1; }
    // What the network pictures held in memory may take together.
    int imageCacheMegabytes { 64 };
    // What one theme archive may unpack to; the themes folder's free space
    // bounds it too.
    int themeUnpackMegabytes { 512 };

    // Every key of the file as text, for values that only one part reads: a
    // string as it is, a number in decimal, anything else as JSON writes it.
    std::map<std::string, std::string, std::less<>> values;

    // The folder relative paths of the file count from.
    std::filesystem::path folder;

    std::string text(std::string_view key, std::string_view fallback = {}) const;
    // A path value; a relative one counts from the settings file's folder.
    std::filesystem::path path(std::string_view key, std::filesystem::path const& fallback = {}) const;

    static constexpr char const* kDefaultFile = "app/settings.json";

    // Reads a settings file. Relative paths in it count from the file's folder.
    // Absent, with `error` set, when the file is missing or malformed.
    static std::optional<Settings> load(std::filesystem::path const& file, std::string* error = nullptr);

    static Settings const& shared();
    // Makes `settings` the shared ones: sets the handset root and registers
    // the secrets with the device log.
    static void install(Settings settings);
};

}
