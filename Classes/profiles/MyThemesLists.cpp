#include "MyThemesLists.h"

#include "Classes/shell/lists/ThemeRow.h"
#include "platform/foundation/DisplayText.h"

#include <cstdlib>

using platform::Json;

namespace {

Json const& sectionOf(Json const& answer, char const* name)
{
    static Json const none = Json::object();
    auto const* section = platform::jsonMember(answer, name);
    return section && section->is_object() ? *section : none;
}

}

void MyThemesLists::merge(Json const& answer)
{
    Json const& created = sectionOf(answer, "created");
    Json const& liked = sectionOf(answer, "liked");
    if (ThemeListPage::pageNumber(created) > 1) {
        m_created.merge(created);
        return;
    }
    if (ThemeListPage::pageNumber(liked) > 1) {
        m_liked.merge(liked);
        return;
    }
    m_created.merge(created);
    m_liked.merge(liked);
}

void MyThemesLists::clearAccount()
{
    m_created.clear();
    m_liked.clear();
}

void MyThemesLists::setInstalled(std::vector<Json> const& themes)
{
    Json list = Json::array();
    for (auto const& theme : themes)
        list.push_back(theme);
    m_installed.merge(Json { { "themes", std::move(list) } });
}

ThemeListPage& MyThemesLists::list(Segment segment)
{
    return const_cast<ThemeListPage&>(*pageOf(segment));
}

ThemeListPage const* MyThemesLists::pageOf(Segment segment) const
{
    switch (segment) {
    case Created:
        return &m_created;
    case Liked:
        return &m_liked;
    case Installed:
        break;
    }
    return &m_installed;
}

std::size_t MyThemesLists::themeCount(Segment segment) const
{
    return pageOf(segment)->count();
}

bool MyThemesLists::hasMore(Segment segment) const
{
    return segment != Installed && pageOf(segment)->hasMore();
}

Json const* MyThemesLists::themeAt(Segment segment, std::size_t row) const
{
    return pageOf(segment)->themeAt(row);
}

char const* MyThemesLists::emptyText(Segment segment)
{
    switch (segment) {
    case Created:
        return "You haven't created any themes yet.\n\nTap Build to create one.";
    case Installed:
        return "You haven't installed any themes yet.";
    case Liked:
        break;
    }
    return "You haven't liked any themes yet.";
}

std::optional<MyThemesLists::PageRequest> MyThemesLists::nextPageRequest(Segment segment) const
{
    if (!hasMore(segment))
        return std::nullopt;
    return PageRequest { pageOf(segment)->nextPage(), segment == Created ? 1 : 2 };
}

std::string MyThemesLists::dateLine(Segment segment, std::size_t row) const
{
    auto const* record = themeAt(segment, row);
    if (!record)
        return {};
    if (segment != Created)
        return ThemeRow::dateLine(*record);
    return platform::longDateText(std::strtod(platform::jsonTextOr(*record, "created").c_str(), nullptr));
}

std::optional<std::size_t> MyThemesLists::rowOfTheme(Segment segment, std::string const& themeID) const
{
    for (std::size_t row = 0; row < themeCount(segment); ++row)
        if (auto const* record = themeAt(segment, row); record && platform::jsonText(*record, "id") == themeID)
            return row;
    return std::nullopt;
}

std::optional<std::size_t> MyThemesLists::removeTheme(Segment segment, std::string const& themeID)
{
    auto row = rowOfTheme(segment, themeID);
    if (row)
        list(segment).removeAt(*row);
    return row;
}
