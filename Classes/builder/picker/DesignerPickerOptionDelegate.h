#pragma once

#include <string>

// Told the value of a picker option once its field has been edited.
class DesignerPickerOptionDelegate {
public:
    virtual ~DesignerPickerOptionDelegate() = default;
    virtual void optionUpdated(int /*optionType*/, std::string const& /*value*/) { }
};
