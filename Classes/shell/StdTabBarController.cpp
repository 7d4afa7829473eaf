#include "StdTabBarController.h"

// The tabs are built with the start-up screens; until then there is nothing
// to reset.
void StdTabBarController::resetAllTabs() { }
