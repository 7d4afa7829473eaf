#include "OutOfSpace.h"

#include <cerrno>
#include <sys/statvfs.h>

namespace platform {

bool isOutOfSpace(int errorNumber)
{
    return errorNumber == ENOSPC || errorNumber == EDQUOT;
}

bool isOutOfSpace(std::error_code const& error)
{
    // Both categories carry the system's error numbers here.
    return error && (error.category() == std::generic_category() || error.category() == std::system_category()) && isOutOfSpace(error.value());
}

bool unzipReportsOutOfSpace(int exitStatus, std::string_view printed)
{
    // Info-ZIP's unzip: status 50 is "the disk is (or was) full during
    // extraction"; it also says so as it stops.
    return exitStatus == 50 || printed.find("disk full") != std::string_view::npos;
}

std::string outOfSpaceSentence(std::string_view subject)
{
    std::string sentence(subject);
    sentence += ": ";
    sentence += kOutOfSpaceReason;
    sentence += ".";
    return sentence;
}

std::optional<std::uintmax_t> freeSpaceAt(std::filesystem::path const& path)
{
    std::filesystem::path folder = path;
    std::error_code error;
    while (!folder.empty() && !std::filesystem::exists(folder, error)) {
        auto parent = folder.parent_path();
        if (parent == folder)
            break;
        folder = std::move(parent);
    }
    struct statvfs facts { };
    if (folder.empty() || ::statvfs(folder.c_str(), &facts) != 0)
        return std::nullopt;
    return std::uintmax_t(facts.f_bavail) * std::uintmax_t(facts.f_frsize);
}

}
