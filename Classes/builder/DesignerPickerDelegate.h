#pragma once

#include <string>

// What the builder's image picker reports to the builder screen.
class DesignerPickerDelegate {
public:
    virtual ~DesignerPickerDelegate() = default;
    // The user closed the picker without a choice.
    virtual void dismissPickerView() { }
    // The user chose the image at `image` for a slot of `imageType` (a
    // DesignerImageType, the picker's own).
    virtual void dismissPickerViewWithImage(std::string const& /*image*/, int /*imageType*/) { }
};
