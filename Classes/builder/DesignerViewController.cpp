/*
 * Runs the theme builder screen: a grid that shows either the application icons, filtered by a
 * search bar in its header, or a set of cards for wallpapers, icon options and the dock, depending
 * on the selected tab. A BuilderLoader fetches the data and owns the edits document; once it
 * reports that loading has finished, the tab buttons are enabled and the grid replaces the
 * spinner. Tapping an icon, or a card asking for an image, slides a DesignerPickerView over the
 * grid, and its result goes into the document before the affected cells are reloaded. The picker,
 * the search state and the selected tab are shared state that every grid callback reads, and the
 * navigation buttons are rebuilt each time the picker goes away. Saving either pushes a form for a
 * new theme or sends the edits of an existing one through m_save.
 */
#include "DesignerViewController.h"
#include "BuilderPage.h"

#include "BuilderBars.h"
#include "Classes/builder/grid/DesignerCollectionViewAppCell.h"
#include "Classes/builder/grid/DesignerCollectionViewIconOptionsCell.h"
#include "Classes/builder/grid/DesignerCollectionViewWidgetCell.h"
#include "Classes/builder/grid/DesignerGridCards.h"
#include "Classes/builder/save/DesignerSaveViewController.h"

#include "Classes/core/DataSource.h"
#include "Classes/shell/QVBarButton.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Animator.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

#include <cmath>

using namespace platform;

namespace {

// Reuse identifiers: each one is registered in loadView and dequeued under the same string in the
// grid callbacks.
constexpr char const* kAppCell = "App";
constexpr char const* kWidgetCell = "Widget";
constexpr char const* kIconOptionsCell = "IconOptions";
constexpr char const* kHeader = "Header";

// The status bar, the navigation bar and the builder's own tab bar.
constexpr double kChrome = 113;
// The tab bar sits directly under the grid, starting at screen height minus kChrome.
constexpr double kTabBarHeight = 49;
constexpr double kSpinnerSide = 36;
// The status bar and the keyboard, while the search field has the focus.
constexpr double kKeyboardChrome = 20 + 216;

// Keeps the scroll indicator below the search header, and is used only while the Icons tab is
// selected.
constexpr double kIconsIndicatorTop = 44;

}

// Starts a new theme, so the loader has no editing theme and saving goes through the save form.
DesignerViewController::DesignerViewController()
    : m_loader(std::make_shared<BuilderLoader>())
{
    setHideDefaultButtons(true);
}

// Edits an existing theme: the loader gets its ID and saving sends the edits straight away.
DesignerViewController::DesignerViewController(std::string existingTheme)
    : m_loader(std::make_shared<BuilderLoader>(std::move(existingTheme)))
{
    setHideDefaultButtons(true);
}

// Relies on shared ownership, so it cannot be called before a shared_ptr owns the controller
// (makeBuilderPage makes sure of this).
std::shared_ptr<DesignerViewController> DesignerViewController::self()
{
    return std::static_pointer_cast<DesignerViewController>(shared_from_this());
}

// --- Building the view ---

