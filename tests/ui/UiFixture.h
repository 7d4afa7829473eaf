#pragma once

#include "platform/foundation/Settings.h"
#include "platform/graphics/ImageRegistry.h"
#include "platform/graphics/FixedTextMeasurer.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonPanel.h"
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
        platform::TextMeasurer::replaceForTesting(std::make_shared<platform::FixedTextMeasurer>());
        platform::ButtonPanel::resetForTesting();
        platform::Application::resetForTesting();
    }

    ~UiFixture()
    {
        platform::ButtonPanel::resetForTesting();
        platform::Application::resetForTesting();
        platform::TextMeasurer::replaceForTesting(nullptr);
        platform::Settings::install(platform::Settings());
        platform::ImageRegistry::resetForTesting();
    }
};

}
