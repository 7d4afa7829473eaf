#pragma once

#include "platform/foundation/Json.h"

#include <string>

// Documents that pass between the service and the app as JSON, because what
// holds them keeps them as JSON rather than reading records out of them. The
// delegate and the data source name them without this header, so a screen
// sees them only if it includes it: the builder, whose documents they are,
// and the model.

// A published theme's document (`data`), which the builder edits and sends
// back whole; null when the answer had none.
struct PublishedTheme {
    platform::Json data;
};

// The builder's label-colour schemes, as the builder applies them to its
// document.
struct BuilderSchemes {
    platform::Json list;
};

// A theme as the builder saves it: its edits document, sent whole.
struct ThemeEdits {
    platform::Json document;
};

// The handset's applications, as the builder's service keeps them.
struct ApplicationLibrary {
    platform::Json applications;
};

// Where a theme is downloaded from, and the theme's record, which the
// transfer queue keeps with the theme once it is installed. `theme` is null
// when the answer carried none.
struct DownloadInfo {
    std::string download;
    platform::Json theme;
};
