/*
 * A pull-to-refresh header whose status text follows setState, with a last-updated label and a
 * spinner placed near its bottom edge. draw paints a bottom rule and, unless the spinner is
 * running, an arrow in the bottom band that flipImageAnimated turns around. Each setter marks the
 * view for redraw.
 */
#include "RefreshHeaderView.h"

#include "platform/graphics/Painter.h"

#include <ctime>

namespace platform {

namespace {

// Height of the band at the bottom of the view in which the arrow is centred.
constexpr double kBottomBand = 65;

std::shared_ptr<Label> makeLabel(Font const& font)
{
    auto label = std::make_shared<Label>();
    label->setFont(font);
    label->setTextColor(Color::rgb(0.34, 0.42, 0.52));
    label->setShadowColor(Color::white(0.9));
    label->setShadowOffset({ 0, 1 });
    label->setBackgroundColor(Color::clear());
    label->setTextAlignment(TextAlignment::Center);
    return label;
}

}

RefreshHeaderView::RefreshHeaderView(Rect const& frame)
    : View(frame)
    , m_status(makeLabel(Font::boldSystem(13)))
    , m_lastUpdated(makeLabel(Font::system(12)))
    , m_spinner(std::make_shared<ActivityIndicatorView>(ActivityIndicatorView::Style::Gray))
{
    setBackgroundColor(Color::rgb(0.89, 0.91, 0.93));
    addSubview(m_lastUpdated);
    addSubview(m_status);
    addSubview(m_spinner);
    // Starts in Pull, so the status label has text from the first draw.
    setState(State::Pull);
}

void RefreshHeaderView::setState(State state)
{
    m_state = state;
    switch (state) {
    case State::Pull:
        m_status->setText("Pull down to refresh...");
        break;
    case State::Release:
        m_status->setText("Release to refresh...");
        break;
    case State::Loading:
        m_status->setText("Loading...");
        break;
    }
    setNeedsDisplay();
}

void RefreshHeaderView::flipImageAnimated(bool)
{
    // Toggles rather than sets, so two calls restore the arrow; the animated flag is not used.
    m_flipped = !m_flipped;
    setNeedsDisplay();
}

void RefreshHeaderView::toggleActivityView(bool showing)
{
    if (showing)
        m_spinner->startAnimating();
    else
        m_spinner->stopAnimating();
    // A redraw is needed because draw leaves the arrow out while the spinner animates.
    setNeedsDisplay();
}

std::string RefreshHeaderView::shortDateAndTime(double unixTime)
{
    // Fractions of a second are dropped.
    std::time_t seconds = std::time_t(unixTime);
    std::tm local {};
    // If the conversion fails, the text is empty and the label reads just "Last Updated: ".
    if (!localtime_r(&seconds, &local))
        return {};
    // Twelve-hour clock: tm_hour 0 shows as 12 AM, and 13 shows as 1 PM.
    int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    int minute = local.tm_min % 60;
    std::string minutes = std::string(minute < 10 ? "0" : "") + std::to_string(minute);
    // Written as month/day/two-digit year: a year ending in 7 shows as "07", and a minute below 10
    // also gets a leading zero.
    return std::to_string(local.tm_mon + 1) + "/" + std::to_string(local.tm_mday) + "/" + (local.tm_year % 100 < 10 ? "0" : "")
        + std::to_string(local.tm_year % 100) + " " + std::to_string(hour) + ":" + minutes + (local.tm_hour < 12 ? " AM" : " PM");
}

void RefreshHeaderView::setLastRefreshDate(double unixTime)
{
    m_lastUpdated->setText("Last Updated: " + shortDateAndTime(unixTime));
}

void RefreshHeaderView::layoutSubviews()
{
    Rect area = bounds();
    // The labels and the spinner are placed relative to the bottom edge, so in a taller header
    // they stay at the bottom.
    m_lastUpdated->setFrame({ 0, area.height() - 30, area.width(), 20 });
    m_status->setFrame({ 0, area.height() - 48, area.width(), 20 });
    m_spinner->setFrame({ 25, area.height() - 38, 20, 20 });
}

void RefreshHeaderView::draw(Painter& painter, Rect const& rect)
{
    // A one-point rule along the bottom of `rect`.
    painter.fill(Rect { rect.x(), rect.maxY() - 1, rect.width(), 1 }, Color::rgb(0.34, 0.42, 0.52));
    if (m_spinner->isAnimating())
        return;
    // The arrow, in the band that shows while the table is pulled.
    double middle = rect.maxY() - kBottomBand / 2;
    double tip = m_flipped ? middle - 14 : middle + 14;
    double tail = m_flipped ? middle + 14 : middle - 14;
    Path arrow;
    arrow.moveTo({ 35, tail });
    arrow.lineTo({ 35, tip });
    arrow.moveTo({ 28, tip + (m_flipped ? 7 : -7) });
    arrow.lineTo({ 35, tip });
    arrow.lineTo({ 42, tip + (m_flipped ? 7 : -7) });
    painter.stroke(arrow, Color::rgb(0.34, 0.42, 0.52), 3);
}

}
