#include "VirtualDisplay.h"

#include <cstdlib>
#include <string>

bool VirtualDisplay::start(int width, int height, std::string* error)
{
    // Xvfb picks a free display number and writes it on its output.
    std::vector<std::string> const arguments { "/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0",
        std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp", "-noreset" };
    if (!m_server.start(arguments)) {
        *error = "cannot start /usr/bin/Xvfb (scripts/install-deps installs it)";
        return false;
    }
    if (m_server.secondsToLine("", 10) < 0) {
        *error = "Xvfb did not say which display it took";
        return false;
    }
    // Appended rather than ":" + number: GCC 12 warns (wrongly, -Wrestrict)
    // on the concatenation when it inlines it.
    std::string display = ":";
    display += std::to_string(int(m_server.lastLineNumber()));
    ::setenv("DISPLAY", display.c_str(), 1);
    return true;
}
