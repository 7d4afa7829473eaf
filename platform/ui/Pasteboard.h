#pragma once

#include <functional>
#include <string>

namespace platform {

// The copy-and-paste board shared by the whole handset. The window host
// mirrors it to the desktop's clipboard.
class Pasteboard {
public:
    static Pasteboard& general();
    static void resetForTesting();

    std::string const& string() const { return m_string; }
    void setString(std::string text);
    // Counts every change, so a reader can tell the board moved on.
    int changeCount() const { return m_changeCount; }

    void setOnChange(std::function<void(std::string const&)> onChange) { m_onChange = std::move(onChange); }

private:
    std::string m_string;
    int m_changeCount { 0 };
    std::function<void(std::string const&)> m_onChange;
};

}
