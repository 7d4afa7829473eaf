#pragma once

#include "Animation.h"

#include <string>

namespace platform {

// Animates one key path: "position", "position.x", "position.y", "bounds"
// or "opacity".
class PropertyAnimation : public Animation {
public:
    explicit PropertyAnimation(std::string keyPath)
        : m_keyPath(std::move(keyPath))
    {
    }
    std::string const& keyPath() const { return m_keyPath; }

protected:
    // Writes `ownValue` (a value of this key path) into the whole property.
    void store(std::string_view property, AnimatedValue const& ownValue, AnimatedValue& value) const;
    // This key path's part of the whole property's value.
    AnimatedValue part(AnimatedValue const& whole) const;
    bool concerns(std::string_view property) const;

private:
    std::string m_keyPath;
};

}
