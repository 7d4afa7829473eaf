#pragma once

#include "ChildProcess.h"

#include <string>

// An X display of its own for the benchmarks that need a window: Xvfb with
// one screen of the given size, started here (so that the window's scale is
// the one measured, whatever display the caller has) and stopped when this
// goes. DISPLAY names it while it runs.
class VirtualDisplay {
public:
    // False, with `error` set, when Xvfb is not there or did not start
    // within ten seconds.
    bool start(int width, int height, std::string* error);

private:
    ChildProcess m_server;
};
