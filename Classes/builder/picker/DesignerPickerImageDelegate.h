#pragma once

class DesignerPickerImageCell;

// Told when the delete badge of an upload's thumbnail is pressed.
class DesignerPickerImageDelegate {
public:
    virtual ~DesignerPickerImageDelegate() = default;
    virtual void deleteImage(DesignerPickerImageCell& /*cell*/) { }
};
