#include "MyThemesLists.h"

#include "Classes/store/ThemeRow.h"
#include "platform/foundation/DisplayText.h"

#include <cstdlib>

#include <algorithm>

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
    return nullptr;
}

std::size_t MyThemesLists::themeCount(Segment segment) const
{
    if (auto const* page = pageOf(segment))
        return page->count();
    return m_installed.size();
}

bool MyThemesLists::hasMore(Segment segment) const
{
    auto const* page = pageOf(segment);
    return page && page->hasMore();
}

Json const* MyThemesLists::themeAt(Segment segment, std::size_t row) const
{
    if (auto const* page = pageOf(segment))
        return page->themeAt(row);
    if (row >= m_installed.size() || !m_installed[row].is_object())
        return nullptr;
    return &m_installed[row];
}

std::size_t MyThemesLists::rowCount(Segment segment) const
{
    return std::max<std::size_t>(themeCount(segment), 1) + (hasMore(segment) ? 1 : 0);
}

double MyThemesLists::rowHeight(Segment segment, double tableHeight) const
{
    return themeCount(segment) > 0 ? kRowHeight : tableHeight - kEmptyRowInset;
}

bool MyThemesLists::isShowMoreRow(Segment segment, std::size_t row) const
{
    return hasMore(segment) && row + 1 == rowCount(segment);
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
    auto const* page = pageOf(segment);
    if (!page || !page->hasMore())
        return std::nullopt;
    return PageRequest { page->nextPage(), segment == Created ? 1 : 2 };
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
