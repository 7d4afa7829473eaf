#include "AlertView.h"

#include "platform/graphics/Painter.h"
#include "platform/graphics/TextMeasurer.h"

#include <cmath>

namespace platform {

namespace {

constexpr double kBoxWidth = 284;
constexpr double kMargin = 12;
constexpr double kButtonHeight = 43;
Font const kTitleFont = Font::boldSystem(17);
Font const kMessageFont = Font::system(15);

}

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate, std::string cancelButtonTitle,
    std::vector<std::string> otherButtonTitles)
    : m_message(std::move(message))
    , m_delegate(std::move(delegate))
{
    m_title = std::move(title);
    if (!cancelButtonTitle.empty())
        m_cancelIndex = addButtonWithTitle(std::move(cancelButtonTitle));
    for (auto& other : otherButtonTitles) {
        int index = addButtonWithTitle(std::move(other));
        if (m_firstOther == kNoButton)
            m_firstOther = index;
    }
}

void AlertView::setMessage(std::string message)
{
    m_message = std::move(message);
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

Rect AlertView::boxFrame() const
{
    auto& measurer = TextMeasurer::shared();
    double textWidth = kBoxWidth - 2 * kMargin;
    double height = kMargin;
    if (!m_title.empty())
        height += measurer.sizeOf(m_title, kTitleFont, textWidth).height + 6;
    if (!m_message.empty())
        height += measurer.sizeOf(m_message, kMessageFont, textWidth).height + 6;
    std::size_t rows = m_titles.size() == 2 ? 1 : m_titles.size();
    height += double(rows) * (kButtonHeight + 8) + kMargin;
    Rect area = bounds();
    return { std::round(area.midX() - kBoxWidth / 2), std::round(area.midY() - height / 2), kBoxWidth, height };
}

void AlertView::layoutSubviews()
{
    Rect box = boxFrame();
    auto const& buttons = buttonViews();
    double top = box.maxY() - kMargin - (buttons.size() == 2 ? 1 : double(buttons.size())) * (kButtonHeight + 8) + 8;
    double width = box.width() - 2 * kMargin;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto const& button = buttons[i];
        button->setBackgroundColor(int(i) == m_cancelIndex ? Color::white(0.2) : Color::white(0.35));
        button->setCornerRadius(6);
        button->titleLabel().setFont(Font::boldSystem(17));
        if (buttons.size() == 2) {
            double half = (width - 8) / 2;
            button->setFrame({ box.x() + kMargin + double(i) * (half + 8), top, half, kButtonHeight });
        } else {
            button->setFrame({ box.x() + kMargin, top + double(i) * (kButtonHeight + 8), width, kButtonHeight });
        }
    }
}

void AlertView::draw(Painter& painter, Rect const&)
{
    Rect box = boxFrame();
    // Opaque: a text of the screen behind must never show through the
    // alert's own words.
    painter.fill(Path::roundedRect(box, 10), Color::rgb(0.08, 0.14, 0.32));
    painter.stroke(Path::roundedRect(box.insetBy(1, 1), 9), Color::white(0.9), 2);
    auto& measurer = TextMeasurer::shared();
    double textWidth = box.width() - 2 * kMargin;
    double y = box.y() + kMargin;
    TextStyle centred { TextAlignment::Center, LineBreakMode::WordWrap, 0 };
    if (!m_title.empty()) {
        double height = measurer.sizeOf(m_title, kTitleFont, textWidth).height;
        painter.drawText(m_title, kTitleFont, { box.x() + kMargin, y, textWidth, height }, Color::whiteColor(), centred);
        y += height + 6;
    }
    if (!m_message.empty()) {
        double height = measurer.sizeOf(m_message, kMessageFont, textWidth).height;
        painter.drawText(m_message, kMessageFont, { box.x() + kMargin, y, textWidth, height }, Color::whiteColor(), centred);
    }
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
    for (int index = 0; index < int(m_titles.size()); ++index) {
        if (index != m_cancelIndex)
            return index;
    }
    return m_cancelIndex;
}

}