void DesignerViewController::loadView()
{
    ViewController::loadView();
    auto const me = self();
    Rect const screen = Screen::bounds();
    // The grid fills the screen above the tab bar, for example 568 - 113 = 455 points on a
    // 568-point screen.
    double const gridHeight = screen.height() - kChrome;

    m_collectionViewLayout = std::make_shared<DesignerCollectionViewFlowLayout>();
    m_collectionViewLayout->setScrollDirection(CollectionViewFlowLayout::ScrollDirection::Vertical);
    m_collectionView = std::make_shared<CollectionView>(Rect { 0, 0, screen.width(), gridHeight }, m_collectionViewLayout);
    // The grid stays hidden behind the spinner until didFinishLoadingBuilder reloads it.
    m_collectionView->setHidden(true);
    m_collectionView->setBackgroundColor(Color::clear());
    m_collectionView->setOpaque(false);
    // The grid holds its data source and delegate only weakly, so it cannot keep alive the
    // controller that owns it.
    m_collectionView->setDataSource(std::weak_ptr<CollectionViewDataSource>(me));
    m_collectionView->setDelegate(std::weak_ptr<CollectionViewDelegate>(std::static_pointer_cast<CollectionViewDelegateFlowLayout>(me)));
    m_collectionView->setAlwaysBounceVertical(true);
    m_collectionView->setScrollIndicatorInsets({ kIconsIndicatorTop, 0, 0, 0 });
    m_collectionView->registerCellClass<DesignerCollectionViewAppCell>(kAppCell);
    m_collectionView->registerCellClass<DesignerCollectionViewWidgetCell>(kWidgetCell);
    // This cell type is built through its make factory, so it is registered with a closure instead
    // of a class.
    m_collectionView->registerCellClass(kIconOptionsCell, [](Rect const& frame) { return DesignerCollectionViewIconOptionsCell::make(frame); });
    m_collectionView->registerSupplementaryViewClass<CollectionReusableView>(kCollectionElementKindSectionHeader, kHeader);
    view()->addSubview(m_collectionView);

    m_activityIndicator = std::make_shared<ActivityIndicatorView>(ActivityIndicatorView::Style::WhiteLarge);
    // Centred in the grid area and rounded up horizontally: on a 375-point screen, (375 - 36) / 2
    // = 169.5 becomes 170.
    m_activityIndicator->setFrame({ std::ceil((screen.width() - kSpinnerSide) / 2), (gridHeight - kSpinnerSide) / 2, kSpinnerSide, kSpinnerSide });
    m_activityIndicator->setHidesWhenStopped(true);
    view()->addSubview(m_activityIndicator);
    m_activityIndicator->startAnimating();

    std::weak_ptr<DesignerViewController> weakSelf = me;
    m_tabBar = BuilderBars::makeTabBar(
        { 0, screen.height() - kChrome, screen.width(), kTabBarHeight }, weakSelf,
        [weakSelf](Button& pressed) {
            if (auto builder = weakSelf.lock())
                builder->tabBarButtonPressed(pressed);
        },
        m_tabBarButtons);
    view()->addSubview(m_tabBar);
    // The search bar is created only once here; viewForSupplementaryElementOfKind places it in the
    // header when the header is first dequeued.
    m_iconsSearchBar = BuilderBars::makeSearchBar(screen.width(), std::weak_ptr<SearchBarDelegate>(me));
    BuilderBars::setSearchCancelAppearance();

    // Added last so that the save overlay covers the grid, the spinner and the tab bar.
    m_progressHUD = DesignerSaveProgress::makeOverlay(view()->bounds());
    view()->addSubview(m_progressHUD);
}

void DesignerViewController::viewDidLoad()
{
    QVViewController::viewDidLoad();
    setTitle("Theme Builder");
    setNavigationButtonsHidden(false);

    std::weak_ptr<DesignerViewController> weakSelf = self();
    // Both callbacks are set before load starts, so even a load that ends at once still reaches
    // the builder.
    m_loader->onFinishLoading = [weakSelf] {
        if (auto builder = weakSelf.lock())
            builder->didFinishLoadingBuilder();
    };
    // A cancelled load goes down the same path as the Cancel button, asking first only if the
    // document holds edits.
    m_loader->onCancel = [weakSelf] {
        if (auto builder = weakSelf.lock())
            builder->cancelButton();
    };
    m_loader->load(requestSender());
}

// Without a session nothing is sent and the sign-in shows over the builder
// itself; a request that goes out holds the builder only weakly.
std::shared_ptr<DataSourceDelegate> DesignerViewController::requestSender()
{
    return std::static_pointer_cast<QVViewController>(self());
}

// Called once loading is done. The grid is reloaded before it is unhidden, so its first visible
// frame already shows the data.
void DesignerViewController::didFinishLoadingBuilder()
{
    for (auto const& button : m_tabBarButtons)
        button->setEnabled(true);
    m_collectionView->reloadData();
    m_activityIndicator->stopAnimating();
    m_collectionView->setHidden(false);
}

