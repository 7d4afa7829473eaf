/*
 * Lays out and draws a centred alert box on ButtonPanel. layout() is the one place sizes are
 * worked out: it measures title and message, allots button rows, and shrinks the shown message so
 * the box fits the screen. layoutSubviews uses it to place the buttons and to create or drop a
 * ScrollView holding the message as a Label. draw uses it to paint the box, the title and, when it
 * does not scroll, the message. Delegate events go through weak pointers.
 */
#include "AlertView.h"

#include "platform/foundation/DisplayText.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/TextMeasurer.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr double kBoxWidth = 284;
constexpr double kMargin = 12;
constexpr double kButtonHeight = 43;
// Kept free above and below a box as tall as the screen.
constexpr double kScreenMargin = 10;
Font const kTitleFont = Font::boldSystem(17);
Font const kMessageFont = Font::system(15);

}

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate, std::string cancelButtonTitle,
    std::vector<std::string> otherButtonTitles)
    : m_message(shownTextWithEllipsis(message, kLongestMessage))
    , m_delegate(std::move(delegate))
{
    m_title = shownTextWithEllipsis(title, kLongestTitle);
    // Cancel is added before the others, so it takes index 0.
    if (!cancelButtonTitle.empty())
        m_cancelIndex = addButtonWithTitle(std::move(cancelButtonTitle));
    for (auto& other : otherButtonTitles) {
        int index = addButtonWithTitle(std::move(other));
        if (m_firstOther == kNoButton)
            m_firstOther = index;
    }
}

// The new message is shortened like the constructor's, and asking for layout lets the scroller be
// made or dropped and the box resized for its length.
void AlertView::setMessage(std::string message)
{
    m_message = shownTextWithEllipsis(message, kLongestMessage);
    setNeedsLayout();
}

void AlertView::show()
{
    open(nullptr);
}

std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts()
{
    std::vector<std::shared_ptr<AlertView>> alerts;
    for (auto const& panel : openPanels()) {
        if (auto alert = std::dynamic_pointer_cast<AlertView>(panel))
            alerts.push_back(alert);
    }
    return alerts;
}

AlertView::Layout AlertView::layout() const
{
    auto& measurer = TextMeasurer::shared();
    double const textWidth = kBoxWidth - 2 * kMargin;
    double const titleHeight = m_title.empty() ? 0 : measurer.sizeOf(m_title, kTitleFont, textWidth).height + 6;
    double const messageHeight = m_message.empty() ? 0 : measurer.sizeOf(m_message, kMessageFont, textWidth).height;
    // Exactly two buttons share one row side by side; any other count gets one row each, so three
    // buttons give 3 × 51 = 153 points.
    std::size_t const rows = m_titles.size() == 2 ? 1 : m_titles.size();
    double const buttonsHeight = double(rows) * (kButtonHeight + 8);
    double const fixedHeight = kMargin + titleHeight + (m_message.empty() ? 0 : 6) + buttonsHeight + kMargin;
    Rect const area = bounds();
    // The box never grows past the screen: the message gives up the room
    // and scrolls within what is left.
    double const room = std::max(area.height() - 2 * kScreenMargin, fixedHeight);
    // On a 480-point screen with fixedHeight 120 and messageHeight 500: room is 460, 340 of the
    // message shows, the box is 460 tall and scrolls. If fixedHeight alone passes the screen, room
    // equals it and no message shows.
    double const shownMessage = std::min(messageHeight, room - fixedHeight);
    double const height = fixedHeight + shownMessage;
    Layout layout;
    // The origin is rounded to whole points; the size is not.
    layout.box = { std::round(area.midX() - kBoxWidth / 2), std::round(area.midY() - height / 2), kBoxWidth, height };
    // The 6 points between title and message are already counted in titleHeight.
    layout.message = { layout.box.x() + kMargin, layout.box.y() + kMargin + titleHeight, textWidth, shownMessage };
    layout.messageHeight = messageHeight;
    layout.scrolls = shownMessage < messageHeight;
    return layout;
}

