#pragma once

#include <memory>
#include <optional>
#include <string>

namespace platform {
class ViewController;
}

// The builder as another folder opens it: a new theme, or `themeID`'s
// published theme to edit. The builder's screen holds the edits document,
// which is JSON; this header names neither, so whoever opens the builder
// does not compile the document.
std::shared_ptr<platform::ViewController> makeBuilderPage(std::optional<std::string> const& themeID);
