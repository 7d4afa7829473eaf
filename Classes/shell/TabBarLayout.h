#pragma once

#include "platform/graphics/Geometry.h"

#include <array>

// Where the drawn tab bar's parts stand, in points: the bar itself, the root
// tab bar controller that moves the chosen tab's background, and the install
// animation that flies a thumbnail into the Transfers button all read it
// here.
namespace TabBarLayout {

constexpr double kHeight = 50;

// My Themes, Browse and Transfers, left to right.
constexpr std::array<double, 3> kButtonLefts { 0, 107, 213 };
constexpr std::array<double, 3> kButtonWidths { 107, 106, 107 };

// The background behind the chosen button is a little wider than a button
// and starts under Browse.
constexpr std::array<double, 3> kSelectedBackgroundLefts { -1, 106, 213 };
constexpr double kSelectedBackgroundWidth = 108;

// The queued-transfers badge at the Transfers button's top right.
inline platform::Rect const kBadgeFrame { 278, 3, 26, 18 };

// The install animation's flight, on a screen of kShortScreenHeight points;
// a taller screen moves the bar, and so the flight's end, down by
// kTallScreenShift.
constexpr double kShortScreenHeight = 480;
constexpr double kTallScreenShift = 88;
// A thumbnail of the icon size starts from the icon's place in the lists,
// whatever rectangle it was given.
constexpr double kIconThumbnailSide = 57;
constexpr platform::Point kIconThumbnailStart { 50, 115 };
constexpr platform::Point kFlightControlPoint { 220, 120 };
constexpr platform::Point kFlightEnd { 267, 455 };
inline platform::Rect const kLandedThumbnail { 250, 440, 30, 30 };

}
