#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A page from the network made fit for the layout engine, which builds its
// tree by recursion and its tables as full grids, and has no limits of its
// own. A page larger than kMaxPageBytes is refused. Past the other limits
// the page is flattened: the markup that would go deeper, open more
// elements, or widen a table is left out and its text is kept. Scripts are
// dropped whole (they are never run); style sheets are screened too.
struct PageScreening {
    static constexpr std::size_t kMaxPageBytes = 2 * 1024 * 1024;
    static constexpr int kMaxDepth = 256;
    static constexpr int kMaxElements = 10000;
    // Formatting elements (b, i, a, font...) left open are copied into each
    // new block by the parser; more than this open at once are left out.
    static constexpr int kMaxOpenFormatting = 8;
    static constexpr int kMaxSpan = 64;
    // Rows times columns of one table.
    static constexpr int kMaxTableCells = 20000;
    // Tables inside tables: each level measures the one inside it more
    // than once, so the work doubles with every level.
    // The markup's <table> elements count toward this and kMaxTableCells
    // here; every table the styled page will build, those made by CSS from
    // a style attribute or a style sheet too, counts again in TableScreening.
    static constexpr int kMaxTableDepth = 6;
    // Words and the spaces between them each become an element of their own
    // in the layout; past this many words the text is left out.
    static constexpr int kMaxWords = 20000;

    static constexpr std::size_t kMaxStyleSheetBytes = 512 * 1024;
    static constexpr int kMaxStyleRules = 4000;
    // Simple selectors joined in one selector ("div p a b ..."): matching
    // one walks the ancestors for each.
    static constexpr int kMaxSelectorParts = 32;

    // The page to lay out; absent, with `why` set, when it is refused.
    static std::optional<std::string> screenedPage(std::string_view html, std::string* why = nullptr);
    // The style sheet without the rules past the limits; a sheet larger than
    // kMaxStyleSheetBytes is cut there.
    static std::string screenedStyleSheet(std::string_view css);
};

}
