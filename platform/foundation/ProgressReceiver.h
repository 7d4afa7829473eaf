#pragma once

namespace platform {

// Receives how far a piece of work has got, on the main loop, as the
// fraction of the known total done so far (0 to 1): a request's upload or
// download, followed by an overlay or a transfer. Senders hold their
// receivers weakly.
class ProgressReceiver {
public:
    virtual ~ProgressReceiver() = default;
    virtual void setProgress(double) { }
};

}
