/*
 * Keeps one ThemeListPage per segment and answers every per-segment question through pageOf, so
 * the table reads, pages and edits whichever list is chosen the same way. merge fills Created and
 * Liked from the service's answers, setInstalled replaces Installed whole, and clearAccount
 * empties only the two account lists.
 */
#include "MyThemesLists.h"

#include "Classes/shell/lists/ThemeRow.h"
#include "platform/foundation/DisplayText.h"

void MyThemesLists::merge(ThemeLists lists)
{
    auto& created = lists.created;
    auto& liked = lists.liked;
    // A page number above 1 marks a later page: with created.number 3, only Created grows and the
    // liked part of that answer is dropped.
    if (created.number > 1) {
        m_created.merge(std::move(created));
        return;
    }
    if (liked.number > 1) {
        m_liked.merge(std::move(liked));
        return;
    }
    m_created.merge(std::move(created));
    m_liked.merge(std::move(liked));
}

void MyThemesLists::clearAccount()
{
    m_created.clear();
    m_liked.clear();
}

void MyThemesLists::setInstalled(std::shared_ptr<std::vector<Theme> const> themes)
{
    m_installed.setWhole(std::move(themes));
}

ThemeListPage& MyThemesLists::list(Segment segment)
{
    // pageOf only points at this object's own members, so dropping const here gives a page that
    // this non-const object may change.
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
    // Installed, and any value outside the enum, lands on the installed list.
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

Theme const* MyThemesLists::themeAt(Segment segment, std::size_t row) const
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
    // Installed never gets here, since hasMore is false for it, so 2 here means Liked.
    return PageRequest { pageOf(segment)->nextPage(), segment == Created ? 1 : 2 };
}

std::string MyThemesLists::dateLine(Segment segment, std::size_t row) const
{
    auto const* theme = themeAt(segment, row);
    if (!theme)
        return {};
    if (segment != Created)
        return ThemeRow::dateLine(*theme);
    return platform::longDateText(theme->created);
}

std::optional<std::size_t> MyThemesLists::rowOfTheme(Segment segment, std::string const& themeID) const
{
    // Scans from the top; when the same id is held twice, the first row answers.
    for (std::size_t row = 0; row < themeCount(segment); ++row)
        if (auto const* theme = themeAt(segment, row); theme && theme->id == themeID)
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
