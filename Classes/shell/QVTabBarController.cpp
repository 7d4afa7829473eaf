#include "QVTabBarController.h"

// The bar's drawing arrives with the start-up screens; until then it keeps
// what it was asked to show.
void QVTabBarController::setBadgeNumber(std::string const& number)
{
    m_badgeNumber = number;
}

void QVTabBarController::flashTransfersIcon()
{
    ++m_flashCount;
}
