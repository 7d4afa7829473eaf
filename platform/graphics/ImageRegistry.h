#pragma once

#include "Image.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {

// The bundle's pictures by name ("navBar.png" or "navBar"). On a tall screen
// a "-568h" variant wins, and on a scale-2 screen an "@2x" one, which then
// counts as two pixels per point. The bundle folder, screen height and scale
// come from the settings.
class ImageRegistry {
public:
    static ImageRegistry& shared();
    static void resetForTesting();

    // Null when no variant exists or the name reaches outside the bundle.
    std::shared_ptr<Image> named(std::string_view name);
    // The file that named() would read, or empty.
    std::filesystem::path fileFor(std::string_view name) const;

private:
    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<Image>, std::less<>> m_cache;
    // By the file read: two names of one file ("background" and
    // "background-568h" on a tall screen) share one decoded picture.
    std::map<std::filesystem::path, std::shared_ptr<Image>> m_byFile;
};

}