void DesignerViewController::viewDidAppear(bool animated)
{
    QVViewController::viewDidAppear(animated);
    m_collectionView->flashScrollIndicators();
}

// --- The navigation buttons ---

void DesignerViewController::setNavigationButtonsHidden(bool hidden)
{
    // Clearing m_saveItem also turns updateSaveButton into a no-op while the picker is up.
    if (hidden) {
        m_cancelItem = nullptr;
        m_saveItem = nullptr;
        navigationItem().setLeftBarButtonItem(nullptr);
        navigationItem().setRightBarButtonItem(nullptr);
        return;
    }
    // Each call builds fresh buttons and rebuilds m_save around them and the HUD, so the save
    // progress always drives the buttons that are currently shown.
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    auto cancel = std::make_shared<QVBarButton>("Cancel", 65);
    cancel->addTarget(weakSelf, TouchUpInside, [weakSelf](Control&) {
        if (auto builder = std::static_pointer_cast<DesignerViewController>(weakSelf.lock()))
            builder->cancelButton();
    });
    auto save = std::make_shared<QVBarButton>("Save", 60);
    save->addTarget(weakSelf, TouchUpInside, [weakSelf](Control&) {
        if (auto builder = std::static_pointer_cast<DesignerViewController>(weakSelf.lock()))
            builder->saveButton();
    });
    m_cancelItem = std::make_shared<BarButtonItem>(cancel);
    m_saveItem = std::make_shared<BarButtonItem>(save);
    m_save = DesignerSaveProgress({ cancel, save }, m_progressHUD);
    navigationItem().setLeftBarButtonItem(m_cancelItem);
    navigationItem().setRightBarButtonItem(m_saveItem);
    updateSaveButton();
}

void DesignerViewController::updateSaveButton()
{
    // Save is enabled only when the document says its edits can be saved; this check is repeated
    // after every edit.
    if (m_saveItem)
        m_saveItem->setEnabled(m_loader->document().isSaveEnabled());
}

void DesignerViewController::cancelButton()
{
    // An empty document has nothing to lose, so the builder closes without asking.
    if (m_loader->document().isEmpty()) {
        close();
        return;
    }
    auto sheet = std::make_shared<ActionSheet>("", std::weak_ptr<ActionSheetDelegate>(self()), "Cancel", "Discard Changes");
    // The tag lets actionSheetDidDismiss tell this sheet apart from sheets the base class handles.
    sheet->setTag(kDiscardSheetTag);
    sheet->setCancelButtonOnlyCloses(true);
    sheet->showInView(view());
}

void DesignerViewController::actionSheetDidDismiss(ActionSheet& sheet, int index)
{
    // The base class is called first so that its own sheets are still handled; the document then
    // decides which button index means discard.
    QVViewController::actionSheetDidDismiss(sheet, index);
    if (sheet.tag() == kDiscardSheetTag && ThemeEditsDocument::discardSheetClosesBuilder(index))
        close();
}

void DesignerViewController::close()
{
    // A new theme whose answer was lost belongs to this builder: a theme
    // built after it is a theme of its own.
    DataSource::sharedDataSource().forgetUnsureBuilderSaves();
    // Dismisses with animation after the unsure saves have been forgotten.
    dismiss(true);
}

void DesignerViewController::saveButton()
{
    // With no editing theme the document is a new theme and needs the form; otherwise the edits
    // are sent straight away.
    auto const& editing = m_loader->editingTheme();
    if (!editing) {
        // The form writes its `meta` into this very document and saves it.
        auto form = std::make_shared<DesignerSaveViewController>();
        form->setThemeData(m_loader->sharedDocument());
        if (auto navigation = navigationController())
            navigation->pushViewController(form, true);
        return;
    }
    // m_save uses the bar buttons and the HUD it was built with in setNavigationButtonsHidden.
    m_save.saveEditedTheme(m_loader->document(), *editing, requestSender());
}

// Dismisses directly instead of going through close, so the list of unsure builder saves is left
// as it is.
void DesignerViewController::didSaveThemeWithID(std::string const&) { dismiss(true); }

