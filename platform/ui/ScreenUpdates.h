#pragma once

#include "platform/graphics/Geometry.h"

#include <memory>
#include <optional>
#include <vector>

namespace platform {

class Layer;
class View;

// Tells the window host when the screen must be drawn again, and where, so
// that a still window costs nothing and a spinner costs only its own square:
// after something drawn changed, and while something moves by itself, at the
// pace it moves. Views and layers report here, each with the part of the
// window it shows in (window points, a margin around for what draws a
// little past its bounds: a shadow, a stroke's outer half); the whole
// screen when that is not known.
class ScreenUpdates {
public:
    // Something on screen may look different, and where is not known: the
    // whole screen is drawn again.
    static void noteChange();
    // Something changed within `area` (window points) and nowhere else.
    static void noteChange(Rect const& area);
    static bool hasChanges();
    // The screen was drawn as it is now.
    static void didDraw();

    // What the next frame of the window `root` must draw again, in window
    // points: the changes noted since the last drawing, and what moves by
    // itself (a spinner's square; a moving layer where it was last drawn
    // and where it is now). Nothing when the whole screen must be drawn.
    // Brings the layouts of what shows up to date first, as drawing would,
    // so that what they change is in the answer.
    static std::optional<std::vector<Rect>> damage(View& root);
    // Whether every change noted since the last drawing lies within `areas`
    // (a view that lays itself out as it draws notes changes while drawn).
    static bool changesLieWithin(std::vector<Rect> const& areas);

    // The link from a view's layer to its view, so that the layer's changes
    // are redrawn where the view shows. Kept by View itself.
    static void viewMade(View const& view);
    static void viewGone(View const& view);
    // A layer's geometry, opacity, visibility or corners are about to change,
    // or just changed: called both before and after, so that where it was
    // and where it is are drawn again.
    static void layerChanging(Layer const& layer);
    // An animation was added to a layer, ended or was taken off.
    static void layerAnimationsChanged(Layer const& layer);
    // A view's own drawing changed.
    static void viewChanged(View const& view);
    // A view and all it holds look different (laid out again, added, taken
    // away, brought forward or back).
    static void subtreeChanged(View const& view);
    // Where `view` and its visible subviews show now, in window points with
    // the margin; nothing when it is in no window or under a hidden view.
    static std::optional<Rect> shownExtent(View const& view);
    // The window host's renderer drew `view` at `area` (window points,
    // without the margin).
    static void drewAt(View const& view, Rect const& area);

    static constexpr double kAnimationFrame = 1.0 / 60;
    // A spinner moves on by one spoke of twelve each twelfth of a second.
    static constexpr double kSpinnerFrame = 1.0 / 12;
    // How far past its bounds a view's drawing may reach.
    static constexpr double kDrawingMargin = 4;
    // Beyond this many separate areas, their bounding box is drawn.
    static constexpr std::size_t kMostAreas = 24;

    // How soon the tree under `root` must be drawn again because something
    // shown in it moves by itself (a running animation, a spinning spinner);
    // nothing when all of it is still.
    static std::optional<double> frameInterval(View const& root);

    // A run of animations with pauses between them (the tab bar's install
    // look, a blink) is one movement from its start to its end: it holds
    // the answer below while its owner keeps the token, so that whoever
    // waits for the screen to come to rest waits through the pauses too.
    static std::shared_ptr<void> holdMovement();
    static bool isMovementHeld();
};

}
