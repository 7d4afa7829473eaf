/*
 * Lays out a row of button segments across the screen width, with one-point divider images between
 * them, and tracks which one is selected. The constructor splits the width and calls addSegment
 * for each item. addSegment builds a button whose background is cut by createCapImage so that only
 * the outer ends show rounded caps. Touch down on a segment runs dimAllButtonsExcept, which stores
 * the new index, before the delegate hears of it; touch up only forwards the index.
 */
#include "QVSegmentedControl.h"

#include "platform/graphics/ImageCanvas.h"
#include "platform/graphics/ImageRegistry.h"
#include "platform/graphics/Painter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

#include <cmath>

using namespace platform;

QVSegmentedControl::QVSegmentedControl(std::vector<Item> const& items, std::weak_ptr<QVSegmentedControlDelegate> delegate, bool lastTabSmaller)
    : m_delegate(std::move(delegate))
{
    double screenWidth = Screen::bounds().width();
    setFrame({ 0, 0, screenWidth, kHeight });
    if (auto pattern = ImageRegistry::shared().named("segmentedControl.png"))
        setBackgroundPattern(pattern);

    std::size_t count = items.size();
    if (count == 0)
        return;
    // A small last tab needs a segment beside it to share the rest.
    if (count < 2)
        lastTabSmaller = false;
    // Room left for the segments after both margins and the count − 1 dividers; on a 320-point
    // screen with four items that is 320 − 12 − 3 = 305.
    double room = screenWidth - 2 * kMargin - double(count - 1) * kDividerWidth;
    // Equal shares are rounded up, so 305 / 4 gives 77 and the last segment ends at 317. With a
    // small last tab, the other three get (305 − 50) / 3 = 85 each, and the last segment starts at
    // 264 and ends at 314.
    double width = lastTabSmaller ? (room - kSmallLastTabWidth) / double(count - 1) : std::ceil(room / double(count));
    auto divider = ImageRegistry::shared().named("segmentedControlDivider.png");
    double x = kMargin;
    for (std::size_t index = 0; index < count; ++index) {
        bool last = index + 1 == count;
        addSegment(items[index], index, count, x, lastTabSmaller && last ? kSmallLastTabWidth : width);
        x += width;
        if (last)
            break;
        x += kDividerWidth;
        auto line = std::make_shared<ImageView>(divider);
        // The divider fills the one-point gap just after the segment, since x has already moved
        // past it.
        line->setFrame({ x - kDividerWidth, kSegmentTop, kDividerWidth, kSegmentHeight });
        addSubview(line);
    }
}

void QVSegmentedControl::addSegment(Item const& item, std::size_t index, std::size_t count, double x, double width)
{
    auto button = std::make_shared<Button>();
    button->setTag(int(index));
    if (auto const* title = std::get_if<std::string>(&item)) {
        button->setTitle(*title);
        button->setTitleColor(Color::white(169.0 / 255.0));
        button->setTitleShadowColor(Color::black());
        button->titleLabel().setShadowOffset({ 0, -1 });
        button->titleLabel().setFont(Font::boldSystem(12));
    } else if (auto const* image = std::get_if<std::shared_ptr<Image>>(&item)) {
        button->setImage(*image);
    }

    // Index 0 is tested first, so a single segment gets the left-end cap.
    int cap = index == 0 ? LeftEnd : index + 1 == count ? RightEnd
                                                        : Middle;
    // A negative width, which too many items for the screen would give, becomes a zero-width
    // image.
    auto unsignedWidth = static_cast<unsigned>(std::max(width, 0.0));
    auto& images = ImageRegistry::shared();
    if (auto normal = images.named("segmentedControlButton.png"))
        button->setBackgroundImage(createCapImage(*normal->stretchable(kCapWidth, 0), cap, kCapWidth, unsignedWidth));
    if (auto pressed = images.named("segmentedControlButtonPressed.png")) {
        auto background = createCapImage(*pressed->stretchable(kCapWidth, 0), cap, kCapWidth, unsignedWidth);
        // The pressed picture serves every listed non-normal state, so a disabled (that is,
        // selected) segment looks held down.
        button->setBackgroundImage(background, Highlighted);
        button->setBackgroundImage(background, Disabled);
        button->setBackgroundImage(background, Selected);
        button->setBackgroundImage(background, Selected | Highlighted);
        button->setBackgroundImage(background, Highlighted | Disabled);
    }
    button->setAdjustsImageWhenHighlighted(false);
    button->addTarget(m_lifetime, TouchDown, [this](Control& sender) { touchDownAction(static_cast<Button&>(sender)); });
    button->addTarget(m_lifetime, TouchUpInside, [this](Control& sender) { touchUpInsideAction(static_cast<Button&>(sender)); });
    button->setFrame({ x, kSegmentTop, width, kSegmentHeight });
    // The first segment starts selected.
    if (index == 0)
        button->setEnabled(false);
    m_buttons.push_back(button);
    addSubview(button);
}