void DesignerViewController::didFailSavingTheme()
{
    // The service client has shown its alert; the edits stay for another try.
    m_save.end();
}

// Theme download results are forwarded to the loader, which then runs onFinishLoading or onCancel.
void DesignerViewController::didGetThemeJSON(PublishedTheme const& theme) { m_loader->didGetThemeJSON(theme); }

void DesignerViewController::didFailGettingThemeJSON(std::string const& message) { m_loader->didFailGettingThemeJSON(message); }

// --- The tabs ---

void DesignerViewController::tabBarButtonPressed(Button& button)
{
    // Pressing the tab already shown does nothing, which keeps its scroll position.
    if (button.tag() == m_selectedTab)
        return;
    m_selectedTab = button.tag();
    for (auto const& tab : m_tabBarButtons)
        tab->setSelected(tab.get() == &button);
    // Every grid callback branches on m_selectedTab, so the reload must come after the tag has
    // been stored; the offset is then reset to the top of the new content.
    m_collectionView->reloadData();
    m_collectionView->setContentOffset({ 0, 0 }, false);
    m_collectionView->setScrollIndicatorInsets({ m_selectedTab == IconsTab ? kIconsIndicatorTop : 0, 0, 0, 0 });
}

// --- The grid ---

std::vector<ApplicationEntry> const& DesignerViewController::dataSourceArray() const
{
    // Gives the filtered hits while a search is active and the loader's full list otherwise; every
    // index into the grid refers to this list.
    return m_search.shown(m_loader->iconsList());
}

bool DesignerViewController::showsSeparator(int item, int count)
{
    // rowOf(n) is the number of rows that n items fill, rounded up. If kColumns were 4 with 10
    // entries, item 7 is in row 2 of 3 and gets a separator, while item 8 is in row 3 and does
    // not.
    auto rowOf = [](int items) { return (items + kColumns - 1) / kColumns; };
    return rowOf(count) != rowOf(item + 1);
}

int DesignerViewController::numberOfItemsInSection(CollectionView&, int)
{
    // The card tabs show a fixed number of cards, no matter how many applications there are.
    return m_selectedTab == IconsTab ? int(dataSourceArray().size()) : DesignerGridCards::kBackgroundCards;
}

std::shared_ptr<CollectionViewCell> DesignerViewController::cellForItemAtIndexPath(CollectionView& grid, IndexPath const& indexPath)
{
    auto const& document = m_loader->document();
    int const item = indexPath.item();
    if (m_selectedTab == IconsTab) {
        auto const& entries = dataSourceArray();
        auto cell = std::dynamic_pointer_cast<DesignerCollectionViewAppCell>(grid.dequeueReusableCellWithReuseIdentifier(kAppCell, indexPath));
        // A missing cell, or an index past a list that has just been filtered, gives back the cell
        // without any content.
        if (cell && item >= 0 && item < int(entries.size()))
            DesignerGridCards::showApplication(*cell, entries[std::size_t(item)], document, showsSeparator(item, int(entries.size())));
        return cell;
    }

    // Cards report back weakly, so a reused cell cannot keep a closed builder alive.
    std::weak_ptr<DesignerCollectionViewWidgetDelegate> const cardDelegate = std::static_pointer_cast<DesignerCollectionViewWidgetDelegate>(self());
    if (item == DesignerGridCards::IconOptionsCard) {
        auto card = std::dynamic_pointer_cast<DesignerCollectionViewIconOptionsCell>(grid.dequeueReusableCellWithReuseIdentifier(kIconOptionsCell, indexPath));
        if (!card)
            return card;
        card->setIconOptionSet([cardDelegate](int tag, std::string const& value) {
            if (auto builder = cardDelegate.lock())
                builder->iconOptionSet(tag, value);
        });
        DesignerGridCards::showIconOptions(*card, document);
        return card;
    }
    auto card = std::dynamic_pointer_cast<DesignerCollectionViewWidgetCell>(grid.dequeueReusableCellWithReuseIdentifier(kWidgetCell, indexPath));
    if (!card)
        return card;
    card->setDelegate(cardDelegate);
    // Every card index other than the icon options card and 0 shows the dock card.
    DesignerGridCards::showWidget(*card, item == 0 ? DesignerGridCards::WallpapersCard : DesignerGridCards::DockCard, document);
    return card;
}

