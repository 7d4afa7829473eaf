#pragma once

#include "Classes/core/PagedList.h"
#include "Classes/core/Records.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// One paged theme list as the lists hold it: every theme of the pages loaded
// so far, and the latest answer's `page` and `more`. Every theme list pages
// the same way.
class ThemeListPage {
public:
    static constexpr char const* kPageSize = "20";
    static constexpr char const* kFirstPage = "1";

    // Page 1 or less (or no page at all) starts the list again; a later page
    // adds its themes after the held ones; a page held already changes
    // nothing.
    PagedList<Theme>::Merge merge(Page<Theme> page) { return m_themes.receive(std::move(page)); }
    // A list read whole, shared with who else holds it until a theme of it
    // changes here.
    void setWhole(std::shared_ptr<std::vector<Theme> const> themes) { m_themes.receiveWhole(std::move(themes)); }
    void clear() { m_themes.clear(); }

    // Whether a list is held that has at least one theme.
    bool hasThemes() const { return count() > 0; }
    std::size_t count() const { return m_themes.count(); }
    bool hasMore() const { return m_themes.hasMore(); }
    long page() const { return m_themes.page(); }
    // The page to ask for next: the held page plus one.
    std::string nextPage() const { return m_themes.nextPageText(); }

    // Themes are changed in place (a like); null past the end.
    Theme* themeAt(std::size_t index) { return m_themes.at(index); }
    Theme const* themeAt(std::size_t index) const { return m_themes.at(index); }
    // Takes the record at `index` out of the list; false past the end.
    bool removeAt(std::size_t index) { return m_themes.removeAt(index); }

private:
    PagedList<Theme> m_themes;
};
