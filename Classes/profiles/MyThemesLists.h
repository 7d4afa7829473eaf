#pragma once

#include "Classes/shell/lists/ThemeListPage.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The three lists of the My Themes tab and what its table shows of the
// chosen one: Created and Liked arrive page by page from the account's
// `my.themes` answer, Installed is read whole from the handset. A profile's
// themes hold a user's Created and Liked here too, from `user.themes`, which
// pages the same way.
class MyThemesLists {
public:
    enum Segment { Created = 0,
        Installed = 1,
        Liked = 2 };

    // An empty list's one row fills the table but for this much.
    static constexpr double kEmptyRowInset = 70;

    // A later page of Created appends to Created only; else a later page of
    // Liked appends to Liked only; anything else (page 1, missing or
    // garbage) starts both lists again from the answer.
    void merge(ThemeLists lists);
    void clearAccount();
    // The registry's list, shared with it until a row of it changes.
    void setInstalled(std::shared_ptr<std::vector<Theme> const> themes);

    // The list a segment shows, as the table reads and changes it.
    ThemeListPage& list(Segment segment);
    ThemeListPage const& list(Segment segment) const { return *pageOf(segment); }

    // The theme records on `segment`, and whether its service has another
    // page (never for Installed).
    std::size_t themeCount(Segment segment) const;
    bool hasMore(Segment segment) const;
    Theme const* themeAt(Segment segment, std::size_t row) const;

    static char const* emptyText(Segment segment);

    // The request a "Show more..." row makes: the next page and the
    // `typeOfThemes` of its list (1 created, 2 liked).
    struct PageRequest {
        std::string page;
        int typeOfThemes;
    };
    std::optional<PageRequest> nextPageRequest(Segment segment) const;

    // The row's date line: the creator is named on Installed and Liked
    // only, as the Created list is all the user's own.
    std::string dateLine(Segment segment, std::size_t row) const;

    // The row that now shows the theme `themeID`, if any: a row pressed a
    // moment ago may show another theme once the list changed.
    std::optional<std::size_t> rowOfTheme(Segment segment, std::string const& themeID) const;
    // Takes the theme `themeID` out of `segment`'s list; answers the row it
    // had, or nothing when the list does not hold it.
    std::optional<std::size_t> removeTheme(Segment segment, std::string const& themeID);

private:
    ThemeListPage const* pageOf(Segment segment) const;

    ThemeListPage m_created;
    ThemeListPage m_liked;
    // Read whole from the handset: no page and never more.
    ThemeListPage m_installed;
};
