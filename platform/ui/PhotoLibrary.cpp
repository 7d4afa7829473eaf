/*
 * Lists the picture files in the handset photo folder and copies pictures from outside into its
 * import folder. picturePaths has collect walk the folder and its sub-folders to a fixed depth,
 * skipping links and keeping regular files with a PNG or JPEG extension, then sorts the result.
 * importPicture reads a size-capped file, checks its leading bytes with pictureExtension and that
 * Image::decode accepts them, then builds a free name from safeStem and writes the bytes
 * atomically. Every refusal is logged and, when asked for, described in `error`.
 */
#include "PhotoLibrary.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/Image.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace platform {

namespace {

// Deeper than any camera folder goes; a loop of folders cannot hold us.
constexpr int kMaxDepth = 8;

// Each byte goes to tolower as an unsigned char, so a byte above 127 is never passed as a negative
// value.
std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Judges by the extension alone, in any case: "Shot.JPG" passes, while "shot.gif" and a name with
// no extension do not. The contents are never read here.
bool hasPictureName(std::string const& name)
{
    auto extension = lowercase(std::filesystem::path(name).extension().string());
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg";
}

// `handsetFolder` is a handset path, mapped to a real one by handsetPath for each file call, and
// `found` keeps handset paths. The walk starts at depth 0 for kFolder, so folders up to eight
// levels below it are read; an unreadable folder is skipped silently.
void collect(std::string const& handsetFolder, int depth, std::vector<std::string>& found)
{
    if (depth > kMaxDepth)
        return;
    auto names = files::listFolder(handsetPath(handsetFolder));
    if (!names)
        return;
    for (auto const& name : *names) {
        std::string path = handsetFolder + "/" + name;
        auto real = handsetPath(path);
        // Links are skipped before the folder test, so a link to a folder is neither followed nor
        // offered.
        if (files::isSymbolicLink(real))
            continue;
        if (files::isFolder(real))
            collect(path, depth + 1, found);
        else if (files::isRegularFile(real) && hasPictureName(name))
            found.push_back(path);
    }
}

// Answers nothing for a missing or non-regular file, a file over kMaxPictureBytes, or one whose
// size cannot be read, all before any byte is read.
std::optional<std::string> readSmallFile(std::filesystem::path const& file)
{
    std::error_code failure;
    if (!std::filesystem::is_regular_file(file, failure))
        return std::nullopt;
    auto size = std::filesystem::file_size(file, failure);
    if (failure || size > PhotoLibrary::kMaxPictureBytes)
        return std::nullopt;
    return files::readFile(file);
}

// A name of plain letters, digits, spaces, dots, dashes and underscores, so
// that no dropped name can reach outside the folder or puzzle a listing.
std::string safeStem(std::filesystem::path const& file)
{
    std::string stem;
    for (unsigned char c : file.stem().string()) {
        if (std::isalnum(c) || c == ' ' || c == '-' || c == '_' || c == '.')
            stem += char(c);
    }
    // Leading dots and spaces are stripped, so the name never begins with either: "..my pic!.png"
    // has the stem "..my pic!", filtered to "..my pic", then stripped to "my pic".
    while (!stem.empty() && (stem.front() == '.' || stem.front() == ' '))
        stem.erase(stem.begin());
    // The stem is cut to 60 characters; when nothing is left, "Picture" is used.
    if (stem.size() > 60)
        stem.resize(60);
    return stem.empty() ? "Picture" : stem;
}

}

std::vector<std::string> PhotoLibrary::picturePaths()
{
    std::vector<std::string> found;
    collect(kFolder, 0, found);
    // Sorted as plain strings, so "IMG_10.JPG" comes before "IMG_9.JPG".
    std::sort(found.begin(), found.end());
    return found;
}

std::optional<std::string> PhotoLibrary::pictureExtension(std::string_view bytes)
{
    // Only the leading signature bytes are compared; whether the rest is a real picture is left to
    // Image::decode in importPicture.
    if (bytes.starts_with("\x89PNG\r\n\x1a\n"))
        return ".png";
    if (bytes.starts_with("\xFF\xD8\xFF"))
        return ".jpg";
    return std::nullopt;
}

std::optional<std::string> PhotoLibrary::importPicture(std::filesystem::path const& file, std::string* error)
{
    // Logs the file's name and the reason, fills `error` only when it is non-null, and answers
    // nullopt, so each failure can simply return it.
    auto refuse = [&](std::string why) -> std::optional<std::string> {
        logLine("PhotoLibrary: refused " + file.filename().string() + ": " + why);
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    auto bytes = readSmallFile(file);
    if (!bytes)
        return refuse("The file cannot be read, or it is too large.");
    auto extension = pictureExtension(*bytes);
    if (!extension)
        return refuse("Only PNG and JPEG pictures can be added.");
    if (!Image::decode(*bytes))
        return refuse("The picture is damaged and cannot be shown.");
    // The file's own extension stays when it names the same kind.
    auto own = lowercase(file.extension().string());
    // "Beach.JPEG" holding JPEG bytes keeps ".JPEG" as written, while a PNG named "x.jpg" is given
    // ".png".
    if (own == extension || (*extension == ".jpg" && own == ".jpeg"))
        extension = file.extension().string();
    auto folder = handsetPath(kImportFolder);
    if (!files::createFolder(folder))
        return refuse("The photo folder cannot be made.");
    std::string stem = safeStem(file);
    std::string name = stem + *extension;
    // Tries "stem.ext", then "stem 2.ext", "stem 3.ext" and so on; once "stem 9999.ext" is taken
    // too, the import is refused.
    for (int copy = 2; files::entryExists(folder / name); ++copy) {
        if (copy > 9999)
            return refuse("The photo folder has no free name left.");
        name = stem + " " + std::to_string(copy) + *extension;
    }
    if (!files::writeAtomically(folder / name, *bytes))
        return refuse("The picture cannot be written into the photo folder.");
    // Answers a handset path under kImportFolder, in the same form picturePaths gives, not the
    // real path that was written.
    return std::string(kImportFolder) + "/" + name;
}

}
