#pragma once

#include "Control.h"

namespace platform {

// A value between a minimum and a maximum chosen with a thumb on a track.
// Dragging the thumb (or touching the track) sends ValueChanged, while
// moving when continuous, else once at the end.
class Slider : public Control {
public:
    Slider();
    explicit Slider(Rect const& frame);

    double value() const { return m_value; }
    void setValue(double value, bool animated = false);
    double minimumValue() const { return m_minimum; }
    void setMinimumValue(double value);
    double maximumValue() const { return m_maximum; }
    void setMaximumValue(double value);
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool continuous) { m_continuous = continuous; }
    Color minimumTrackTintColor() const { return m_minimumTint; }
    void setMinimumTrackTintColor(Color const& color) { m_minimumTint = color; }

    // The thumb's centre for the current value, in bounds coordinates.
    double thumbCentre() const;

    void draw(Painter& painter, Rect const& rect) override;
    void touchesBegan(Touch const& touch) override;
    void touchesMoved(Touch const& touch) override;
    void touchesEnded(Touch const& touch) override;
    void touchesCancelled(Touch const& touch) override;

    static constexpr double kThumbSide = 23;

private:
    void follow(Touch const& touch);

    double m_value { 0 };
    double m_minimum { 0 };
    double m_maximum { 1 };
    bool m_continuous { true };
    bool m_dragging { false };
    Color m_minimumTint { Color::rgb(0.2, 0.45, 0.9) };
};

}
