#include "ThemeListPage.h"

#include <cctype>
#include <climits>
#include <cstddef>

using platform::Json;

namespace {

// The themes of a `result`, or nothing when it has none or they are no list.
Json const* themesOf(Json const& result)
{
    auto const* themes = platform::jsonMember(result, "themes");
    return themes && themes->is_array() ? themes : nullptr;
}

// Only what the lists read is kept, each part only when it has its type.
Json normalised(Json const& result)
{
    Json list = Json::object();
    auto const* themes = themesOf(result);
    list["themes"] = themes ? *themes : Json::array();
    if (auto page = platform::jsonText(result, "page"))
        list["page"] = *page;
    if (auto more = platform::jsonText(result, "more"))
        list["more"] = *more;
    return list;
}

}

long ThemeListPage::pageNumber(Json const& result)
{
    auto text = platform::jsonText(result, "page");
    if (!text)
        return 0;
    std::size_t at = 0;
    while (at < text->size() && std::isspace(static_cast<unsigned char>((*text)[at])))
        ++at;
    bool negative = false;
    if (at < text->size() && ((*text)[at] == '-' || (*text)[at] == '+'))
        negative = (*text)[at++] == '-';
    long value = 0;
    for (; at < text->size() && std::isdigit(static_cast<unsigned char>((*text)[at])); ++at) {
        if (value > (LONG_MAX - 9) / 10)
            break;
        value = value * 10 + ((*text)[at] - '0');
    }
    return negative ? -value : value;
}

void ThemeListPage::merge(Json const& result)
{
    Json incoming = normalised(result);
    if (pageNumber(result) <= 1) {
        m_list = std::move(incoming);
        return;
    }
    Json themes = m_list["themes"].is_array() ? m_list["themes"] : Json::array();
    for (auto const& theme : incoming["themes"])
        themes.push_back(theme);
    incoming["themes"] = std::move(themes);
    m_list = std::move(incoming);
}

std::size_t ThemeListPage::count() const
{
    auto const* themes = themesOf(m_list);
    return themes ? themes->size() : 0;
}

bool ThemeListPage::hasMore() const
{
    return platform::jsonText(m_list, "more") == "1";
}

std::string ThemeListPage::nextPage() const
{
    return std::to_string(pageNumber(m_list) + 1);
}

Json* ThemeListPage::themeAt(std::size_t index)
{
    auto found = m_list.find("themes");
    if (found == m_list.end() || !found->is_array() || index >= found->size() || !(*found)[index].is_object())
        return nullptr;
    return &(*found)[index];
}

Json const* ThemeListPage::themeAt(std::size_t index) const
{
    return const_cast<ThemeListPage*>(this)->themeAt(index);
}

bool ThemeListPage::removeAt(std::size_t index)
{
    auto found = m_list.find("themes");
    if (found == m_list.end() || !found->is_array() || index >= found->size())
        return false;
    found->erase(found->begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}
