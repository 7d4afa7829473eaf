#pragma once

#include "DesignerSaveCellDelegate.h"
#include "DesignerSaveProgress.h"
#include "DesignerSaveTableViewCell.h"
#include "Classes/builder/ThemeEditsDocument.h"

#include "Classes/shell/QVBarButton.h"
#include "Classes/shell/QVViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TableView.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

// The New Theme form, pushed by the builder when a new theme is saved: a
// title, a description, a category and whether the theme is public. It
// checks the entries, writes them into the builder's own document as `meta`
// and sends the document; once the service took it, the builder closes and
// My Themes shows the new theme.
class DesignerSaveViewController : public QVViewController,
                                   public platform::TableViewDataSource,
                                   public platform::TableViewDelegate,
                                   public platform::PickerViewDataSource,
                                   public platform::PickerViewDelegate,
                                   public DesignerSaveCellDelegate {
public:
    static constexpr char const* kCreatedThemeNotification = "QVAccount_CreatedTheme";
    static constexpr char const* kTitleMessage = "Please enter a title.";
    static constexpr char const* kDescriptionMessage = "Please enter a description.";
    static constexpr char const* kCategoryMessage = "Please choose a category that pertains to your theme.";
    static constexpr double kDismissDelay = 1.5;
    static constexpr double kSlideDuration = 0.2;
    static constexpr double kPickerHeight = 216;
    enum Row { TitleRow = 0,
        CategoryRow = 1,
        PublicRow = 2 };
    static std::array<char const*, 13> const& categoryList();

    DesignerSaveViewController();
    ~DesignerSaveViewController() override;

    std::shared_ptr<ThemeEditsDocument> const& themeData() const { return m_themeData; }
    void setThemeData(std::shared_ptr<ThemeEditsDocument> document) { m_themeData = std::move(document); }

    void viewDidLoad() override;

    // The bar buttons.
    void cancelButton();
    void saveButton();
    // Back drops the title and description typed, so Escape keeps a form
    // that holds either.
    bool leavingDropsChanges() const override;

    // Answers to "builder.save".
    void didSaveThemeWithID(std::string const& themeID) override;
    void didFailSavingTheme() override;
    void didSaveThemeWithID_dismiss(std::string const& themeID);

    // Table.
    int numberOfRowsInSection(platform::TableView&, int section) override;
    double heightForRowAtIndexPath(platform::TableView&, platform::IndexPath const& indexPath) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView&, platform::IndexPath const& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView&, platform::IndexPath const& indexPath) override;

    // Category picker.
    int numberOfRowsInComponent(platform::PickerView&, int component) override;
    std::string titleForRow(platform::PickerView&, int row, int component) override;
    void didSelectRow(platform::PickerView&, int row, int component) override;
    void presentPickerView();
    void dismissPickerView();

    void setKeyboardVisible(bool visible) override;

    std::shared_ptr<platform::TableView> const& infoTableView() const { return m_infoTableView; }
    std::shared_ptr<platform::PickerView> const& pickerView() const { return m_pickerView; }
    std::shared_ptr<platform::ProgressOverlay> const& progressHUD() const { return m_progressHUD; }
    std::optional<std::string> const& category() const { return m_category; }
    std::shared_ptr<QVBarButton> const& backBarButton() const { return m_backButton; }
    std::shared_ptr<QVBarButton> const& saveBarButton() const { return m_saveButton; }
    std::shared_ptr<DesignerSaveTableViewCell> cellAtRow(int row) const;

private:
    // Only the first entry that fails is reported.
    bool entriesAreComplete(std::string const& title, std::string const& description) const;
    void showError(char const* message) const;
    void chooseCategory(int row);
    void slideTable(double height);

    std::shared_ptr<ThemeEditsDocument> m_themeData;
    std::shared_ptr<platform::TableView> m_infoTableView;
    std::shared_ptr<platform::PickerView> m_pickerView;
    std::shared_ptr<platform::ProgressOverlay> m_progressHUD;
    std::shared_ptr<QVBarButton> m_backButton;
    std::shared_ptr<QVBarButton> m_saveButton;
    DesignerSaveProgress m_progress;
    std::optional<std::string> m_category;
    std::array<std::shared_ptr<DesignerSaveTableViewCell>, 3> m_cells;
    platform::TimerHandle m_dismissTimer { 0 };
};
