#pragma once

#include "platform/foundation/Settings.h"
#include "platform/graphics/ImageMemoryCache.h"
#include "platform/graphics/ImageRegistry.h"
#include "platform/graphics/FixedTextMeasurer.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonPanel.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/SearchBarButtonAppearance.h"
#include "platform/ui/StatusBarOverlay.h"
#include "platform/ui/SystemSounds.h"
#include "platform/ui/URLOpener.h"
#include "tests/support/TestSupport.h"

#include <memory>

namespace testing_support {

// A handset with a screen: settings for the screen size, fixed text metrics
// and no alerts, windows or application left over from another test.
class UiFixture : public HandsetFixture {
public:
    explicit UiFixture(int screenHeight = 480, double screenScale = 1)
    {
        platform::Settings settings;
        settings.screenHeight = screenHeight;
        settings.screenScale = screenScale;
        platform::Settings::install(settings);
        platform::ImageRegistry::resetForTesting();
        platform::ImageMemoryCache::resetSharedForTesting();
        platform::TextMeasurer::replaceForTesting(std::make_shared<platform::FixedTextMeasurer>());
        platform::ButtonPanel::resetForTesting();
        platform::Application::resetForTesting();
        resetInput();
    }

    ~UiFixture()
    {
        resetInput();
        platform::ButtonPanel::resetForTesting();
        platform::Application::resetForTesting();
        platform::TextMeasurer::replaceForTesting(nullptr);
        platform::Settings::install(platform::Settings());
        platform::ImageRegistry::resetForTesting();
        platform::ImageMemoryCache::resetSharedForTesting();
    }

private:
    static void resetInput()
    {
        platform::Keyboard::resetForTesting();
        platform::StatusBarOverlay::resetForTesting();
        platform::URLOpener::resetForTesting();
        platform::SystemSounds::resetForTesting();
        platform::Pasteboard::resetForTesting();
        platform::SearchBarButtonAppearance::resetForTesting();
    }
};

}
