#pragma once

#include "platform/ui/TextField.h"

// The profile editor's text field: its text sits inside the grey well of
// its background picture rather than against the edges.
class ProfileEditField : public platform::TextField {
public:
    using platform::TextField::TextField;

    platform::Rect textRectForBounds(platform::Rect const& bounds) const override;
    platform::Rect editingRectForBounds(platform::Rect const& bounds) const override;
};
