#include "BrowseSearchController.h"

#include "Classes/core/DataSource.h"
#include "platform/graphics/ImageRegistry.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Screen.h"

using namespace platform;

// The service's answer does not say what was searched for, so each request
// goes out under one of these: it knows which search asked, and hands the
// answer to the screen, which drops it when a newer search has begun.
class BrowseSearchController::SearchRequest : public DataSourceDelegate {
public:
    SearchRequest(std::weak_ptr<BrowseSearchController> screen, unsigned number)
        : m_screen(std::move(screen))
        , m_number(number)
    {
    }

    void didGetBrowseSearch(Page<Theme> const& page) override
    {
        if (auto screen = m_screen.lock())
            screen->didGetSearchAnswer(m_number, page);
    }

    void didFailGettingThemeList() override
    {
        if (auto screen = m_screen.lock())
            screen->didFailSearch(m_number);
    }

private:
    std::weak_ptr<BrowseSearchController> m_screen;
    unsigned m_number;
};

BrowseSearchController::BrowseSearchController() = default;

void BrowseSearchController::setIsStandalone(bool standalone)
{
    m_isStandalone = standalone;
    setHideDefaultButtons(!standalone);
}

void BrowseSearchController::viewDidLoad()
{
    QVViewController::viewDidLoad();
    auto self = std::static_pointer_cast<BrowseSearchController>(shared_from_this());
    Rect const screen = Screen::bounds();
    setTitle("Search");
    DataSource::sharedDataSource().setDelegate(std::weak_ptr<DataSourceDelegate>(self));

    m_sBar = std::make_shared<SearchBar>(Rect { 0, 0, screen.width(), 44 });
    m_sBar->setDelegate(std::weak_ptr<SearchBarDelegate>(self));
    m_sBar->setTintColor(Color::black());
    m_sBar->setPlaceholder(kPlaceholder);
    m_sBar->setOpaque(false);
    if (auto pattern = ImageRegistry::shared().named("segmentedControl.png"))
        m_sBar->setBackgroundPattern(pattern);
    view()->addSubview(m_sBar);

    buildList({ 0, 44, screen.width(), screen.height() - 156 });
    // Nothing is asked until the first search.
    m_isLoading2->setHidden(true);

    Rect const list = m_infoTableView->frame();
    m_cancelSearch = std::make_shared<Button>(Rect { 0, 44, list.width(), list.height() });
    m_cancelSearch->setBackgroundColor(Color::black());
    m_cancelSearch->setAlpha(0);
    m_cancelSearch->setHidden(true);
    std::weak_ptr<BrowseSearchController> weakSelf = self;
    m_cancelSearch->addTarget(weakSelf, TouchUpInside, [weakSelf](Control&) {
        if (auto screen = weakSelf.lock())
            screen->cancelledSearch();
    });
    view()->addSubview(m_cancelSearch);

    if (!m_isStandalone)
        m_sBar->becomeFirstResponder();
}

// --- The search bar ---

void BrowseSearchController::searchBarTextDidBeginEditing(SearchBar&)
{
    m_cancelSearch->setHidden(false);
    std::weak_ptr<Button> overlay = m_cancelSearch;
    Animator::animate(kOverlayDuration, [overlay] {
        if (auto shown = overlay.lock())
            shown->setAlpha(kOverlayAlpha);
    });
}

void BrowseSearchController::cancelledSearch()
{
    std::weak_ptr<Button> overlay = m_cancelSearch;
    Animator::animate(
        kOverlayDuration,
        [overlay] {
            if (auto shown = overlay.lock())
                shown->setAlpha(0);
        },
        [overlay](bool) {
            // Editing may have begun again meanwhile.
            if (auto shown = overlay.lock(); shown && shown->alpha() == 0)
                shown->setHidden(true);
        });
    m_sBar->resignFirstResponder();
}

// Typing asks nothing; only an emptied field clears the results at once.
void BrowseSearchController::textDidChange(SearchBar&, std::string const& searchText)
{
    if (!searchText.empty())
        return;
    showNoSearch();
}

void BrowseSearchController::searchBarSearchButtonClicked(SearchBar&)
{
    m_sBar->resignFirstResponder();
    cancelledSearch();
    showLoadingState();
    forgetSearchesOut();
    emptyResults();
    askForPage(ThemeListPage::kFirstPage);
}

// A later page and a refresh ask for the text in the bar now, and add to
// the results of the search on show.
void BrowseSearchController::askForPage(std::string const& page)
{
    auto request = std::make_shared<SearchRequest>(std::static_pointer_cast<BrowseSearchController>(shared_from_this()), m_searchNumber);
    m_searchesOut.push_back(request);
    DataSource::sharedDataSource().getBrowseSearch(request, m_sBar->text(), page, ThemeListPage::kPageSize);
}

// --- Answers ---

void BrowseSearchController::didGetBrowseSearch(Page<Theme> const& page)
{
    didGetSearchAnswer(m_searchNumber, page);
}

void BrowseSearchController::didGetSearchAnswer(unsigned number, Page<Theme> const& page)
{
    // The answer was routed through the request, which took the place of
    // this screen as the one told of sign-ins and failures.
    DataSource::sharedDataSource().setDelegate(asSender(*this));
    if (number != m_searchNumber || !m_infoTableView)
        return;
    m_searchAnswered = true;
    // A new search's results start at their top, wherever the last
    // search's list was scrolled to.
    showPage(page);
    if (m_resultThemes.page() <= 1)
        m_infoTableView->setContentOffset(m_infoTableView->minimumOffset());
}

void BrowseSearchController::didFailSearch(unsigned number)
{
    DataSource::sharedDataSource().setDelegate(asSender(*this));
    if (number != m_searchNumber)
        return;
    didFailGettingThemeList();
}

void BrowseSearchController::didGetLoginResponse(bool, std::optional<std::string> const&)
{
    if (!m_infoTableView)
        return;
    m_sBar->setText("");
    m_cancelSearch->setHidden(true);
    m_cancelSearch->setAlpha(0);
    showNoSearch();
}

// The answers still out are dropped, so a loading look left by a search
// would never end: the empty list shows instead.
void BrowseSearchController::showNoSearch()
{
    forgetSearchesOut();
    m_searchAnswered = false;
    emptyResults();
    m_isLoading->stopAnimating();
    m_isLoading2->setHidden(true);
    m_infoTableView->setHidden(false);
}
