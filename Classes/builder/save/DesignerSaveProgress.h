#pragma once

#include "Classes/builder/ThemeEditsDocument.h"

#include "Classes/core/DataSource.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

// A save of the theme edits under way, as the New Theme form and the
// builder show it: what the user could touch is frozen and the "Saving..."
// overlay covers the screen until the service answers. Once the save has
// failed, or could not go out at all, everything works again.
class DesignerSaveProgress {
public:
    static constexpr char const* kSavingText = "Saving...";

    DesignerSaveProgress() = default;
    // Controls are disabled, any other view stops taking touches.
    DesignerSaveProgress(std::vector<std::shared_ptr<platform::View>> frozen, std::shared_ptr<platform::ProgressOverlay> overlay);

    // The overlay every saving screen shows over `frame`: "Saving...",
    // turning, dimming what lies behind it; made hidden.
    static std::shared_ptr<platform::ProgressOverlay> makeOverlay(platform::Rect const& frame);

    void begin();
    void end();

    // Sends the whole document with `sender` as the one to hear the answer.
    // While nobody is signed in the service is not asked (a sign-in starts
    // instead) and no answer will come, so the screen is usable again at
    // once; the user saves again after signing in. Answers whether it went.
    bool send(ThemeEditsDocument const& document, DataSource::Sender const& sender);

    // The builder's Save for a theme the user published before: no form,
    // `meta` names only the theme being edited, and the builder hears the
    // answer (it closes at once on success, and calls end() on failure).
    bool saveEditedTheme(ThemeEditsDocument& document, std::string const& themeID, DataSource::Sender const& builder);

private:
    void freeze(bool frozen);

    std::vector<std::shared_ptr<platform::View>> m_frozen;
    std::shared_ptr<platform::ProgressOverlay> m_overlay;
};
