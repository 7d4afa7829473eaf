/*
 * Declares a fixed-size on/off control that flips on a tap inside; its on colour fills the track.
 */
#pragma once

#include "Control.h"

namespace platform {

// An on/off switch; a tap flips it and sends ValueChanged.
class Switch : public Control {
public:
    Switch();
    explicit Switch(Rect const& frame);

    bool isOn() const { return m_on; }
    void setOn(bool on, bool animated = false);
    Color onTintColor() const { return m_onTint; }
    void setOnTintColor(Color const& color) { m_onTint = color; }

    void draw(Painter& painter, Rect const& rect) override;

protected:
    // Flips the state, redraws and sends ValueChanged.
    void didTapInside() override;

private:
    bool m_on { false };
    Color m_onTint { Color::rgb(0, 0.5, 0.9) };
};

}
