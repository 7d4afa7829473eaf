/*
 * Decides whether to draw the bar pictures from the system version's leading whole number. The
 * drawing hook set by install paints the plain bar picture, with the titled picture over it for
 * titled bars. Plain-tagged bars and systems from 5 on draw nothing here.
 */
#include "QVNavigationBar.h"

#include "platform/foundation/DeviceFacts.h"
#include "platform/graphics/ImageRegistry.h"
#include "platform/graphics/Painter.h"

#include <cctype>

using namespace platform;

bool QVNavigationBar::isFirmwareOS5()
{
    return isFirmwareOS5(DeviceFacts::current().osVersion);
}

// The whole leading number, so that a two-digit major version counts as
// itself and not as its first digit.
bool QVNavigationBar::isFirmwareOS5(std::string_view versionText)
{
    int major = 0;
    // For example, "10.3" reads 1 then 10 and returns true; "4.2" stops at the dot with 4 and
    // returns false. An empty text gives false.
    for (char c : versionText) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        major = major * 10 + (c - '0');
        // Returns as soon as the number passes 4, so a long run of digits cannot overflow `major`.
        if (major > 4)
            return true;
    }
    return false;
}

void QVNavigationBar::drawRect(NavigationBar const& bar, Painter& painter)
{
    if (bar.tag() == kPlainTag || isFirmwareOS5())
        return;
    Rect whole { 0, 0, bar.bounds().width(), bar.bounds().height() };
    auto& images = ImageRegistry::shared();
    // A missing picture is skipped. A titled bar without its picture still gets the plain one.
    if (auto plain = images.named("navBar.png"))
        painter.drawImage(*plain, whole);
    if (bar.tag() != kTitledTag)
        return;
    if (auto titled = images.named("navBarWithTitle.png"))
        painter.drawImage(*titled, whole);
}

void QVNavigationBar::install()
{
    NavigationBar::setOwnDrawing(&QVNavigationBar::drawRect);
}
