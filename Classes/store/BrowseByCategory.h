/*
 * Declares the category screen, which fills the shared refreshable theme list with one category's
 * pages. The id and name are given from outside before the view loads: the id goes with each page
 * request and the name becomes the title. The constants give the empty list's message, its row
 * inset and the install rectangle's top to the base list's overrides.
 */
#pragma once

#include "Classes/shell/lists/RefreshableThemeList.h"

#include <string>

// The themes of one category, pushed from Home's category rows: page by
// page, pulled down to reload.
class BrowseByCategory : public RefreshableThemeList {
public:
    static constexpr char const* kEmptyText = "No themes found in this category.";
    static constexpr double kEmptyRowInset = 80;
    static constexpr double kInstallRectTop = 84;

    BrowseByCategory();

    // Both before the view loads.
    void setCategoryID(std::string categoryID) { m_categoryID = std::move(categoryID); }
    void setCategoryName(std::string categoryName) { m_categoryName = std::move(categoryName); }
    std::string const& categoryID() const { return m_categoryID; }
    std::string const& categoryName() const { return m_categoryName; }

    void viewDidLoad() override;
    void didGetBrowseCategory(Page<Theme> const& page) override;

protected:
    void askForPage(std::string const& page) override;
    std::string emptyText() const override { return kEmptyText; }
    double emptyRowInset() const override { return kEmptyRowInset; }
    double installRectTop() const override { return kInstallRectTop; }

private:
    std::string m_categoryID;
    std::string m_categoryName;
};
