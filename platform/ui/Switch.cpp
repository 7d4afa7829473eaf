/*
 * Draws an on/off switch of fixed size and toggles it on a tap, sending ValueChanged.
 */
#include "Switch.h"

#include "platform/graphics/Painter.h"

namespace platform {

Switch::Switch()
    : Switch(Rect {})
{
}

Switch::Switch(Rect const& frame)
    : Control({ frame.origin, { 79, 27 } })
{
    setOpaque(false);
}

void Switch::setOn(bool on, bool)
{
    m_on = on;
    setNeedsDisplay();
}

void Switch::didTapInside()
{
    setOn(!m_on, true);
    sendActions(ValueChanged);
}

void Switch::draw(Painter& painter, Rect const& rect)
{
    double radius = rect.height() / 2;
    painter.fill(Path::roundedRect(rect, radius), m_on ? m_onTint : Color::white(0.9));
    // The knob is a square as tall as the switch, at the right end when on and at the left when
    // off.
    Rect knob { m_on ? rect.maxX() - rect.height() : rect.x(), rect.y(), rect.height(), rect.height() };
    painter.fill(Path::roundedRect(knob.insetBy(1, 1), radius - 1), Color::whiteColor());
    painter.stroke(Path::roundedRect(rect.insetBy(0.5, 0.5), radius), Color::white(0.6), 1);
}

}
