/*
 * Styles the navigation bar button: stretchable normal and pressed backgrounds, title colours for
 * each state, and a shadowed bold title. The text and image constructors go through the frame
 * constructor with the fixed bar height. setBackButton changes only the backgrounds and the title
 * inset.
 */
#include "QVBarButton.h"

#include "platform/graphics/ImageRegistry.h"

using namespace platform;

namespace {

// Only the left cap is given, with a top cap of 0. A missing image leaves that state's background
// unchanged.
void setStretchableBackground(Button& button, char const* name, int leftCap, ControlStates state)
{
    if (auto image = ImageRegistry::shared().named(name))
        button.setBackgroundImage(image->stretchable(leftCap, 0), state);
}

}

QVBarButton::QVBarButton(Rect const& frame)
    : Button(frame)
{
    setStretchableBackground(*this, "navBarButton.png", 6, Normal);
    setStretchableBackground(*this, "navBarButtonPressed.png", 7, Highlighted);
    setTitleColor(Color::white(210.0 / 255.0));
    setTitleColor(Color::gray(), Highlighted);
    setTitleColor(Color::gray(), Disabled);
    setTitleShadowColor(Color::black().withAlpha(0.6));
    titleLabel().setShadowOffset({ 0, -1 });
    titleLabel().setFont(Font::boldSystem(12));
    setOpaque(false);
}

QVBarButton::QVBarButton(std::string text, double width)
    : QVBarButton(Rect { 0, 0, width, buttonHeight })
{
    setTitle(std::move(text));
}

QVBarButton::QVBarButton(std::shared_ptr<Image> image, double width)
    : QVBarButton(Rect { 0, 0, width, buttonHeight })
{
    setImage(std::move(image));
}

void QVBarButton::setBackButton()
{
    // The wider 16-point caps keep the arrow end of the picture from stretching.
    setStretchableBackground(*this, "navBarBack.png", 16, Normal);
    setStretchableBackground(*this, "navBarBackPressed.png", 16, Highlighted);
    // Moves the title 7 points right, clear of the arrow.
    setTitleEdgeInsets({ 0, 7, 0, 0 });
}
