#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Image;
}

// One application of the builder's Icons tab. An installed application
// brings its icon picture, its bundle folder and whether it is a system
// application; one that only an edited theme names brings the theme's icon
// address instead and nothing else.
struct ApplicationEntry {
    // The picture of an installed application; null when its bundle has none.
    std::shared_ptr<platform::Image> image;
    // The theme's icon for an application that is not installed.
    std::string imageAddress;
    // The bundle identifier.
    std::string id;
    std::string title;
    std::optional<std::filesystem::path> path;
    // "1" for a system application, "2" for any other; installed only.
    std::optional<std::string> system;
    // The name the app itself is also found by in the search.
    std::optional<std::string> titleAlt;
};
