/*
 * Keeps one application-wide set of looks for the search bar's buttons in a SharedSlot, each look
 * keyed by control state. Setters only record values, and applyTo copies every recorded entry onto
 * a button, leaving alone whatever was never set.
 */
#include "SearchBarButtonAppearance.h"

#include "Button.h"

#include "platform/foundation/SharedSlot.h"

namespace platform {

SearchBarButtonAppearance& SearchBarButtonAppearance::shared()
{
    return *SharedSlot<SearchBarButtonAppearance>::instance();
}

void SearchBarButtonAppearance::resetForTesting()
{
    SharedSlot<SearchBarButtonAppearance>::reset();
}

void SearchBarButtonAppearance::setBackgroundImage(std::shared_ptr<Image> image, ControlStates state)
{
    // Setting a state again replaces the earlier picture.
    m_backgroundImages[state] = std::move(image);
}

std::shared_ptr<Image> SearchBarButtonAppearance::backgroundImage(ControlStates state) const
{
    auto found = m_backgroundImages.find(state);
    // Null when this exact state has no picture; there is no fallback to Normal.
    return found == m_backgroundImages.end() ? nullptr : found->second;
}

void SearchBarButtonAppearance::setTitleColor(Color const& color, ControlStates state)
{
    m_titleColors[state] = color;
}

std::optional<Color> SearchBarButtonAppearance::titleColor(ControlStates state) const
{
    auto found = m_titleColors.find(state);
    if (found == m_titleColors.end())
        return std::nullopt;
    return found->second;
}

void SearchBarButtonAppearance::setTitleShadowColor(Color const& color, ControlStates state)
{
    m_titleShadowColors[state] = color;
}

void SearchBarButtonAppearance::setTitleFont(Font const& font)
{
    m_titleFont = font;
}

void SearchBarButtonAppearance::applyTo(Button& button) const
{
    for (auto const& [state, image] : m_backgroundImages)
        button.setBackgroundImage(image, state);
    // A picture in place of the bar's plain colour.
    if (backgroundImage(Normal)) {
        button.setBackgroundColor(Color::clear());
        button.setCornerRadius(0);
    }
    for (auto const& [state, color] : m_titleColors)
        button.setTitleColor(color, state);
    for (auto const& [state, color] : m_titleShadowColors)
        button.setTitleShadowColor(color, state);
    // The font is applied only once one has been set.
    if (m_titleFont)
        button.titleLabel().setFont(*m_titleFont);
}

}
