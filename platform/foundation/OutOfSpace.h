#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// The one way the app names a write that failed for lack of room, wherever it
// writes: a download, an unpacked archive, a theme's metadata, WinterBoard's
// preferences, the disk cache, an upload's temporary file. A full disk is
// never blamed on the network or on an archive.

// The text shown on its own, in an alert or a transfer's row.
inline constexpr char const* kOutOfSpaceMessage = "There is not enough space left on this handset. Free some space and try again.";
// The same after a colon: "... could not be applied: there is not enough
// space left on this handset."
inline constexpr char const* kOutOfSpaceReason = "there is not enough space left on this handset";

// Whether an error number says the file system is full (ENOSPC) or the
// account's share of it is spent (EDQUOT).
bool isOutOfSpace(int errorNumber);
bool isOutOfSpace(std::error_code const& error);
// Whether the unzip tool, ending with `exitStatus` after printing `printed`,
// stopped because the disk filled ("write error (disk full?)", status 50).
bool unzipReportsOutOfSpace(int exitStatus, std::string_view printed);

// "<what> could not be <done>: there is not enough space left on this handset."
std::string outOfSpaceSentence(std::string_view subject);

// The bytes an unprivileged writer may still put on the file system that
// holds `path` (or its nearest folder that exists); absent when it cannot be
// told.
std::optional<std::uintmax_t> freeSpaceAt(std::filesystem::path const& path);

}
