#pragma once

#include "platform/ui/Button.h"

#include <memory>
#include <string>

// The drawn button every screen puts into its navigation bar: a stretched
// dark pill with a light bold title, or the back-arrow look.
class QVBarButton : public platform::Button {
public:
    // The height of every bar button.
    static constexpr double buttonHeight = 31;

    explicit QVBarButton(platform::Rect const& frame);
    QVBarButton(std::string text, double width);
    QVBarButton(std::shared_ptr<platform::Image> image, double width);

    // Switches to the back-arrow look; the title moves clear of the arrow.
    void setBackButton();
};
