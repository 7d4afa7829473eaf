#pragma once

#include "ActivityIndicatorView.h"
#include "Screen.h"

#include "platform/foundation/RunLoop.h"

#include <memory>
#include <string>

namespace platform {

// The handset's status bar across the top of the window: the time of day in
// its middle and, while the application asks for it, the network activity
// spinner at its left. The screens below it start under it.
class StatusBar : public View {
public:
    StatusBar();
    ~StatusBar() override;

    void setNetworkActivityIndicatorVisible(bool visible);
    bool isNetworkActivityIndicatorVisible() const { return m_activity->isAnimating(); }

    // The time as shown ("9:41 AM"), from the main run loop's clock in the
    // local time zone, unless a fixed time is set.
    std::string timeText() const;
    // Shots of the same screen are the same picture whenever they are
    // taken: they show this time instead of the clock's. Empty for the clock.
    static void setFixedTime(std::string time);
    static constexpr char const* kShotTime = "9:41 AM";

    void layoutSubviews() override;
    void draw(Painter& painter, Rect const& rect) override;

    static constexpr double kHeight = Screen::kStatusBarHeight;

private:
    void scheduleNextMinute();

    std::shared_ptr<ActivityIndicatorView> m_activity;
    TimerHandle m_minuteTimer { 0 };
};

}
