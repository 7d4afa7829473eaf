#pragma once

#include "platform/ui/ActionSheet.h"
#include "platform/ui/View.h"

#include <memory>

// The sheets that confirm taking a theme off one of the user's own lists:
// deleting a created theme from the account, an installed one from the
// handset, or unliking a liked one. Each rises from the root tab bar; its
// destructive first button confirms and "Cancel" does nothing.
class ThemeRemovalSheets {
public:
    static constexpr int kDeleteFromAccountTag = 35;
    static constexpr int kDeleteFromDeviceTag = 36;
    static constexpr int kUnlikeTag = 37;

    // The sheet of `tag`, shown from the root tab bar (or `fallback` when
    // there is none); null for a tag that is none of the three.
    static std::shared_ptr<platform::ActionSheet> show(int tag, std::weak_ptr<platform::ActionSheetDelegate> delegate,
        std::shared_ptr<platform::View> const& fallback);
    // Whether `index` is the confirming button of one of the three sheets.
    static bool confirms(platform::ActionSheet const& sheet, int index);
};
