#pragma once

#include "ApplicationEntry.h"

#include <string>
#include <vector>

// The Icons tab's search. From the moment its field takes the focus until
// it is cancelled, the grid shows the hits of the typed text: the
// applications whose name, or the other name they are also found by, holds
// it whatever its case and accents. Nothing typed yet shows nothing.
class BuilderIconSearch {
public:
    bool isSearching() const { return m_searching; }
    void begin() { m_searching = true; }
    void filter(std::vector<ApplicationEntry> const& applications, std::string const& text);
    void end()
    {
        m_searching = false;
        m_hits.clear();
    }

    // What the grid shows out of `applications`.
    std::vector<ApplicationEntry> const& shown(std::vector<ApplicationEntry> const& applications) const
    {
        return m_searching ? m_hits : applications;
    }

private:
    bool m_searching { false };
    std::vector<ApplicationEntry> m_hits;
};
