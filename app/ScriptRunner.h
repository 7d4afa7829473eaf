#pragma once

#include "platform/ui/TouchDriver.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>

// Drives the app from a script, one command a line:
//   tap X Y | drag X1 Y1 X2 Y2 SECONDS | type TEXT | return | wait SECONDS
//   shot NAME | expect-text TEXT | expect-no-text TEXT | press-alert TITLE
//   wait-for-text SECONDS TEXT | wait-for-no-text SECONDS TEXT
//   open-url URL (the system handing the app a link while it runs)
// Blank lines and lines starting with '#' are skipped. Coordinates are
// points in the window.
class ScriptRunner {
public:
    ScriptRunner(platform::TouchDriver& driver, std::filesystem::path shotsFolder, std::ostream& out);

    // Called after every command (the window host redraws there).
    void setAfterEachCommand(std::function<void()> hook) { m_afterEach = std::move(hook); }

    // 0 when every command ran and every expectation held; 1 for a failed
    // expectation; 2 for a script that cannot be read or run.
    int runFile(std::filesystem::path const& file);
    int runLine(std::string const& line, int lineNumber);

private:
    int fail(int lineNumber, std::string const& message, int status);

    platform::TouchDriver& m_driver;
    std::filesystem::path m_shots;
    std::ostream& m_out;
    std::function<void()> m_afterEach;
};
