/*
 * Supplies the rounded pictures behind grouped rows. imagesFor picks a background and a pressed
 * picture name for each position, and rowImage loads one from the shared registry and may stretch
 * it. show puts both pictures into the tagged image views that addBackgroundHolders placed in a
 * cell's two background views, so a cell needs its holders before show changes anything. Separator
 * cells are built or reused on their own, with the middle picture behind a thin line.
 */
#include "GroupedRowPictures.h"

#include "platform/graphics/ImageRegistry.h"
#include "platform/ui/ImageView.h"

using namespace platform;

namespace {

// The two picture names and the top cap for one position; the pressed name equals the background
// name only for Screenshot.
struct RowImages {
    char const* background;
    char const* pressed;
    // -1 leaves the picture unstretched.
    int topCap;
};

// Top stretches with cap 9 and Bottom with cap 0, while Middle and Both are used as they are.
// Screenshot, and any value outside the enum, falls through to the screenshot picture for both
// states.
RowImages imagesFor(GroupedRowPictures::Position position)
{
    switch (position) {
    case GroupedRowPictures::Position::Top:
        return { "viewThemeCellTop.png", "viewThemeCellTopPressed.png", 9 };
    case GroupedRowPictures::Position::Middle:
        return { "viewThemeCellMiddle.png", "viewThemeCellMiddlePressed.png", -1 };
    case GroupedRowPictures::Position::Bottom:
        return { "viewThemeCellBottom.png", "viewThemeCellBottomPressed.png", 0 };
    case GroupedRowPictures::Position::Both:
        return { "viewThemeCellBoth.png", "viewThemeCellBothPressed.png", -1 };
    case GroupedRowPictures::Position::Screenshot:
        break;
    }
    return { "viewThemeScreenshot.png", "viewThemeScreenshot.png", -1 };
}

// Answers null when the registry has no such picture, and the plain image when the cap is
// negative. For example, topCap 9 passes 0 and 9 to stretchable.
std::shared_ptr<Image> rowImage(char const* name, int topCap)
{
    auto image = ImageRegistry::shared().named(name);
    if (image && topCap >= 0)
        return image->stretchable(0, topCap);
    return image;
}

}

std::shared_ptr<View> GroupedRowPictures::backgroundHolder(Rect const& frame, int tag)
{
    // The image view gets the holder's own frame, so it sits at frame's origin inside the holder;
    // addBackgroundHolders always passes an origin of 0,0.
    auto holder = std::make_shared<View>(frame);
    auto picture = std::make_shared<ImageView>(frame);
    picture->setTag(tag);
    holder->addSubview(picture);
    return holder;
}

void GroupedRowPictures::addBackgroundHolders(TableViewCell& cell, Size size)
{
    Rect const frame { 0, 0, size.width, size.height };
    cell.setBackgroundView(backgroundHolder(frame, kBackgroundImageTag));
    cell.setSelectedBackgroundView(backgroundHolder(frame, kSelectedBackgroundImageTag));
}

// rows == 1 is tested first, so a lone row is Both rather than Bottom. For example, with rows 3,
// row 0 is Top, row 1 is Middle and row 2 is Bottom.
GroupedRowPictures::Position GroupedRowPictures::positionOf(int row, int rows)
{
    if (rows == 1)
        return Position::Both;
    if (row == rows - 1)
        return Position::Bottom;
    if (row == 0)
        return Position::Top;
    return Position::Middle;
}

void GroupedRowPictures::show(TableViewCell& cell, Position position, Rect const& frame, bool selectable)
{
    RowImages const images = imagesFor(position);
    // Either holder may be missing, or may have no ImageView under its tag; that half is then
    // skipped without notice.
    if (auto holder = cell.backgroundView()) {
        if (auto background = std::dynamic_pointer_cast<ImageView>(holder->viewWithTag(kBackgroundImageTag))) {
            background->setFrame(frame);
            background->setImage(rowImage(images.background, images.topCap));
        }
    }
    if (auto holder = cell.selectedBackgroundView()) {
        if (auto pressed = std::dynamic_pointer_cast<ImageView>(holder->viewWithTag(kSelectedBackgroundImageTag))) {
            pressed->setFrame(frame);
            // A row that cannot be selected shows its background picture in the pressed state too,
            // so a press shows no change.
            pressed->setImage(rowImage(selectable ? images.pressed : images.background, images.topCap));
        }
    }
}

std::shared_ptr<TableViewCell> GroupedRowPictures::separatorCell(TableView& table)
{
    // A reused separator keeps everything set up below; only a new one is built.
    if (auto cell = table.dequeueReusableCellWithIdentifier(kSeparatorCell))
        return cell;
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kSeparatorCell);
    cell->setClipsToBounds(true);
    // The row pictures are rounded and inset; the list shows around them.
    cell->setOpaque(false);
    cell->setBackgroundColor(Color::clear());
    auto middle = ImageRegistry::shared().named("viewThemeCellMiddle.png");
    // The background and the selected background both show the middle picture, so a pressed
    // separator looks the same as an unpressed one.
    cell->setBackgroundView(std::make_shared<ImageView>(middle));
    cell->setSelectedBackgroundView(std::make_shared<ImageView>(middle));
    auto line = std::make_shared<ImageView>(ImageRegistry::shared().named("profileSeparator.png"));
    // The line is fixed at 8 points in, 303 wide and 2 tall; clipping keeps it within a shorter
    // row.
    line->setFrame({ 8, 0, 303, 2 });
    cell->contentView()->addSubview(line);
    return cell;
}