std::shared_ptr<CollectionReusableView> DesignerViewController::viewForSupplementaryElementOfKind(CollectionView& grid, std::string const& kind,
    IndexPath const& indexPath)
{
    auto header = grid.dequeueReusableSupplementaryViewOfKind(kind, kHeader, indexPath);
    // A reused header may already hold the search bar; the tag check stops it from being added a
    // second time.
    if (header && !header->viewWithTag(kSearchBarTag))
        header->addSubview(m_iconsSearchBar);
    return header;
}

void DesignerViewController::didSelectItemAtIndexPath(CollectionView&, IndexPath const& indexPath)
{
    // Taps are ignored on the card tabs and while a picker is shown, so only one picker exists at
    // a time.
    if (m_selectedTab != IconsTab || m_pickerController)
        return;
    auto const& entries = dataSourceArray();
    if (indexPath.item() < 0 || indexPath.item() >= int(entries.size()))
        return;
    // The tapped entry is kept so that dismissPickerViewWithImage can give the picked image to it.
    m_pickingEntry = entries[std::size_t(indexPath.item())];
    DesignerPickerView::AppIcon icon;
    // The picker gets the loaded image if there is one, otherwise its address, and otherwise an
    // empty icon.
    if (m_pickingEntry->image)
        icon = m_pickingEntry->image;
    else if (!m_pickingEntry->imageAddress.empty())
        icon = m_pickingEntry->imageAddress;
    presentPickerView(std::make_shared<DesignerPickerView>(std::move(icon), m_pickingEntry->title, m_pickingEntry->id));
}

std::optional<Size> DesignerViewController::sizeForItemAtIndexPath(CollectionView&, CollectionViewLayout const&, IndexPath const& indexPath)
{
    if (m_selectedTab == IconsTab)
        return Size { 80, 95 };
    static constexpr double kCardHeights[] = { 205, 135, 150 };
    // Card heights follow the card index; the clamp keeps the index within the table, so any index
    // past 2 gets 150.
    return Size { 290, kCardHeights[std::clamp(indexPath.item(), 0, 2)] };
}

std::optional<EdgeInsets> DesignerViewController::insetForSectionAtIndex(CollectionView&, CollectionViewLayout const&, int)
{
    return m_selectedTab == IconsTab ? EdgeInsets { 0, 0, 0, 0 } : EdgeInsets { 15, 0, 15, 0 };
}

std::optional<double> DesignerViewController::minimumInteritemSpacingForSectionAtIndex(CollectionView&, CollectionViewLayout const&, int)
{
    return 0;
}

std::optional<double> DesignerViewController::minimumLineSpacingForSectionAtIndex(CollectionView&, CollectionViewLayout const&, int)
{
    return m_selectedTab == IconsTab ? 5 : 12;
}

std::optional<Size> DesignerViewController::referenceSizeForHeaderInSection(CollectionView&, CollectionViewLayout const&, int)
{
    // A zero size removes the header on the card tabs, which also takes the search bar out of
    // view.
    return m_selectedTab == IconsTab ? Size { Screen::bounds().width(), BuilderBars::kSearchBarHeight } : Size { 0, 0 };
}

// --- The picker ---

void DesignerViewController::presentPickerViewWithImageType(int imageType)
{
    // A picker that is still shown, or still sliding away, blocks a new one.
    if (m_pickerController)
        return;
    presentPickerView(std::make_shared<DesignerPickerView>(imageType));
}

