#pragma once

namespace platform {

// Receives a request's upload or download progress on the main loop, as the
// fraction of the known total moved so far (0 to 1). A request holds its
// receivers weakly.
class HttpProgressReceiver {
public:
    virtual ~HttpProgressReceiver() = default;
    virtual void setProgress(double) { }
};

}
