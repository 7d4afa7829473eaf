#pragma once

#include "Control.h"

#include <map>
#include <memory>

namespace platform {

class Image;

// A value between a minimum and a maximum chosen with a thumb on a track.
// Dragging the thumb sends ValueChanged while it moves when continuous, else
// once at the end; a touch on the track moves the thumb where it lifts.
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

    // Pictures in place of the drawn thumb and track; the thumb's picture
    // for a state falls back to the normal one. A stretchable track picture
    // stretches over its part of the track.
    void setThumbImage(std::shared_ptr<Image> image, ControlStates state = Normal);
    std::shared_ptr<Image> thumbImage(ControlStates state = Normal) const;
    void setMinimumTrackImage(std::shared_ptr<Image> image, ControlStates state = Normal);
    std::shared_ptr<Image> minimumTrackImage(ControlStates state = Normal) const;
    void setMaximumTrackImage(std::shared_ptr<Image> image, ControlStates state = Normal);
    std::shared_ptr<Image> maximumTrackImage(ControlStates state = Normal) const;

    // The thumb's centre for the current value, in bounds coordinates.
    double thumbCentre() const;
    // Where the track lies in `bounds`: as high as its picture, else the
    // drawn track's 9 points, across the whole width, in the middle.
    Rect trackRectForBounds(Rect const& bounds) const;
    // Where the thumb lies on `track` at `value`.
    Rect thumbRectForBounds(Rect const& bounds, Rect const& track, double value) const;

    // Whether the current touch began on the thumb and drags it.
    bool isDraggingThumb() const { return m_tracking == Tracking::Thumb; }
    // Whether `point` (bounds coordinates) touches the thumb.
    bool isOnThumb(Point point) const;

    void draw(Painter& painter, Rect const& rect) override;
    void touchesBegan(Touch const& touch) override;
    void touchesMoved(Touch const& touch) override;
    void touchesEnded(Touch const& touch) override;
    void touchesCancelled(Touch const& touch) override;

    static constexpr double kThumbSide = 23;
    // How far beside the thumb a touch still takes it.
    static constexpr double kThumbReach = 6;

private:
    enum class Tracking { None,
        Thumb,
        Track };
    void moveThumbTo(double x);
    Size thumbSize() const;
    void drawPictures(Painter& painter, std::shared_ptr<Image> const& thumbPicture, std::shared_ptr<Image> const& minimumPicture,
        std::shared_ptr<Image> const& maximumPicture);
    double fractionOf(double value) const;

    double m_value { 0 };
    double m_minimum { 0 };
    double m_maximum { 1 };
    bool m_continuous { true };
    Tracking m_tracking { Tracking::None };
    // Where on the thumb the finger holds it, from the thumb's centre.
    double m_grabOffset { 0 };
    Color m_minimumTint { Color::rgb(0.2, 0.45, 0.9) };
    std::map<ControlStates, std::shared_ptr<Image>> m_thumbImages;
    std::map<ControlStates, std::shared_ptr<Image>> m_minimumTrackImages;
    std::map<ControlStates, std::shared_ptr<Image>> m_maximumTrackImages;
};

}
