/*
 * Resolves bundle picture names to files. candidates() builds an ordered list of paths. fileFor
 * answers the first of them that exists on disk. named() loads the first that exists and loads,
 * behind a mutex. It remembers the picture both by name and by file, so that names sharing a file
 * share one image.
 */
#include "ImageRegistry.h"

#include "platform/foundation/Settings.h"
#include "platform/foundation/SharedSlot.h"

#include <vector>

namespace platform {

namespace {

struct Candidate {
    std::filesystem::path file;
    double scale;
};

std::vector<Candidate> candidates(std::string_view name)
{
    // Names come from our own code, but a bundle name must never climb out
    // of the bundle folder.
    if (name.empty() || name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos
        || name.find("..") != std::string_view::npos)
        return {};
    // The name splits at its last dot: "navBar" and "navBar.png" both give stem "navBar" with
    // ".png".
    std::string base(name);
    std::string extension = ".png";
    if (auto dot = base.rfind('.'); dot != std::string::npos) {
        extension = base.substr(dot);
        base.resize(dot);
    }
    auto const& settings = Settings::shared();
    bool tall = settings.screenHeight > 480;
    bool doubled = settings.screenScale >= 2;
    std::vector<std::string> stems;
    // Keeps "x-568h" from turning into "x-568h-568h". The size check needs something before the
    // suffix.
    bool alreadyTall = base.size() > 5 && base.ends_with("-568h");
    if (tall && !alreadyTall)
        stems.push_back(base + "-568h");
    stems.push_back(base);

    std::vector<Candidate> result;
    for (auto const& stem : stems) {
        if (doubled)
            result.push_back({ settings.bundlePath / (stem + "@2x" + extension), 2 });
        result.push_back({ settings.bundlePath / (stem + extension), 1 });
    }
    return result;
}

}

ImageRegistry& ImageRegistry::shared()
{
    return *SharedSlot<ImageRegistry>::instance([] { return std::shared_ptr<ImageRegistry>(new ImageRegistry()); });
}

void ImageRegistry::resetForTesting()
{
    SharedSlot<ImageRegistry>::reset();
}

std::filesystem::path ImageRegistry::fileFor(std::string_view name) const
{
    for (auto const& candidate : candidates(name)) {
        // The error_code overload makes a filesystem error count as no file rather than throw.
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate.file, error))
            return candidate.file;
    }
    return {};
}

std::shared_ptr<Image> ImageRegistry::named(std::string_view name)
{
    std::lock_guard lock(m_mutex);
    // Only names that found a picture are cached, so a miss checks the disk again on every call.
    if (auto found = m_cache.find(name); found != m_cache.end())
        return found->second;
    std::shared_ptr<Image> image;
    for (auto const& candidate : candidates(name)) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(candidate.file, error))
            continue;
        if (auto read = m_byFile.find(candidate.file); read != m_byFile.end()) {
            image = read->second;
            break;
        }
        image = Image::loadWhenDrawn(candidate.file, candidate.scale);
        // A file that exists but does not load passes on to the next candidate.
        if (image) {
            m_byFile.emplace(candidate.file, image);
            break;
        }
    }
    if (image)
        m_cache.emplace(std::string(name), image);
    return image;
}

}
