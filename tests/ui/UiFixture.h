#pragma once

#include "platform/foundation/Settings.h"
#include "platform/graphics/FixedTextMeasurer.h"
#include "platform/graphics/ImageRegistry.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonPanel.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/SearchBarButtonAppearance.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/StatusBarOverlay.h"
#include "platform/ui/SystemSounds.h"
#include "platform/ui/URLOpener.h"
#include "tests/support/TestSupport.h"

#include <memory>

namespace testing_support {

// A handset with a screen: settings for the screen size and fixed text
// metrics; the handset's reset leaves no alert, window or application over
// from another test, and puts both back afterwards.
class UiFixture : public HandsetFixture {
public:
    explicit UiFixture(int screenHeight = 480, double screenScale = 1)
    {
        platform::Settings settings;
        settings.screenHeight = screenHeight;
        settings.screenScale = screenScale;
        platform::Settings::install(settings);
        platform::TextMeasurer::replaceForTesting(std::make_shared<platform::FixedTextMeasurer>());
    }
};

}
