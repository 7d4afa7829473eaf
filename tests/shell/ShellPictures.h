#pragma once

#include "platform/foundation/Settings.h"

namespace shell_testing {

// Sets the screen's scale for one test and puts the old settings back.
class ScreenScale {
public:
    explicit ScreenScale(double scale)
        : m_saved(platform::Settings::shared())
    {
        auto settings = m_saved;
        settings.screenScale = scale;
        platform::Settings::install(settings);
    }
    ~ScreenScale() { platform::Settings::install(m_saved); }
    ScreenScale(ScreenScale const&) = delete;
    ScreenScale& operator=(ScreenScale const&) = delete;

private:
    platform::Settings m_saved;
};

}
