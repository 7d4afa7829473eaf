#pragma once

#include <memory>
#include <optional>

namespace platform {

class View;

// Tells the window host when the screen must be drawn again, so that a still
// window costs nothing: after something drawn changed, and while something
// moves by itself, at the pace it moves. Views and layers report here.
class ScreenUpdates {
public:
    // Something on screen may look different: a view asked to be drawn or
    // laid out again, a layer's geometry, opacity or visibility changed, an
    // animation started or ended.
    static void noteChange();
    static bool hasChanges();
    // The screen was drawn as it is now.
    static void didDraw();

    static constexpr double kAnimationFrame = 1.0 / 60;
    // A spinner moves on by one spoke of twelve each twelfth of a second.
    static constexpr double kSpinnerFrame = 1.0 / 12;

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
