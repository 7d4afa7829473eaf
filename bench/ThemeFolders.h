#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// `count` theme folders in the handset's themes folder as the app leaves
// them, "Theme 0.theme" on, each with its metadata file naming the id
// `firstID` + its number.
void writeThemeFolders(int count, int firstID, std::string const& description);

// How many threads the app reads `folders` installed themes' metadata
// with on this machine: one for each 500 folders, as many as it has cores,
// four at most.
unsigned readingThreadsFor(std::size_t folders);
// The same, in words for a row: "1 thread", "4 threads".
std::string readingThreadsText(std::size_t folders);

// Every theme folder's metadata file in `themesFolder` read with libplist
// alone, the listing split into runs read by as many threads as the app
// reads it with (readingThreadsFor); answers how many files were read.
int readMetadataFiles(std::filesystem::path const& themesFolder);
