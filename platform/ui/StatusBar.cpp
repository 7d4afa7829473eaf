/*
 * Draws the status bar as a black strip with the spinner at its left and the time text centred.
 * While no fixed time is set, it is redrawn once a minute through a main run loop timer. Each draw
 * arms that timer only if none is pending. The timer's callback clears the handle and asks for a
 * redraw, which arms the next one. The destructor cancels a timer that is still pending.
 */
#include "StatusBar.h"

#include "platform/foundation/SharedResets.h"
#include "platform/graphics/Painter.h"

#include <cmath>
#include <ctime>

namespace platform {

namespace {

constexpr double kSpinnerSide = 14;
constexpr double kSpinnerLeft = 6;

}

StatusBar::StatusBar()
    : View(Rect { 0, 0, 320, kHeight })
    , m_activity(std::make_shared<ActivityIndicatorView>(ActivityIndicatorView::Style::White))
{
    setBackgroundColor(Color::black());
    // A touch on the bar belongs to nothing below it.
    setUserInteractionEnabled(true);
    m_activity->setFrame({ kSpinnerLeft, (kHeight - kSpinnerSide) / 2, kSpinnerSide, kSpinnerSide });
    addSubview(m_activity);
}

StatusBar::~StatusBar()
{
    // A pending timer is cancelled so that its callback, which captures this, is not left
    // scheduled past the bar's life.
    if (m_minuteTimer)
        RunLoop::main().cancel(m_minuteTimer);
}

void StatusBar::setNetworkActivityIndicatorVisible(bool visible)
{
    // No change, no redraw.
    if (visible == m_activity->isAnimating())
        return;
    if (visible)
        m_activity->startAnimating();
    else
        m_activity->stopAnimating();
    setNeedsDisplay();
}

namespace {

std::string& fixedTime()
{
    static std::string time;
    return time;
}

}

void StatusBar::setFixedTime(std::string time)
{
    fixedTime() = std::move(time);
    // Also registers a reset at the State stage that empties the fixed time, back to the clock.
    registerReset(ResetStage::State, "StatusBar fixed time", [] { fixedTime().clear(); });
}

std::string StatusBar::timeText() const
{
    if (!fixedTime().empty())
        return fixedTime();
    // The run loop's clock is cut to whole seconds and turned into local time; hour 0 shows as 12
    // AM and hour 13 as 1 PM.
    std::time_t seconds = std::time_t(std::floor(RunLoop::main().unixTime()));
    std::tm local {};
    localtime_r(&seconds, &local);
    char text[16];
    // The handset's twelve-hour clock, with no leading zero.
    int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    std::snprintf(text, sizeof text, "%d:%02d %s", hour, local.tm_min, local.tm_hour < 12 ? "AM" : "PM");
    return text;
}

void StatusBar::layoutSubviews()
{
    m_activity->setFrame({ kSpinnerLeft, (bounds().height() - kSpinnerSide) / 2, kSpinnerSide, kSpinnerSide });
}

void StatusBar::draw(Painter& painter, Rect const& rect)
{
    painter.drawText(timeText(), Font::boldSystem(14), rect.insetBy(0, 2), Color::whiteColor(), TextStyle { TextAlignment::Center });
    if (fixedTime().empty())
        scheduleNextMinute();
}

// The time is drawn again when the minute turns, and only then.
void StatusBar::scheduleNextMinute()
{
    auto& loop = RunLoop::main();
    // Already armed: another draw within the same minute adds no second timer.
    if (m_minuteTimer && loop.isScheduled(m_minuteTimer))
        return;
    double seconds = loop.unixTime();
    // Seconds left in the current minute: at 125.3 s, fmod gives 5.3, so the timer fires 54.7 s
    // later, as the minute turns.
    double untilNextMinute = 60 - std::fmod(seconds, 60);
    m_minuteTimer = loop.after(untilNextMinute, weak_from_this(), [this] {
        m_minuteTimer = 0;
        setNeedsDisplay();
    });
}

}
