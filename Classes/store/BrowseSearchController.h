#pragma once

#include "Classes/shell/lists/RefreshableThemeList.h"

#include "platform/ui/Button.h"
#include "platform/ui/SearchBar.h"

#include <memory>
#include <string>
#include <vector>

// Searches the service's themes, pushed from Home's search segment: a
// search bar over the list, a dark overlay over the list while the text is
// edited, and the results page by page, pulled down to search again.
class BrowseSearchController : public RefreshableThemeList, public platform::SearchBarDelegate {
public:
    static constexpr char const* kEmptyText = "No results for that search.";
    static constexpr char const* kPlaceholder = "Search themes...";
    static constexpr double kEmptyRowInset = 124;
    static constexpr double kInstallRectTop = 128;
    static constexpr double kOverlayAlpha = 0.4;
    static constexpr double kOverlayDuration = 0.3;

    BrowseSearchController();

    // Home opens the screen with false: the default buttons hide and the
    // keyboard rises at once.
    bool isStandalone() const { return m_isStandalone; }
    void setIsStandalone(bool standalone);

    void viewDidLoad() override;

    // The overlay's tap.
    void cancelledSearch();

    // Search bar.
    void searchBarTextDidBeginEditing(platform::SearchBar&) override;
    void textDidChange(platform::SearchBar&, std::string const& searchText) override;
    void searchBarSearchButtonClicked(platform::SearchBar&) override;

    // Answers.
    void didGetBrowseSearch(Page<Theme> const& page) override;
    void didGetLoginResponse(bool success, std::optional<std::string> const& message) override;

    std::shared_ptr<platform::SearchBar> const& sBar() const { return m_sBar; }
    std::shared_ptr<platform::Button> const& cancelSearch() const { return m_cancelSearch; }

protected:
    void askForPage(std::string const& page) override;
    std::string emptyText() const override { return kEmptyText; }
    double emptyRowInset() const override { return kEmptyRowInset; }
    double installRectTop() const override { return kInstallRectTop; }
    // The row says what a search found, or that it failed: it shows once
    // one has answered or failed, and never while the field is empty.
    bool showsEmptyRow() const override { return (m_searchAnswered || loadFailed()) && m_sBar && !m_sBar->text().empty(); }

private:
    class SearchRequest;

    // Every answer still out becomes one to drop.
    void forgetSearchesOut()
    {
        ++m_searchNumber;
        m_searchesOut.clear();
    }
    void didGetSearchAnswer(unsigned number, Page<Theme> const& page);
    void didFailSearch(unsigned number);
    void showNoSearch();

    std::shared_ptr<platform::SearchBar> m_sBar;
    std::shared_ptr<platform::Button> m_cancelSearch;
    bool m_isStandalone { true };
    // Which search the held results belong to; an answer carries the number
    // of the search that asked for it.
    unsigned m_searchNumber { 0 };
    // Whether the results held are a search's answer, rather than the
    // nothing before the first search or after the field was emptied.
    bool m_searchAnswered { false };
    // The senders of the pages asked for in this search: a request holds its
    // sender only weakly.
    std::vector<std::shared_ptr<SearchRequest>> m_searchesOut;
};
