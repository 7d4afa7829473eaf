#pragma once

#include "platform/ui/TextField.h"

// The rename field: its text sits inside the field's picture and leaves
// room for the clear button on the right.
class DesignerPickerTextField : public platform::TextField {
public:
    using TextField::TextField;

    platform::Rect textRectForBounds(platform::Rect const& bounds) const override;
    platform::Rect editingRectForBounds(platform::Rect const& bounds) const override;
};
