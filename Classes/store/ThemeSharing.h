#pragma once

#include "ThemeRowActions.h"

#include <functional>

namespace platform {
class ViewController;
}

// The share button of a theme row: offers the theme's page to the share
// sheet over `screen`.
void shareTheme(ThemeRowActions::Theme const& theme, platform::ViewController& screen);

// Test-only: where the share goes instead; empty puts the sheet back.
using ThemeShareHandler = std::function<void(ThemeRowActions::Theme const&, platform::ViewController&)>;
void setThemeShareHandlerForTesting(ThemeShareHandler handler);
