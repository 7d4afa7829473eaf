/*
 * Reads the screen's point size and pixel scale from the shared settings, and gives the part below
 * the status bar.
 */
#include "Screen.h"

#include "platform/foundation/Settings.h"

namespace platform {

Rect Screen::bounds()
{
    return { 0, 0, Settings::kScreenPointWidth, Settings::shared().screenPointHeight() };
}

Rect Screen::applicationFrame()
{
    Rect screen = bounds();
    return { 0, kStatusBarHeight, screen.width(), screen.height() - kStatusBarHeight };
}

double Screen::scale()
{
    return Settings::shared().screenPixelScale();
}

}
