#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The handset's photo folder: the pictures the photo chooser offers, and
// the door by which pictures from the desktop come in.
class PhotoLibrary {
public:
    static constexpr char const* kFolder = "/private/var/mobile/Media/DCIM";
    // Where pictures brought in from outside are put.
    static constexpr char const* kImportFolder = "/private/var/mobile/Media/DCIM/100APPLE";
    // A picture bigger than this is neither offered nor taken in.
    static constexpr std::uintmax_t kMaxPictureBytes = 32 * 1024 * 1024;

    // The handset paths of the files named as PNG or JPEG pictures in the
    // folder and its sub-folders, in path order. Links are not followed, so
    // nothing outside the folder is offered.
    static std::vector<std::string> picturePaths();

    // Copies a PNG or JPEG file (a real path) into the import folder under a
    // name no file there has, keeping its own name where it can; answers the
    // copy's handset path. Anything else is refused, with `error` saying
    // why in words for a person.
    static std::optional<std::string> importPicture(std::filesystem::path const& file, std::string* error = nullptr);

    // Whether the bytes start as a PNG or a JPEG file does; the extension
    // that fits them (".png", ".jpg"), or none.
    static std::optional<std::string> pictureExtension(std::string_view bytes);
};

}
