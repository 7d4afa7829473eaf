#pragma once

#include "Classes/builder/apps/ApplicationEntry.h"
#include "BuilderBars.h"
#include "Classes/builder/apps/BuilderIconSearch.h"
#include "BuilderLoader.h"
#include "Classes/builder/grid/DesignerCollectionViewFlowLayout.h"
#include "Classes/builder/grid/DesignerCollectionViewWidgetDelegate.h"
#include "Classes/builder/picker/DesignerPickerView.h"
#include "Classes/builder/picker/DesignerPickerViewDelegate.h"
#include "Classes/builder/save/DesignerSaveProgress.h"
#include "ThemeEditsDocument.h"

#include "Classes/shell/QVViewController.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/SearchBar.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The theme builder: the root of its own navigation stack, presented over
// the screen that opened it. The Icons tab is a grid of the handset's
// applications under a search bar; tapping one slides the image picker in
// for its icon. The Backgrounds tab holds the wallpapers, dock and icon
// options cards. "Cancel" asks before it drops unsaved edits; "Save" hands a
// new theme to the save form and saves an edited one from here.
class DesignerViewController : public QVViewController,
                               public platform::CollectionViewDataSource,
                               public platform::CollectionViewDelegateFlowLayout,
                               public platform::SearchBarDelegate,
                               public DesignerPickerViewDelegate,
                               public DesignerCollectionViewWidgetDelegate {
public:
    enum Tab { IconsTab = 0,
        BackgroundsTab = 1 };
    static constexpr int kTabBarTag = BuilderBars::kTabBarTag;
    static constexpr int kSearchBarTag = BuilderBars::kSearchBarTag;
    static constexpr int kDiscardSheetTag = 1;
    static constexpr int kColumns = 4;
    static constexpr double kPickerSlideDuration = 0.4;
    // The grid lets go of its selected application once the picker is up.
    static constexpr double kPickerPresentedDelay = 0.5;
    static constexpr double kSearchResizeDuration = 0.2;

    // A new theme.
    DesignerViewController();
    // The user's published theme with this id.
    explicit DesignerViewController(std::string existingTheme);

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // Both navigation buttons go, or come back new: "Cancel", and "Save"
    // enabled exactly while edits exist.
    void setNavigationButtonsHidden(bool hidden);
    void cancelButton();
    // Closes the builder without saving.
    void close();
    void saveButton();
    void tabBarButtonPressed(platform::Button& button);

    // The picker.
    void presentPickerViewWithImageType(int imageType) override;
    void presentPickerView(std::shared_ptr<DesignerPickerView> picker);
    void presentedPickerView();
    void dismissPickerView() override;
    void dismissPickerViewWithImage(std::string const& image, int imageType) override;
    void iconOptionSet(int tag, std::string const& value) override;

    // The grid.
    int numberOfItemsInSection(platform::CollectionView&, int section) override;
    std::shared_ptr<platform::CollectionViewCell> cellForItemAtIndexPath(platform::CollectionView&, platform::IndexPath const&) override;
    std::shared_ptr<platform::CollectionReusableView> viewForSupplementaryElementOfKind(platform::CollectionView&, std::string const& kind,
        platform::IndexPath const&) override;
    void didSelectItemAtIndexPath(platform::CollectionView&, platform::IndexPath const&) override;
    std::optional<platform::Size> sizeForItemAtIndexPath(platform::CollectionView&, platform::CollectionViewLayout const&,
        platform::IndexPath const&) override;
    std::optional<platform::EdgeInsets> insetForSectionAtIndex(platform::CollectionView&, platform::CollectionViewLayout const&, int) override;
    std::optional<double> minimumInteritemSpacingForSectionAtIndex(platform::CollectionView&, platform::CollectionViewLayout const&, int) override;
    std::optional<double> minimumLineSpacingForSectionAtIndex(platform::CollectionView&, platform::CollectionViewLayout const&, int) override;
    std::optional<platform::Size> referenceSizeForHeaderInSection(platform::CollectionView&, platform::CollectionViewLayout const&, int) override;

    // The search.
    void searchBarTextDidBeginEditing(platform::SearchBar&) override;
    void textDidChange(platform::SearchBar&, std::string const& searchText) override;
    void searchBarSearchButtonClicked(platform::SearchBar&) override;
    void searchBarTextDidEndEditing(platform::SearchBar&) override;
    void searchBarCancelButtonClicked(platform::SearchBar&) override;

    void actionSheetDidDismiss(platform::ActionSheet& sheet, int index) override;

    // The service's answers.
    void didGetThemeJSON(PublishedTheme const& theme) override;
    void didFailGettingThemeJSON(std::string const& message) override;
    void didSaveThemeWithID(std::string const& themeID) override;
    void didFailSavingTheme() override;

    // What the Icons tab shows: the hits while searching, else every
    // application.
    std::vector<ApplicationEntry> const& dataSourceArray() const;
    static bool showsSeparator(int item, int count);

    int selectedTab() const { return m_selectedTab; }
    bool isSearching() const { return m_search.isSearching(); }
    std::optional<std::string> const& editingTheme() const { return m_loader->editingTheme(); }
    ThemeEditsDocument const& themeEdits() const { return m_loader->document(); }
    std::shared_ptr<platform::CollectionView> const& collectionView() const { return m_collectionView; }
    std::shared_ptr<DesignerCollectionViewFlowLayout> const& collectionViewLayout() const { return m_collectionViewLayout; }
    std::shared_ptr<platform::ActivityIndicatorView> const& activityIndicator() const { return m_activityIndicator; }
    std::vector<std::shared_ptr<platform::Button>> const& tabBarButtons() const { return m_tabBarButtons; }
    std::shared_ptr<platform::View> const& tabBar() const { return m_tabBar; }
    std::shared_ptr<platform::SearchBar> const& iconsSearchBar() const { return m_iconsSearchBar; }
    std::shared_ptr<platform::ProgressOverlay> const& progressHUD() const { return m_progressHUD; }
    std::shared_ptr<DesignerPickerView> const& pickerController() const { return m_pickerController; }
    // Escape leaves the image picker as its Done does, and else the builder
    // as its Cancel does.
    bool escapeKeyPressed() override;
    std::optional<ApplicationEntry> const& pickingEntry() const { return m_pickingEntry; }

private:
    void didFinishLoadingBuilder();
    std::shared_ptr<DataSourceDelegate> requestSender();
    void updateSaveButton();
    void applyRefresh(ThemeEditsDocument::Refresh refresh);
    std::optional<int> shownItemOf(std::string const& bundleID) const;
    void setGridHeight(double height);
    std::shared_ptr<DesignerViewController> self();

    std::shared_ptr<BuilderLoader> m_loader;
    int m_selectedTab { IconsTab };
    std::vector<std::shared_ptr<platform::Button>> m_tabBarButtons;
    std::shared_ptr<platform::CollectionView> m_collectionView;
    std::shared_ptr<DesignerCollectionViewFlowLayout> m_collectionViewLayout;
    std::shared_ptr<platform::ActivityIndicatorView> m_activityIndicator;
    std::shared_ptr<platform::View> m_tabBar;
    std::shared_ptr<DesignerPickerView> m_pickerController;
    // The application whose icon is being picked, kept whole: the list the
    // grid shows may change under the picker while the user types.
    std::optional<ApplicationEntry> m_pickingEntry;
    std::shared_ptr<platform::ProgressOverlay> m_progressHUD;
    BuilderIconSearch m_search;
    std::shared_ptr<platform::SearchBar> m_iconsSearchBar;
    std::shared_ptr<platform::BarButtonItem> m_cancelItem;
    std::shared_ptr<platform::BarButtonItem> m_saveItem;
    // An edited theme's save: the navigation buttons of the moment and the
    // overlay.
    DesignerSaveProgress m_save;
};
