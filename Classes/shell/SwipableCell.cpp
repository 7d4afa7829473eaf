#include "SwipableCell.h"

#include "platform/graphics/ImageRegistry.h"

using namespace platform;

void SwipableCell::setTitle(std::string title, std::string date)
{
    themeNameLabel()->setText(std::move(title));
    dateLabel()->setText(std::move(date));
    setNeedsDisplay();
}

void SwipableCell::drawContentView(Rect const&)
{
    // Drawing happens often; a background set again to the same picture or
    // colour would ask for yet another drawing.
    auto background = ImageRegistry::shared().named(isSelected() ? "cellBackSelected.png" : "cellBack.png");
    if (rowBG()->image() != background)
        rowBG()->setImage(background);
    setOpaque(false);
    if (backgroundColor() != Color::clear())
        setBackgroundColor(Color::clear());
}