void AlertView::layoutSubviews()
{
    Layout const shape = layout();
    Rect const box = shape.box;
    if (shape.scrolls) {
        // The scroller and label are made once and reused while the message keeps scrolling. When
        // it fits again they are dropped, and draw paints the message itself.
        if (!m_messageScroller) {
            m_messageScroller = std::make_shared<ScrollView>();
            m_messageScroller->setBackgroundColor(Color::clear());
            m_messageLabel = std::make_shared<Label>();
            m_messageLabel->setBackgroundColor(Color::clear());
            m_messageLabel->setTextColor(Color::whiteColor());
            m_messageLabel->setFont(kMessageFont);
            m_messageLabel->setNumberOfLines(0);
            m_messageLabel->setLineBreakMode(LineBreakMode::WordWrap);
            m_messageLabel->setTextAlignment(TextAlignment::Center);
            m_messageScroller->addSubview(m_messageLabel);
            addSubview(m_messageScroller);
        }
        m_messageScroller->setFrame(shape.message);
        m_messageScroller->setContentSize({ shape.message.width(), shape.messageHeight });
        m_messageLabel->setText(m_message);
        m_messageLabel->setFrame({ 0, 0, shape.message.width(), shape.messageHeight });
    } else if (m_messageScroller) {
        m_messageScroller->removeFromSuperview();
        m_messageScroller.reset();
        m_messageLabel.reset();
    }
    auto const& buttons = buttonViews();
    // Uses the same row count as layout(). The + 8 takes back the gap after the last row, so the
    // last button ends kMargin above the box's bottom.
    double top = box.maxY() - kMargin - (buttons.size() == 2 ? 1 : double(buttons.size())) * (kButtonHeight + 8) + 8;
    double width = box.width() - 2 * kMargin;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto const& button = buttons[i];
        button->setBackgroundColor(int(i) == m_cancelIndex ? Color::white(0.2) : Color::white(0.35));
        button->setCornerRadius(6);
        button->titleLabel().setFont(Font::boldSystem(17));
        if (buttons.size() == 2) {
            // With the 260-point width, each of two buttons is 126 wide and the second starts 134
            // points right of the first.
            double half = (width - 8) / 2;
            button->setFrame({ box.x() + kMargin + double(i) * (half + 8), top, half, kButtonHeight });
        } else {
            button->setFrame({ box.x() + kMargin, top + double(i) * (kButtonHeight + 8), width, kButtonHeight });
        }
    }
}

void AlertView::draw(Painter& painter, Rect const&)
{
    Layout const shape = layout();
    Rect const box = shape.box;
    // Opaque: a text of the screen behind must never show through the
    // alert's own words.
    painter.fill(Path::roundedRect(box, 10), Color::rgb(0.08, 0.14, 0.32));
    painter.stroke(Path::roundedRect(box.insetBy(1, 1), 9), Color::white(0.9), 2);
    auto& measurer = TextMeasurer::shared();
    double textWidth = box.width() - 2 * kMargin;
    double y = box.y() + kMargin;
    TextStyle centred { TextAlignment::Center, LineBreakMode::WordWrap, 0 };
    if (!m_title.empty()) {
        // The title is drawn at its measured height; the 6 points layout() adds stay as the gap
        // below it.
        double height = measurer.sizeOf(m_title, kTitleFont, textWidth).height;
        painter.drawText(m_title, kTitleFont, { box.x() + kMargin, y, textWidth, height }, Color::whiteColor(), centred);
    }
    // A message that scrolls is drawn by its scroller.
    if (!m_message.empty() && !shape.scrolls)
        painter.drawText(m_message, kMessageFont, shape.message, Color::whiteColor(), centred);
}

void AlertView::tellClicked(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->alertViewClickedButton(*this, index);
}

void AlertView::tellWillDismiss(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->alertViewWillDismiss(*this, index);
}

void AlertView::tellDidDismiss(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->alertViewDidDismiss(*this, index);
}

int AlertView::defaultButtonIndex() const
{
    // Picks the first index that is not cancel: with cancel at 0 and one other button, that is 1.
    // A lone cancel button falls through to m_cancelIndex.
    for (int index = 0; index < int(m_titles.size()); ++index) {
        if (index != m_cancelIndex)
            return index;
    }
    return m_cancelIndex;
}

}
