#pragma once

#include <string>

// `count` theme folders in the handset's themes folder as the app leaves
// them, "Theme 0.theme" on, each with its metadata file naming the id
// `firstID` + its number.
void writeThemeFolders(int count, int firstID, std::string const& description);
