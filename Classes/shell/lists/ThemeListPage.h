#pragma once

#include "platform/foundation/Json.h"

#include <cstddef>
#include <string>

// One paged theme list as the lists hold it: the service's `result` with
// every page loaded so far under `themes`, and the latest answer's `page`
// and `more`. Every theme list pages the same way.
class ThemeListPage {
public:
    using Json = platform::Json;

    static constexpr char const* kPageSize = "20";
    static constexpr char const* kFirstPage = "1";

    // The page an answer's `result` says it is, read as the handset reads a
    // number from text: leading digits, else 0.
    static long pageNumber(Json const& result);

    // Page 1 or less (or no page at all) starts the list again; a later page
    // adds its themes after the held ones. Any part of the answer with an
    // unexpected type counts as absent.
    void merge(Json const& result);
    void clear() { m_list = Json::object(); }

    // Whether a list is held that has at least one theme.
    bool hasThemes() const { return count() > 0; }
    std::size_t count() const;
    bool hasMore() const;
    // The page to ask for next: the held page plus one.
    std::string nextPage() const;

    // Records are changed in place (a like); null past the end or for an
    // item that is no record.
    Json* themeAt(std::size_t index);
    Json const* themeAt(std::size_t index) const;
    // Takes the record at `index` out of the list; false past the end.
    bool removeAt(std::size_t index);
    Json const& list() const { return m_list; }

private:
    Json m_list { Json::object() };
};
