/*
 * Builds an action sheet on ButtonPanel. The constructor adds buttons in index order: destructive,
 * then others, then cancel. sheetFrame sizes a panel pinned to the bottom of the bounds from the
 * title's measured height and the button count. layoutSubviews stacks and colours the button views
 * down that panel, and draw paints its background and title. The tell* overrides forward button
 * and dismissal events to the delegate only while it is still alive.
 */
#include "ActionSheet.h"

#include "platform/foundation/DisplayText.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/TextMeasurer.h"

namespace platform {

namespace {

constexpr double kMargin = 20;
constexpr double kButtonHeight = 44;
constexpr double kGap = 8;
Font const kTitleFont = Font::system(13);

}

ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate, std::string cancelButtonTitle,
    std::string destructiveButtonTitle, std::vector<std::string> otherButtonTitles)
    : m_delegate(std::move(delegate))
{
    // The title is shortened to kLongestTitle, with an ellipsis, before it is stored.
    m_title = shownTextWithEllipsis(title, kLongestTitle);
    if (!destructiveButtonTitle.empty())
        m_destructiveIndex = addButtonWithTitle(std::move(destructiveButtonTitle));
    for (auto& other : otherButtonTitles) {
        int index = addButtonWithTitle(std::move(other));
        // Only the first other button's index is kept, so it stays kNoButton when no other titles
        // are given.
        if (m_firstOther == kNoButton)
            m_firstOther = index;
    }
    // Cancel is added last, so it takes the highest index and sits at the bottom of the sheet.
    if (!cancelButtonTitle.empty())
        m_cancelIndex = addButtonWithTitle(std::move(cancelButtonTitle));
}

void ActionSheet::showInView(std::shared_ptr<View> const& view)
{
    // Held weakly, so shownFrom() answers null once that view is freed.
    m_shownFrom = view;
    open(view);
}

void ActionSheet::showFromTabBar(std::shared_ptr<View> const& tabBar)
{
    showInView(tabBar);
}

std::vector<std::shared_ptr<ActionSheet>> ActionSheet::visibleSheets()
{
    std::vector<std::shared_ptr<ActionSheet>> sheets;
    for (auto const& panel : openPanels()) {
        if (auto sheet = std::dynamic_pointer_cast<ActionSheet>(panel))
            sheets.push_back(sheet);
    }
    return sheets;
}

Rect ActionSheet::sheetFrame() const
{
    Rect area = bounds();
    // With no title and three buttons, one of them cancel: 8 + 3 × (44 + 8) + 8 + 8 = 180, so the
    // sheet's top is 180 points above the bottom of the bounds.
    double height = kGap;
    if (!m_title.empty())
        height += TextMeasurer::shared().sizeOf(m_title, kTitleFont, area.width() - 2 * kMargin).height + kGap * 2;
    height += double(m_titles.size()) * (kButtonHeight + kGap) + kGap;
    if (m_cancelIndex != kNoButton)
        height += kGap;
    return { 0, area.maxY() - height, area.width(), height };
}

void ActionSheet::layoutSubviews()
{
    Rect sheet = sheetFrame();
    // Follows the same steps as sheetFrame so the buttons fill the height it worked out; a change
    // to one needs the same change in the other.
    double y = sheet.y() + kGap;
    if (!m_title.empty())
        y += TextMeasurer::shared().sizeOf(m_title, kTitleFont, sheet.width() - 2 * kMargin).height + kGap * 2;
    auto const& buttons = buttonViews();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto const& button = buttons[i];
        int index = int(i);
        // This extra gap before cancel matches the one sheetFrame adds for it.
        if (index == m_cancelIndex)
            y += kGap;
        button->setBackgroundColor(index == m_destructiveIndex ? Color::rgb(0.75, 0.1, 0.1)
                : index == m_cancelIndex                       ? Color::white(0.15)
                                                               : Color::white(0.9));
        // White titles go on the red destructive and dark cancel buttons, black titles on the
        // light ones.
        button->setTitleColor(index == m_destructiveIndex || index == m_cancelIndex ? Color::whiteColor() : Color::black());
        button->titleLabel().setFont(Font::boldSystem(19));
        button->setCornerRadius(8);
        button->setFrame({ kMargin, y, sheet.width() - 2 * kMargin, kButtonHeight });
        y += kButtonHeight + kGap;
    }
}

void ActionSheet::draw(Painter& painter, Rect const&)
{
    Rect sheet = sheetFrame();
    painter.fill(sheet, Color::rgb(0.2, 0.22, 0.26, 0.95));
    if (m_title.empty())
        return;
    Rect text { kMargin, sheet.y() + kGap * 2, sheet.width() - 2 * kMargin, sheet.height() };
    painter.drawText(m_title, kTitleFont, text, Color::white(0.85), { TextAlignment::Center, LineBreakMode::WordWrap, 0 });
}

void ActionSheet::tellClicked(int index)
{
    // lock() answers null once the delegate is freed, so events for a delegate that is gone are
    // dropped.
    if (auto delegate = m_delegate.lock())
        delegate->actionSheetClickedButton(*this, index);
}

void ActionSheet::tellWillDismiss(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->actionSheetWillDismiss(*this, index);
}

void ActionSheet::tellDidDismiss(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->actionSheetDidDismiss(*this, index);
}

}
