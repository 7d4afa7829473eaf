#pragma once

#include "platform/ui/TextField.h"

// The sign-in form's text field: its text sits clear of the field's drawn
// edges, and its placeholder is drawn in the form's own muted blue-grey.
class SignInTextField : public platform::TextField {
public:
    using platform::TextField::TextField;

    static constexpr double kPlaceholderFontSize = 15;
    static platform::Color placeholderColor() { return platform::Color::rgb(144 / 255.0, 153 / 255.0, 162 / 255.0); }

    platform::Rect textRectForBounds(platform::Rect const& bounds) const override;
    platform::Rect editingRectForBounds(platform::Rect const& bounds) const override;
    void drawPlaceholderInRect(platform::Painter& painter, platform::Rect const& rect) override;
};
