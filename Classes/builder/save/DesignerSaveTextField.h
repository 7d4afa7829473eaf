#pragma once

#include "platform/ui/TextField.h"

// The save form's title field: its text sits clear of the drawn edge, the
// same while shown and while edited.
class DesignerSaveTextField : public platform::TextField {
public:
    using platform::TextField::TextField;

    platform::Rect textRectForBounds(platform::Rect const& bounds) const override;
    platform::Rect editingRectForBounds(platform::Rect const& bounds) const override;
};
