#pragma once

#include <string>

// How the builder's cards talk to the builder screen. A card only ever asks;
// the builder alone opens the picker and writes the theme edits.
class DesignerCollectionViewWidgetDelegate {
public:
    virtual ~DesignerCollectionViewWidgetDelegate() = default;
    // Open the image picker for a kind of image (a DesignerImageType).
    virtual void presentPickerViewWithImageType(int /*imageType*/) { }
    // Store an icon option (tag 1 to 3) as the icon options card reports it.
    virtual void iconOptionSet(int /*tag*/, std::string const& /*value*/) { }
};
