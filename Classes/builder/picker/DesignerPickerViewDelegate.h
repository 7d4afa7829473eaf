#pragma once

#include <string>

// The builder screen, as its image picker reports to it. Both calls ask it
// to close the picker; the second also hands over the chosen image's
// address for the slot kind the picker was made for (0 icon, 1 home-screen
// wallpaper, 2 lock-screen wallpaper, 3 dock).
class DesignerPickerViewDelegate {
public:
    virtual ~DesignerPickerViewDelegate() = default;
    virtual void dismissPickerView() { }
    virtual void dismissPickerViewWithImage(std::string const& /*imageURL*/, int /*imageType*/) { }
};
