/*
 * Recomputes the hits from scratch on each call, copying matching entries in list order; empty
 * text leaves no hits, so the grid shows nothing.
 */
#include "BuilderIconSearch.h"

#include "platform/foundation/Collation.h"

void BuilderIconSearch::filter(std::vector<ApplicationEntry> const& applications, std::string const& text)
{
    m_hits.clear();
    if (text.empty())
        return;
    for (auto const& entry : applications) {
        if ((entry.titleAlt && platform::containsIgnoringCase(*entry.titleAlt, text)) || platform::containsIgnoringCase(entry.title, text))
            m_hits.push_back(entry);
    }
}
