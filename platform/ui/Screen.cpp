#include "Screen.h"

#include "platform/foundation/Settings.h"

namespace platform {

Rect Screen::bounds()
{
    return { 0, 0, 320, Settings::shared().screenHeight > 480 ? 568.0 : 480.0 };
}

Rect Screen::applicationFrame()
{
    Rect screen = bounds();
    return { 0, kStatusBarHeight, screen.width(), screen.height() - kStatusBarHeight };
}

double Screen::scale()
{
    return Settings::shared().screenScale >= 2 ? 2 : 1;
}

}
