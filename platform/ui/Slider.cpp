#include "Slider.h"

#include "platform/graphics/Painter.h"

#include <algorithm>

namespace platform {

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
    m_value = std::clamp(value, m_minimum, std::max(m_minimum, m_maximum));
    setNeedsDisplay();
}

void Slider::setMinimumValue(double value)
{
    m_minimum = value;
    setValue(m_value);
}

void Slider::setMaximumValue(double value)
{
    m_maximum = value;
    setValue(m_value);
}

double Slider::thumbCentre() const
{
    double span = m_maximum - m_minimum;
    double fraction = span > 0 ? (m_value - m_minimum) / span : 0;
    double travel = std::max(0.0, bounds().width() - kThumbSide);
    return kThumbSide / 2 + travel * fraction;
}

void Slider::follow(Touch const& touch)
{
    double travel = std::max(1.0, bounds().width() - kThumbSide);
    double fraction = std::clamp((locationOf(touch).x - kThumbSide / 2) / travel, 0.0, 1.0);
    double before = m_value;
    setValue(m_minimum + fraction * (m_maximum - m_minimum));
    if (m_continuous && m_value != before)
        sendActions(ValueChanged);
}

void Slider::touchesBegan(Touch const& touch)
{
    if (!isEnabled())
        return;
    m_dragging = true;
    setHighlighted(true);
    follow(touch);
}

void Slider::touchesMoved(Touch const& touch)
{
    if (m_dragging)
        follow(touch);
}

void Slider::touchesEnded(Touch const& touch)
{
    if (!m_dragging)
        return;
    follow(touch);
    m_dragging = false;
    setHighlighted(false);
    if (!m_continuous)
        sendActions(ValueChanged);
}

void Slider::touchesCancelled(Touch const&)
{
    m_dragging = false;
    setHighlighted(false);
}

void Slider::draw(Painter& painter, Rect const& rect)
{
    double x = thumbCentre();
    Rect track { rect.x() + 2, rect.midY() - 4.5, rect.width() - 4, 9 };
    painter.fill(Path::roundedRect(track, 4.5), Color::white(0.85));
    painter.fill(Path::roundedRect(Rect { track.x(), track.y(), x - track.x(), track.height() }, 4.5), m_minimumTint);
    Rect thumb { x - kThumbSide / 2, rect.midY() - kThumbSide / 2, kThumbSide, kThumbSide };
    painter.fill(Path::roundedRect(thumb, kThumbSide / 2), isHighlighted() ? Color::white(0.9) : Color::whiteColor());
    painter.stroke(Path::roundedRect(thumb.insetBy(0.5, 0.5), kThumbSide / 2), Color::white(0.55), 1);
}

}
