/*
 * A theme row's share goes to the handler set for tests, held in one function-local static. While
 * no handler is set, the share is only written to the device log.
 */
#include "ThemeSharing.h"

#include "platform/foundation/DeviceLog.h"

namespace {

ThemeShareHandler& handler()
{
    static ThemeShareHandler shared;
    return shared;
}

}

void setThemeShareHandlerForTesting(ThemeShareHandler replacement)
{
    handler() = std::move(replacement);
}

void shareTheme(ThemeRowActions::Theme const& theme, platform::ViewController& screen)
{
    if (handler()) {
        handler()(theme, screen);
        return;
    }
    // The share sheet arrives with the Transfers screen's branch.
    platform::logLine("Sharing theme " + theme.id);
}
