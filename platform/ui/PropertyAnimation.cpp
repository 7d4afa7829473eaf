/*
 * Maps this animation's key path onto a whole property: concerns matches the path itself or a
 * dotted sub-path of it, part takes a Point's x or y for a ".x" or ".y" path, and store writes a
 * value back the same way.
 */
#include "PropertyAnimation.h"

namespace platform {

bool PropertyAnimation::concerns(std::string_view property) const
{
    // "position.x" concerns "position", but "positionX" does not, because the character after the
    // prefix must be a dot.
    return m_keyPath == property || (m_keyPath.size() > property.size() && m_keyPath.starts_with(property) && m_keyPath[property.size()] == '.');
}

AnimatedValue PropertyAnimation::part(AnimatedValue const& whole) const
{
    if (auto const* point = std::get_if<Point>(&whole)) {
        if (m_keyPath.ends_with(".x"))
            return point->x;
        if (m_keyPath.ends_with(".y"))
            return point->y;
    }
    return whole;
}

void PropertyAnimation::store(std::string_view property, AnimatedValue const& ownValue, AnimatedValue& value) const
{
    if (m_keyPath == property) {
        value = ownValue;
        return;
    }
    // A sub-path writes only into a Point, and only from a double; anything else leaves `value`
    // unchanged.
    auto* point = std::get_if<Point>(&value);
    auto const* number = std::get_if<double>(&ownValue);
    if (!point || !number)
        return;
    if (m_keyPath.ends_with(".x"))
        point->x = *number;
    else if (m_keyPath.ends_with(".y"))
        point->y = *number;
}

}
