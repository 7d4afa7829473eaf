#pragma once

#include "Control.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"

#include <map>
#include <memory>
#include <optional>

namespace platform {

class Button;

// The look of the buttons search bars show (their Cancel button), set once
// for the whole application: every search bar gives it to its Cancel
// button when the button shows. What is not set keeps the bar's own look.
class SearchBarButtonAppearance {
public:
    static SearchBarButtonAppearance& shared();
    // Test-only: forgets everything set.
    static void resetForTesting();

    void setBackgroundImage(std::shared_ptr<Image> image, ControlStates state = Normal);
    std::shared_ptr<Image> backgroundImage(ControlStates state = Normal) const;
    void setTitleColor(Color const& color, ControlStates state = Normal);
    std::optional<Color> titleColor(ControlStates state = Normal) const;
    void setTitleShadowColor(Color const& color, ControlStates state = Normal);
    void setTitleFont(Font const& font);
    std::optional<Font> titleFont() const { return m_titleFont; }

    // Gives `button` what was set.
    void applyTo(Button& button) const;

private:
    std::map<ControlStates, std::shared_ptr<Image>> m_backgroundImages;
    std::map<ControlStates, Color> m_titleColors;
    std::map<ControlStates, Color> m_titleShadowColors;
    std::optional<Font> m_titleFont;
};

}
