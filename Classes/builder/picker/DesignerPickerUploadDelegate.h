#pragma once

// Told when the Upload button of the uploads' header is pressed.
class DesignerPickerUploadDelegate {
public:
    virtual ~DesignerPickerUploadDelegate() = default;
    virtual void uploadImage() { }
};
