/*
 * A horizontal slider control whose value is kept within the minimum and maximum. A touch grabs
 * either the thumb, which then follows the finger, or the track, where the value jumps to the
 * point where the finger lifts. A continuous slider sends ValueChanged on each change; otherwise
 * it sends once on lift. draw paints a built-in rounded track and round thumb, or the pictures set
 * per state, which fall back to Normal.
 */
#include "Slider.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/Painter.h"

#include <algorithm>

namespace platform {

namespace {

// Looks up the exact state first, then Normal, then gives null: Highlighted with no picture of its
// own gets the Normal picture.
std::shared_ptr<Image> imageFor(std::map<ControlStates, std::shared_ptr<Image>> const& images, ControlStates state)
{
    if (auto found = images.find(state); found != images.end())
        return found->second;
    if (auto found = images.find(Normal); found != images.end())
        return found->second;
    return nullptr;
}

}

Slider::Slider()
    : Slider(Rect { 0, 0, 200, 23 })
{
}

Slider::Slider(Rect const& frame)
    : Control(frame)
{
    setOpaque(false);
}

void Slider::setValue(double value, bool)
{
    // The upper bound is max(minimum, maximum), so std::clamp never gets a high below its low;
    // with minimum 5 and maximum 2 the value becomes 5.
    m_value = std::clamp(value, m_minimum, std::max(m_minimum, m_maximum));
    setNeedsDisplay();
}

void Slider::setMinimumValue(double value)
{
    m_minimum = value;
    // Setting the value again clamps the current value into the new range.
    setValue(m_value);
}

void Slider::setMaximumValue(double value)
{
    m_maximum = value;
    setValue(m_value);
}

void Slider::setThumbImage(std::shared_ptr<Image> image, ControlStates state)
{
    m_thumbImages[state] = std::move(image);
    setNeedsDisplay();
}

std::shared_ptr<Image> Slider::thumbImage(ControlStates state) const { return imageFor(m_thumbImages, state); }

void Slider::setMinimumTrackImage(std::shared_ptr<Image> image, ControlStates state)
{
    m_minimumTrackImages[state] = std::move(image);
    setNeedsDisplay();
}

std::shared_ptr<Image> Slider::minimumTrackImage(ControlStates state) const { return imageFor(m_minimumTrackImages, state); }

void Slider::setMaximumTrackImage(std::shared_ptr<Image> image, ControlStates state)
{
    m_maximumTrackImages[state] = std::move(image);
    setNeedsDisplay();
}

std::shared_ptr<Image> Slider::maximumTrackImage(ControlStates state) const { return imageFor(m_maximumTrackImages, state); }

Size Slider::thumbSize() const
{
    // The size always comes from the Normal picture, whatever the state; otherwise it is a
    // kThumbSide square.
    if (auto image = thumbImage(Normal))
        return image->size();
    return { kThumbSide, kThumbSide };
}

double Slider::fractionOf(double value) const
{
    double span = m_maximum - m_minimum;
    // A span of zero or less gives 0, which puts the thumb at the left end. With minimum 0,
    // maximum 10 and value 2.5, the fraction is 0.25.
    return span > 0 ? std::clamp((value - m_minimum) / span, 0.0, 1.0) : 0;
}

double Slider::thumbCentre() const
{
    double side = thumbSize().width;
    double travel = std::max(0.0, bounds().width() - side);
    // The centre travels from side/2 to width − side/2. With width 200 and a 20-point thumb, the
    // travel is 180, so a fraction of 0.5 puts the centre at 10 + 90 = 100.
    return side / 2 + travel * fractionOf(m_value);
}

Rect Slider::trackRectForBounds(Rect const& bounds) const
{
    double height = 9;
    // The track's height comes from the Normal minimum-track picture, else the maximum-track
    // picture, else 9.
    if (auto image = minimumTrackImage(Normal) ? minimumTrackImage(Normal) : maximumTrackImage(Normal))
        height = image->size().height;
    return { bounds.x(), bounds.midY() - height / 2, bounds.width(), height };
}

Rect Slider::thumbRectForBounds(Rect const& bounds, Rect const& track, double value) const
{
    Size const side = thumbSize();
    double travel = std::max(0.0, track.width() - side.width);
    // Unlike thumbCentre, this measures travel along the given track rather than the bounds.
    return { track.x() + travel * fractionOf(value), bounds.midY() - side.height / 2, side.width, side.height };
}

void Slider::moveThumbTo(double x)
{
    double side = thumbSize().width;
    // A travel of at least 1 avoids dividing by zero when the thumb is as wide as the slider. With
    // width 200, a 20-point thumb and x 100, the fraction is (100 − 10) / 180 = 0.5.
    double travel = std::max(1.0, bounds().width() - side);
    double fraction = std::clamp((x - side / 2) / travel, 0.0, 1.0);
    double before = m_value;
    setValue(m_minimum + fraction * (m_maximum - m_minimum));
    // A continuous slider sends ValueChanged only when the value actually changed.
    if (m_continuous && m_value != before)
        sendActions(ValueChanged);
}

bool Slider::isOnThumb(Point point) const
{
    // The whole height of the slider, and a little either side of the
    // thumb, so that a mouse need not hit the knob's drawn edge.
    double const reach = thumbSize().width / 2 + kThumbReach;
    // Distance is measured from the thumb's centre, so the reach on each side is half the thumb
    // plus kThumbReach.
    return std::abs(point.x - thumbCentre()) <= reach && point.y >= -kThumbReach && point.y <= bounds().height() + kThumbReach;
}

void Slider::touchesBegan(Touch const& touch)
{
    if (!isEnabled())
        return;
    Point location = locationOf(touch);
    m_tracking = isOnThumb(location) ? Tracking::Thumb : Tracking::Track;
    // On the thumb, the grab offset keeps the point under the finger: grabbed 4 points right of
    // centre, a finger at 150 puts the centre at 146. On the track it is 0, so the lift point
    // becomes the centre.
    m_grabOffset = m_tracking == Tracking::Thumb ? location.x - thumbCentre() : 0;
    setHighlighted(true);
}

void Slider::touchesMoved(Touch const& touch)
{
    // Only the thumb follows a finger; a finger on the track chooses where
    // it lifts.
    if (m_tracking == Tracking::Thumb)
        moveThumbTo(locationOf(touch).x - m_grabOffset);
}

void Slider::touchesEnded(Touch const& touch)
{
    // Touches that began on a disabled slider, or that were cancelled, leave the value alone.
    if (m_tracking == Tracking::None)
        return;
    moveThumbTo(locationOf(touch).x - m_grabOffset);
    m_tracking = Tracking::None;
    setHighlighted(false);
    // A slider that is not continuous sends once on lift, even when the value did not change.
    if (!m_continuous)
        sendActions(ValueChanged);
}

void Slider::touchesCancelled(Touch const&)
{
    // The value stays where the last move left it, and no action is sent.
    m_tracking = Tracking::None;
    setHighlighted(false);
}

void Slider::draw(Painter& painter, Rect const& rect)
{
    // Each picture is looked up for the current state, falling back to Normal; if any one exists,
    // the whole slider is drawn from pictures.
    auto thumbPicture = thumbImage(state());
    auto minimumPicture = minimumTrackImage(state());
    auto maximumPicture = maximumTrackImage(state());
    if (thumbPicture || minimumPicture || maximumPicture) {
        drawPictures(painter, thumbPicture, minimumPicture, maximumPicture);
        return;
    }
    double x = thumbCentre();
    // The built-in track is inset 2 points on each side and is 9 high with round ends; the part
    // left of the thumb's centre is filled with m_minimumTint.
    Rect track { rect.x() + 2, rect.midY() - 4.5, rect.width() - 4, 9 };
    painter.fill(Path::roundedRect(track, 4.5), Color::white(0.85));
    painter.fill(Path::roundedRect(Rect { track.x(), track.y(), x - track.x(), track.height() }, 4.5), m_minimumTint);
    Rect thumb { x - kThumbSide / 2, rect.midY() - kThumbSide / 2, kThumbSide, kThumbSide };
    // A highlighted thumb is filled slightly darker.
    painter.fill(Path::roundedRect(thumb, kThumbSide / 2), isHighlighted() ? Color::white(0.9) : Color::whiteColor());
    painter.stroke(Path::roundedRect(thumb.insetBy(0.5, 0.5), kThumbSide / 2), Color::white(0.55), 1);
}

void Slider::drawPictures(Painter& painter, std::shared_ptr<Image> const& thumbPicture, std::shared_ptr<Image> const& minimumPicture,
    std::shared_ptr<Image> const& maximumPicture)
{
    Rect track = trackRectForBounds(bounds());
    Rect const thumb = thumbRectForBounds(bounds(), track, m_value);
    // The thumb's middle splits the track into its two parts.
    double const split = thumb.midX();
    // One picture on both sides is a strip of values (a spectrum of
    // colours): it spans the thumb centre's travel, so that the value under
    // the thumb's centre is the one chosen and neither end shows past the
    // thumb at the slider's ends.
    if (minimumPicture && minimumPicture == maximumPicture) {
        // The inset is half the thumb, capped at half the track. A 200-wide track with a 20-point
        // thumb becomes 10 to 190, the same span the thumb's centre moves over.
        double const inset = std::min(thumb.width(), track.width()) / 2;
        track = { track.x() + inset, track.y(), track.width() - 2 * inset, track.height() };
    }
    // The track's two parts meet under the thumb; each picture is clipped
    // to its side, so a colour strip keeps its place under the thumb.
    if (maximumPicture) {
        // save and restore keep each clip from reaching the drawing that follows.
        painter.save();
        painter.clip(Rect { split, track.y(), track.maxX() - split, track.height() });
        painter.drawImage(*maximumPicture, track);
        painter.restore();
    }
    if (minimumPicture) {
        painter.save();
        painter.clip(Rect { track.x(), track.y(), split - track.x(), track.height() });
        painter.drawImage(*minimumPicture, track);
        painter.restore();
    }
    // The thumb is drawn last, over both parts of the track.
    if (thumbPicture)
        painter.drawImage(*thumbPicture, thumb);
}

}
