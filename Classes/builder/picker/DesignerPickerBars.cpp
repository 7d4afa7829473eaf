/*
 * Builds the picker's two header strips onto a sheet and keeps handles to the pieces it will
 * update later. buildTitleBar stacks the header and section-strip pictures, then the title label,
 * the icon and Done. buildSectionButtons centres Browse and Upload on the strip, and selectSection
 * moves the selection by tag. Button taps run the closures copied from Actions, registered with
 * its owner as the target. Calling buildSectionButtons again appends another pair to
 * m_sectionButtons.
 */
#include "DesignerPickerBars.h"

#include "platform/graphics/ImageRegistry.h"
#include "platform/ui/ImageView.h"

#include <cmath>

using namespace platform;

namespace {

// Converts 0–255 channel values to the 0–1 range Color::rgb takes.
Color rgb255(int red, int green, int blue)
{
    return Color::rgb(red / 255.0, green / 255.0, blue / 255.0);
}

std::shared_ptr<Image> named(char const* name)
{
    return ImageRegistry::shared().named(name);
}

}

void DesignerPickerBars::buildTitleBar(View& sheet, double width, int imageType, std::string const& appTitle, AppIcon const& appIcon,
    Actions const& actions)
{
    // The 45-point header starts at the top, and the 37-point section strip sits directly below it
    // from y 45.
    auto header = std::make_shared<ImageView>(Rect { 0, 0, width, 45 });
    header->setImage(named("builderPickerHeader.png"));
    sheet.addSubview(header);
    auto sections = std::make_shared<ImageView>(Rect { 0, 45, width, 37 });
    sections->setImage(named("builderPickerSections.png"));
    sheet.addSubview(sections);

    // The label starts at x 14 for the picture kinds. For an application picker it moves to x 45,
    // clear of the 27-point icon at x 10.
    m_headerLabel = std::make_shared<Label>(Rect { 14, 12, width - 100, 20 });
    m_headerLabel->setFont(Font::boldSystem(16));
    m_headerLabel->setTextColor(rgb255(163, 163, 163));
    m_headerLabel->setBackgroundColor(Color::clear());
    m_headerLabel->setShadowColor(Color::black());
    m_headerLabel->setShadowOffset({ 0, 1 });
    sheet.addSubview(m_headerLabel);

    // The icon view is always added but is filled only for an application picker.
    m_headerIcon = std::make_shared<QVNetworkImageView>(Rect { 10, 9, 27, 27 });
    sheet.addSubview(m_headerIcon);

    // Done is 59 points wide, with its right edge 10 points from the sheet's right.
    m_doneButton = barButton({ width - 69, 9, 59, 26 }, "Done");
    // The closure holds its own copy of `done`, and an empty function makes the tap do nothing.
    m_doneButton->addTarget(actions.owner, TouchUpInside, [done = actions.done](Control&) {
        if (done)
            done();
    });
    sheet.addSubview(m_doneButton);

    // Kind 3 is titled "Dock"; every other nonzero kind is titled "Backgrounds". Only kind 0 gets
    // an application's title and icon.
    if (imageType != 0) {
        m_headerLabel->setText(imageType == 3 ? "Dock" : "Backgrounds");
        return;
    }
    m_headerLabel->setText(appTitle);
    m_headerLabel->setFrame({ 45, 12, width - 130, 20 });
    showAppIcon(*m_headerIcon, appIcon);
}

// The editor passes an empty frame here and places the button itself later.
std::shared_ptr<Button> DesignerPickerBars::barButton(Rect const& frame, std::string title)
{
    auto button = std::make_shared<Button>(frame);
    button->setTitle(std::move(title), Normal);
    button->setTitleColor(rgb255(200, 200, 200), Normal);
    button->setTitleShadowColor(Color::white(0, 0.75), Normal);
    button->titleLabel().setShadowOffset({ 0, -1 });
    button->titleLabel().setFont(Font::boldSystem(13));
    // If either picture is missing, the button keeps its default background for that state.
    if (auto face = named("builderPickerDone.png"))
        button->setBackgroundImage(face->stretchable(5, 5), Normal);
    if (auto pressed = named("builderPickerDonePressed.png"))
        button->setBackgroundImage(pressed->stretchable(5, 5), Highlighted);
    return button;
}

void DesignerPickerBars::buildSectionButtons(View& sheet, double width, Actions const& actions)
{
    static constexpr char const* kTitles[] = { "Browse", "Upload" };
    int const count = 2;
    auto selected = named("builderPickerSectionSelected.png");
    for (int index = 0; index < count; ++index) {
        // The pair is centred in 100-point columns. For example, at width 320, floor((320 - 200) /
        // 2) = 60, which puts Browse at x 65 and Upload at x 165.
        auto button = std::make_shared<Button>(Rect { std::floor((width - count * 100) / 2) + index * 100 + 5, 45, 80, 35 });
        // The tag is the section index that the callback reports and selectSection compares
        // against.
        button->setTag(index);
        button->setTitle(kTitles[index], Normal);
        if (selected) {
            button->setBackgroundImage(selected->stretchable(9, 11), Selected);
            // The same picture is used for selected and selected-while-pressed, so pressing the
            // shown section doesn't change its look.
            button->setBackgroundImage(selected->stretchable(9, 11), Selected | Highlighted);
        }
        button->setTitleColor(Color::whiteColor(), Highlighted);
        button->setTitleColor(Color::whiteColor(), Selected);
        button->setTitleColor(Color::whiteColor(), Selected | Highlighted);
        button->setTitleColor(rgb255(120, 120, 120), Normal);
        button->setTitleShadowColor(Color::white(0, 0.4), Normal);
        button->titleLabel().setShadowOffset({ 0, -1 });
        button->titleLabel().setFont(Font::boldSystem(12));
        // Each button's closure captures its own index by value.
        button->addTarget(actions.owner, TouchUpInside, [pressed = actions.section, index](Control&) {
            if (pressed)
                pressed(index);
        });
        // "Browse" shows first.
        button->setSelected(index == 0);
        sheet.addSubview(button);
        m_sectionButtons.push_back(button);
    }
}

// A section that matches no tag leaves both buttons unselected.
void DesignerPickerBars::selectSection(int section)
{
    for (auto const& button : m_sectionButtons)
        button->setSelected(button->tag() == section);
}
