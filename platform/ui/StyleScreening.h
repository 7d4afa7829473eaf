#pragma once

#include <litehtml/litehtml.h>

#include <cstdint>
#include <string_view>

namespace platform {

// The work of styling a page, counted before a style sheet is applied to it
// and again as it is. The engine tries every rule on every element, and
// parses a rule's declarations anew for each element the rule matches: one
// rule of tens of thousands of declarations over thousands of elements, or
// thousands of rules that match everything, take minutes, while the page
// and its sheets stay within PageScreening's limits. A page whose styling
// would take more than kMaxWork is not styled.
class StyleScreening {
public:
    // About a second's styling on a handset: a rule tried on an element
    // counts one, a declaration's byte parsed for an element one, and each
    // match kMatchWork besides.
    static constexpr std::int64_t kMaxWork = 40'000'000;
    static constexpr std::int64_t kMatchWork = 16;

    // The most that applying `sheet` to the elements under `root` may cost:
    // each rule counts as matching every element that its last part's tag,
    // classes and id allow.
    static std::int64_t workOf(litehtml::element const& root, litehtml::css const& sheet);
    // The work of one element's taking one rule's `declarations`.
    static std::int64_t matchWork(std::string_view declarations) { return kMatchWork + std::int64_t(declarations.size()); }
};

}
