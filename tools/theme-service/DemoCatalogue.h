#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace theme_service {

struct DemoUser {
    int id;
    char const* username;
    char const* fullname;
    char const* location;
    char const* bio;
    char const* website;
    bool privateAccount;
};

struct DemoTheme {
    int id;
    std::string name;
    std::string category;
    int creatorId;
    std::string description;
    bool featured;
};

struct BuilderPresetKind {
    char const* type; // "icons", "wallpapers", "docks"
    int count;
    int width;
    int height;
    int thumbWidth;
    int thumbHeight;
};

// The demo catalogue: its users, categories and themes, and the files drawn
// for it (thumbnails, screenshots, archives, avatars, adverts and the
// builder's preset images). The files are made once into a data folder and
// reused by every later start.
class DemoCatalogue {
public:
    static std::vector<std::string> const& categories();
    static std::vector<DemoUser> const& users();
    static std::vector<DemoTheme> const& themes();
    static std::vector<BuilderPresetKind> const& presetKinds();
    static DemoTheme const* theme(int id);

    // Generated themes (--generated-themes) are numbered from here; each
    // borrows the files of a demo theme, its model.
    static constexpr int kFirstGeneratedThemeId = 1001;
    static constexpr int kMostGeneratedThemes = 100000;
    static bool isGeneratedTheme(std::int64_t id) { return id >= kFirstGeneratedThemeId && id < kFirstGeneratedThemeId + kMostGeneratedThemes; }
    static int modelTheme(std::int64_t generatedId);

    // The archive's one top folder: the theme's name with ".theme".
    static std::string themeFolderName(std::string const& name);
    // The files of a WinterBoard theme folder, by path inside that folder.
    static std::vector<std::pair<std::string, std::string>> themeFiles(int seed, std::string const& name, std::string const& author);
    // An archive made with the `zip` tool from a staged copy of the theme
    // folder; with `symbolicLink` the folder also holds a link that points
    // out of it, stored as a link.
    static std::optional<std::string> zipTheme(int seed, std::string const& name, std::string const& author,
        bool symbolicLink, std::string* error);
    static std::optional<std::string> zipFiles(std::string const& name,
        std::vector<std::pair<std::string, std::string>> const& files, bool symbolicLink, std::string* error);

    // The folder of generated files inside `dataFolder`, made when missing.
    // Several services may start at once on the same folder: each generates
    // into a folder of its own and the first to finish puts its one in place.
    static std::optional<std::filesystem::path> prepare(std::filesystem::path const& dataFolder, std::string* error);
    // Draws the whole catalogue anew as `folder`, replacing what was there
    // only once the new drawing is complete. The build does this once, so
    // that the services started by tests only read.
    static bool draw(std::filesystem::path const& folder, std::string* error);
    // Whether `folder` holds a complete drawing of this catalogue's version.
    static bool isDrawn(std::filesystem::path const& folder);

    static std::string thumbnailPng(int seed);
    static std::string placeholderPng();

private:
    // Every file of the catalogue into an existing empty folder, the mark
    // "ready" last.
    static bool drawInto(std::filesystem::path const& folder, std::string* error);
    static std::optional<std::filesystem::path> drawBeside(std::filesystem::path const& target, std::string* error);
};

}
