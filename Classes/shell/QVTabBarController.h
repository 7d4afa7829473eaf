#pragma once

#include <string>

// The custom tab bar laid over the root tab bar controller's own.
class QVTabBarController {
public:
    // Decimal text; "0" hides the badge.
    void setBadgeNumber(std::string const& number);
    std::string const& badgeNumber() const { return m_badgeNumber; }
    // Blinks the Transfers tab.
    void flashTransfersIcon();
    int flashCount() const { return m_flashCount; }

private:
    std::string m_badgeNumber { "0" };
    int m_flashCount { 0 };
};