// The picker reports to the builder, and presents its photo chooser and
// any sign-in over the builder's screen.
void DesignerViewController::presentPickerView(std::shared_ptr<DesignerPickerView> picker)
{
    picker->setDelegate(std::weak_ptr<DesignerPickerViewDelegate>(self()));
    // The picker covers the search: the keyboard goes down with it, so that
    // it hides neither the grid nor the photo chooser's buttons.
    view()->endEditing();
    m_pickerController = std::move(picker);
    // Touches on the grid stay off until dismissPickerView's completion hands them back.
    m_collectionView->setUserInteractionEnabled(false);
    auto sheet = m_pickerController->view();
    view()->addSubview(sheet);
    // The tabs stay in sight and usable above the picker.
    view()->bringSubviewToFront(*m_tabBar);
    // Hiding Cancel and Save means neither can run while an image is being picked.
    setNavigationButtonsHidden(true);
    Rect const whole = view()->bounds();
    Animator::animate(kPickerSlideDuration, [sheet, whole] { sheet->setFrame({ 0, 0, whole.width(), whole.height() }); });
    std::weak_ptr<DesignerViewController> weakSelf = self();
    // The selection is cleared only after the delay, so the tapped cell stays highlighted while
    // the picker slides in.
    RunLoop::main().after(kPickerPresentedDelay, weakSelf, [weakSelf] {
        if (auto builder = weakSelf.lock())
            builder->presentedPickerView();
    });
}

void DesignerViewController::presentedPickerView()
{
    auto const selected = m_collectionView->indexPathsForSelectedItems();
    if (!selected.empty())
        m_collectionView->deselectItemAtIndexPath(selected.front(), false);
}

void DesignerViewController::dismissPickerView()
{
    // A copy is taken so that the completion can check the picker it slid away is still the
    // current one.
    auto picker = m_pickerController;
    if (!picker)
        return;
    auto sheet = picker->view();
    // Turning touches off marks the picker as leaving; escapeKeyPressed checks this flag and so
    // does not press done a second time.
    sheet->setUserInteractionEnabled(false);
    setNavigationButtonsHidden(false);
    Rect const whole = view()->bounds();
    std::weak_ptr<DesignerViewController> weakSelf = self();
    // The last step runs however the slide ended: the grid must never be
    // left without touches under a picker that has gone.
    Animator::animate(
        kPickerSlideDuration, [sheet, whole] { sheet->setFrame({ 0, whole.height(), whole.width(), whole.height() }); },
        [weakSelf, picker, sheet](bool) {
            sheet->removeFromSuperview();
            auto builder = weakSelf.lock();
            // If the builder has gone, or a different picker is current, the completion only
            // removes the view.
            if (!builder || builder->m_pickerController != picker)
                return;
            builder->m_pickerController = nullptr;
            builder->m_collectionView->setUserInteractionEnabled(true);
        });
}

bool DesignerViewController::escapeKeyPressed()
{
    if (!m_pickerController)
        return QVViewController::escapeKeyPressed();
    // A picker already on its way down is left to go.
    if (m_pickerController->isViewLoaded() && m_pickerController->view()->isUserInteractionEnabled())
        m_pickerController->doneButton();
    // Escape is always reported as handled while a picker exists, even while it slides away.
    return true;
}

void DesignerViewController::dismissPickerViewWithImage(std::string const& image, int imageType)
{
    dismissPickerView();
    // Only an application icon belongs to the tapped entry; other image types pass no application.
    ApplicationEntry const* application = imageType == ThemeEditsDocument::ApplicationIcon && m_pickingEntry ? &*m_pickingEntry : nullptr;
    auto const refresh = m_loader->document().setPickedImage(image, imageType, application);
    // The refresh runs before m_pickingEntry is reset, because a PickedItem refresh needs that
    // entry to find its cell.
    applyRefresh(refresh);
    if (imageType == ThemeEditsDocument::ApplicationIcon)
        m_pickingEntry.reset();
    updateSaveButton();
}

