#pragma once

#include "ActivityIndicatorView.h"
#include "Label.h"

#include <memory>
#include <string>

namespace platform {

// The header that sits above a table's first row and shows, as the table is
// pulled down, whether letting go will reload it: an arrow, a state text, a
// spinner while loading and the time of the last reload. The screen that
// owns the table drives it from its scrolling.
class RefreshHeaderView : public View {
public:
    enum class State { Pull,
        Release,
        Loading };

    explicit RefreshHeaderView(Rect const& frame);

    State state() const { return m_state; }
    // "Pull down to refresh...", "Release to refresh..." or "Loading...".
    void setState(State state);
    std::string const& statusText() const { return m_status->text(); }

    // The arrow points down until flipped, then up.
    bool isFlipped() const { return m_flipped; }
    void flipImageAnimated(bool animated);
    void toggleActivityView(bool showing);
    bool isShowingActivity() const { return m_spinner->isAnimating(); }

    // Shown as "Last Updated: " and the date and time in the short styles.
    void setLastRefreshDate(double unixTime);
    std::string const& lastUpdatedText() const { return m_lastUpdated->text(); }
    // The short date and time of the handset's locale (M/d/yy h:mm AM),
    // local time.
    static std::string shortDateAndTime(double unixTime);

    void layoutSubviews() override;
    void draw(Painter& painter, Rect const& rect) override;

private:
    std::shared_ptr<Label> m_status;
    std::shared_ptr<Label> m_lastUpdated;
    std::shared_ptr<ActivityIndicatorView> m_spinner;
    State m_state { State::Pull };
    bool m_flipped { false };
};

}
