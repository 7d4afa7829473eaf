#pragma once

// What a save form cell tells its form: its keyboard is about to show (yes)
// or has gone (no).
class DesignerSaveCellDelegate {
public:
    virtual ~DesignerSaveCellDelegate() = default;
    virtual void setKeyboardVisible(bool visible) = 0;
};