void DesignerViewController::applyRefresh(ThemeEditsDocument::Refresh refresh)
{
    // A refresh is applied only when the tab it concerns is on screen; for example, an Icons
    // refresh while a card tab is shown is skipped, and the reload on switching tabs brings it up
    // to date.
    bool const shown = (refresh.tab == ThemeEditsDocument::Tab::Icons) == (m_selectedTab == IconsTab);
    if (!shown)
        return;
    switch (refresh.grid) {
    case ThemeEditsDocument::GridRefresh::Nothing:
        return;
    case ThemeEditsDocument::GridRefresh::PickedItem:
        // Wherever the application shows now: the hits may have changed
        // while the picker was up.
        if (m_pickingEntry) {
            if (auto item = shownItemOf(m_pickingEntry->id))
                m_collectionView->reloadItemsAtIndexPaths({ IndexPath::forItem(*item, 0) });
        }
        return;
    case ThemeEditsDocument::GridRefresh::FirstItem:
        // A FirstItem refresh reloads only the cell at index 0.
        m_collectionView->reloadItemsAtIndexPaths({ IndexPath::forItem(0, 0) });
        return;
    case ThemeEditsDocument::GridRefresh::WholeGrid:
        m_collectionView->reloadData();
        return;
    }
}

std::optional<int> DesignerViewController::shownItemOf(std::string const& bundleID) const
{
    auto const& entries = dataSourceArray();
    // A linear scan of the shown list; an application that the current search filters out yields
    // nullopt, so its cell is not reloaded.
    for (std::size_t index = 0; index < entries.size(); ++index) {
        if (entries[index].id == bundleID)
            return int(index);
    }
    return std::nullopt;
}

void DesignerViewController::iconOptionSet(int tag, std::string const& value)
{
    // The document stores the option under the card's tag, and the Save button is then checked
    // again.
    m_loader->document().setIconOption(tag, value);
    updateSaveButton();
}

// --- The search ---

void DesignerViewController::searchBarTextDidBeginEditing(SearchBar& searchBar)
{
    m_search.begin();
    // Search mode is set both in the search state and in the layout before the section is
    // reloaded.
    m_collectionViewLayout->setIsSearching(true);
    searchBar.setShowsCancelButton(true);
    m_collectionView->scrollRectToVisible({ 0, 0, 320, 1 }, true);
    // Shrinks the grid above the keyboard, for example 568 - 236 = 332 points on a 568-point
    // screen.
    setGridHeight(Screen::bounds().height() - kKeyboardChrome);
    m_collectionView->reloadSections({ 0 });
}

void DesignerViewController::textDidChange(SearchBar&, std::string const& searchText)
{
    // Each change filters the full icon list again instead of the previous hits, so deleting
    // characters widens the results.
    m_search.filter(m_loader->iconsList(), searchText);
    m_collectionView->reloadSections({ 0 });
    m_collectionView->setContentOffset({ 0, 0 }, false);
}

void DesignerViewController::searchBarSearchButtonClicked(SearchBar& searchBar) { searchBar.resignFirstResponder(); }

void DesignerViewController::searchBarTextDidEndEditing(SearchBar& searchBar)
{
    searchBar.setShowsCancelButton(false);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false);
    // Brings back the grid height without the keyboard; the filter stays active until Cancel is
    // pressed.
    setGridHeight(Screen::bounds().height() - kChrome);
}

void DesignerViewController::searchBarCancelButtonClicked(SearchBar& searchBar)
{
    // Only Cancel ends the search state and clears the text, so the full list returns.
    m_search.end();
    m_collectionViewLayout->setIsSearching(false);
    searchBar.resignFirstResponder();
    searchBar.setText({});
    m_collectionView->reloadSections({ 0 });
}

void DesignerViewController::setGridHeight(double height)
{
    auto grid = m_collectionView;
    Animator::animate(kSearchResizeDuration, [grid, height] {
        Rect frame = grid->frame();
        // Only the height changes: the grid stays pinned at the top-left corner and keeps its
        // width.
        grid->setFrame({ 0, 0, frame.width(), height });
    });
}

std::shared_ptr<platform::ViewController> makeBuilderPage(std::optional<std::string> const& themeID)
{
    // With a theme ID the builder edits that theme; without one it starts a new theme.
    if (themeID)
        return std::make_shared<DesignerViewController>(*themeID);
    return std::make_shared<DesignerViewController>();
}
