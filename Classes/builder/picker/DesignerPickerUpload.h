#pragma once

#include "Classes/core/Records.h"

#include <string>

// The upload of a picture from the photo chooser, as the "Upload" header
// shows it: idle (its button enabled, no progress) until a picture is
// chosen, then sending (the button disabled, the progress rising) until the
// upload succeeds or fails. Only one upload runs at a time, since the
// button stays disabled while one runs.
class DesignerPickerUpload {
public:
    void begin()
    {
        m_progress = 0;
        m_enabled = false;
    }
    void setProgress(double progress) { m_progress = float(progress); }
    // Success or failure: back to idle.
    void end()
    {
        m_progress = 0;
        m_enabled = true;
    }

    float progress() const { return m_progress; }
    bool isEnabled() const { return m_enabled; }

    // The item that a finished upload puts first in the "Upload" list: the
    // stored image is both its picture and its thumbnail, with the screen's
    // scale written as "%f".
    static BuilderPicture itemFor(std::string const& imageURL, double screenScale);

private:
    float m_progress { 0 };
    bool m_enabled { true };
};
