/*
 * Estimates an upper bound on the cost of applying a style sheet to a page. Census walks the
 * element tree once, counting the elements and how many carry each tag, id and class name. workOf
 * then charges every rule one unit per element for being tried. On top of that it charges, for
 * each element the rule's rightmost part could match, the cost of a match and of parsing its
 * declarations. Summing stops early once the bound is passed.
 */
#include "StyleScreening.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

using Counts = std::unordered_map<std::string, std::int64_t>;

// The elements a style sheet is applied to (the engine passes over the
// text of the page), counted by tag, class and id.
struct Census {
    std::int64_t elements { 0 };
    Counts tags;
    Counts classes;
    Counts ids;

    explicit Census(litehtml::element const& root)
    {
        // An explicit stack instead of recursion, so deep nesting does not deepen the call stack.
        std::vector<litehtml::element const*> pending { &root };
        while (!pending.empty()) {
            auto const* element = pending.back();
            pending.pop_back();
            ++elements;
            if (char const* tag = element->get_tagName())
                ++tags[tag];
            if (char const* id = element->get_attr("id"))
                ++ids[id];
            if (char const* names = element->get_attr("class"))
                countClasses(names);
            for (std::size_t index = 0, count = element->get_children_count(); index < count; ++index) {
                auto child = element->get_child(int(index));
                // Text runs are not elements and are neither counted nor walked.
                if (child && child->get_display() != litehtml::display_inline_text)
                    pending.push_back(child.get());
            }
        }
    }

    // Each name once, however often the element repeats it.
    void countClasses(std::string_view names)
    {
        std::vector<std::string_view> seen;
        std::size_t at = 0;
        while (at < names.size()) {
            auto const start = names.find_first_not_of(" \t\n\r\f", at);
            if (start == std::string_view::npos)
                break;
            auto end = names.find_first_of(" \t\n\r\f", start);
            if (end == std::string_view::npos)
                end = names.size();
            auto const name = names.substr(start, end - start);
            // A repeat within one attribute counts once: "a b a" adds one to a and one to b.
            if (std::find(seen.begin(), seen.end(), name) == seen.end()) {
                seen.push_back(name);
                ++classes[std::string(name)];
            }
            at = end;
        }
    }

    static std::int64_t countOf(Counts const& counts, std::string const& name)
    {
        auto const found = counts.find(name);
        return found == counts.end() ? 0 : found->second;
    }

    // The elements that `selector`'s last part may match.
    std::int64_t matchable(litehtml::css_element_selector const& selector) const
    {
        // Starts from every element and narrows to the smallest count that any equal-test on tag,
        // id or class allows; other attribute tests cannot narrow it. For example, tag p on 30
        // elements and class x on 5 gives 5, and an unknown name gives 0.
        std::int64_t most = elements;
        if (!selector.m_tag.empty() && selector.m_tag != "*")
            most = std::min(most, countOf(tags, selector.m_tag));
        for (auto const& attribute : selector.m_attrs) {
            if (attribute.condition != litehtml::select_equal)
                continue;
            if (attribute.attribute == "id") {
                most = std::min(most, countOf(ids, attribute.val));
            } else if (attribute.attribute == "class") {
                for (auto const& name : attribute.class_val)
                    most = std::min(most, countOf(classes, name));
                if (attribute.class_val.empty())
                    most = std::min(most, countOf(classes, attribute.val));
            }
        }
        return most;
    }
};

}

std::int64_t StyleScreening::workOf(litehtml::element const& root, litehtml::css const& sheet)
{
    Census const census(root);
    std::int64_t work = 0;
    for (auto const& selector : sheet.selectors()) {
        if (!selector)
            continue;
        // Each rule is tried on every element, and then the matched ones pay for the match and the
        // declarations. With 1000 elements and a rule matching 5 with 84 bytes of declarations,
        // this adds 1000 + 5 × (16 + 84) = 1500.
        work += census.elements + census.matchable(selector->m_right) * matchWork(selector->m_style);
        // Past the bound the rest need not be counted (nor can the sum
        // overflow: each term is at most 10^4 elements times 10^6 bytes).
        if (work > kMaxWork)
            return work;
    }
    return work;
}

}