std::shared_ptr<Image> QVSegmentedControl::createCapImage(Image const& image, int cap, int capWidth, unsigned buttonWidth)
{
    double height = image.size().height;
    double width = double(buttonWidth);
    double capPoints = double(capWidth);
    ImageCanvas canvas({ width, height }, Screen::scale());
    // The unwanted caps fall outside the canvas.
    switch (cap) {
    case LeftEnd:
        canvas.painter().drawImage(image, { 0, 0, width + capPoints, height });
        break;
    case Middle:
        // With a 77-point button and 6-point caps, the image is drawn from −6 to 83, so both caps
        // lie outside the 0 to 77 canvas.
        canvas.painter().drawImage(image, { -capPoints, 0, width + 2 * capPoints, height });
        break;
    case RightEnd:
        canvas.painter().drawImage(image, { -double(kCapWidth), 0, width + capPoints, height });
        break;
    default:
        break;
    }
    return canvas.finish();
}

void QVSegmentedControl::setSelectedSegmentIndex(std::size_t index)
{
    if (index >= m_buttons.size())
        return;
    m_selectedSegmentIndex = index;
    dimAllButtonsExcept(*m_buttons[index]);
}

void QVSegmentedControl::dimAllButtonsExcept(Button const& button)
{
    // The index comes from the tag, which addSegment set to the segment's position; a negative tag
    // counts as 0.
    m_selectedSegmentIndex = std::size_t(std::max(button.tag(), 0));
    for (auto const& segment : m_buttons) {
        segment->setEnabled(segment->tag() != button.tag());
        // Clearing Selected on every segment ends any tappable state left by
        // setSelectedSegmentTappable.
        segment->setSelected(false);
    }
}

void QVSegmentedControl::setSelectedSegmentTappable(bool tappable)
{
    // Nothing happens while the control has no segments.
    if (m_selectedSegmentIndex >= m_buttons.size())
        return;
    auto const& selected = m_buttons[m_selectedSegmentIndex];
    // Enabled and Selected together keep the pressed background, because Selected also uses the
    // pressed picture, while letting touches through.
    selected->setEnabled(tappable);
    selected->setSelected(tappable);
}

void QVSegmentedControl::touchDownAction(Button& button)
{
    // The selection moves first, so a delegate reading selectedSegmentIndex sees the touched
    // segment.
    dimAllButtonsExcept(button);
    // The delegate may let the control go while it answers.
    auto keepAlive = weak_from_this().lock();
    if (auto listener = delegate())
        listener->touchDownAtSegmentIndex(positionOf(button));
    // The delegate is looked up again, since the first call may have released it.
    if (auto listener = delegate())
        listener->segmentAction(button);
}

void QVSegmentedControl::touchUpInsideAction(Button& button)
{
    if (auto listener = delegate())
        listener->touchUpInsideSegmentIndex(positionOf(button));
}

int QVSegmentedControl::positionOf(Button const& button) const
{
    for (std::size_t index = 0; index < m_buttons.size(); ++index) {
        if (m_buttons[index].get() == &button)
            return int(index);
    }
    // Returns −1 for a button that is not one of this control's segments.
    return -1;
}
