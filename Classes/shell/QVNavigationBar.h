#pragma once

#include "platform/ui/NavigationBar.h"

#include <string_view>

// How every navigation bar of the app draws itself when it has no bar
// image of its own: systems from version 5 on take the bar image as the
// bar's background (the base screen sets it), older ones draw it here.
class QVNavigationBar {
public:
    // A bar with this tag never draws a picture of its own.
    static constexpr int kPlainTag = 2;
    // A bar with this tag draws the titled picture over the plain one.
    static constexpr int kTitledTag = 3;

    // Whether the system's version (its leading whole number) is 5 or more.
    static bool isFirmwareOS5();
    static bool isFirmwareOS5(std::string_view versionText);

    static void drawRect(platform::NavigationBar const& bar, platform::Painter& painter);
    // Makes every navigation bar draw through drawRect.
    static void install();
};
