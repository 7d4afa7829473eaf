/*
 * Runs the New Theme form with a three-row table whose cells are kept one per row, a category
 * picker that slides up from below, and a progress overlay. Save checks the title, description and
 * category, writes them with the public flag as the document's meta and sends the document through
 * the progress helper. After a success and a short delay it posts the created-theme notification,
 * returns the first tab to its root, selects it and dismisses the navigation. The picker and the
 * keyboard share the bottom of the screen, and a keyboard closes the picker.
 */
#include "DesignerSaveViewController.h"

#include "Classes/shell/QVTabBarController.h"
#include "Classes/shell/Navigator.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animator.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"

#include <algorithm>

using namespace platform;

namespace {

constexpr double kBackWidth = 65;
constexpr double kSaveWidth = 60;
constexpr double kTitleRowHeight = 180;
constexpr double kChoiceRowHeight = 64;
constexpr int kRowCount = 3;
constexpr char const* kCellIdentifier = "Cell";

// Every row lives in section 0.
IndexPath rowPath(int row) { return IndexPath::forRow(row, 0); }

}

// The order here is the picker's row order, and row 0 is the default when the picker opens with no
// category chosen.
std::array<char const*, 13> const& DesignerSaveViewController::categoryList()
{
    static std::array<char const*, 13> const names { "Abstract", "Animals", "Apple", "Cars", "Celebrity", "Gaming", "Music", "Movies & TV",
        "Nature", "Places", "Science & Technology", "Sports", "Uncategorized" };
    return names;
}

DesignerSaveViewController::DesignerSaveViewController()
{
    setHideDefaultButtons(true);
}

DesignerSaveViewController::~DesignerSaveViewController()
{
    RunLoop::main().cancel(m_dismissTimer);
}

void DesignerSaveViewController::viewDidLoad()
{
    QVViewController::viewDidLoad();
    setTitle("New Theme");

    // The buttons target the controller weakly, so they do not keep it alive.
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    m_backButton = std::make_shared<QVBarButton>("Back", kBackWidth);
    m_backButton->setBackButton();
    m_backButton->addTarget(weakSelf, TouchUpInside, weakAction(*this, &DesignerSaveViewController::cancelButton));
    navigationItem().setLeftBarButtonItem(std::make_shared<BarButtonItem>(m_backButton));
    m_saveButton = std::make_shared<QVBarButton>("Save", kSaveWidth);
    m_saveButton->addTarget(weakSelf, TouchUpInside, weakAction(*this, &DesignerSaveViewController::saveButton));
    navigationItem().setRightBarButtonItem(std::make_shared<BarButtonItem>(m_saveButton));

    auto self = std::static_pointer_cast<DesignerSaveViewController>(shared_from_this());
    m_infoTableView = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
    m_infoTableView->setDataSource(std::weak_ptr<TableViewDataSource>(self));
    m_infoTableView->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    m_infoTableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    m_infoTableView->setBackgroundColor(Color::clear());
    m_infoTableView->setOpaque(false);
    m_infoTableView->setContentInset({ 0, 0, 10, 0 });
    view()->addSubview(m_infoTableView);

    m_progressHUD = DesignerSaveProgress::makeOverlay(view()->bounds());
    view()->addSubview(m_progressHUD);
    // The overlay is added after the table so it lies above it; presentPickerView raises it again
    // over the picker.
    m_progress = DesignerSaveProgress({ m_backButton, m_saveButton, m_infoTableView }, m_progressHUD);
}

// --- The user's actions ---

void DesignerSaveViewController::cancelButton()
{
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}

bool DesignerSaveViewController::leavingDropsChanges() const
{
    auto entries = cellAtRow(TitleRow);
    // With no title-row cell built yet, nothing has been typed.
    if (!entries)
        return false;
    auto const& description = entries->descriptionTextView()->text();
    // A description equal to the placeholder text counts as empty.
    return !entries->titleTextField()->text().empty() || (!description.empty() && description != DesignerSaveTableViewCell::kDescriptionPlaceholder);
}

void DesignerSaveViewController::saveButton()
{
    auto entries = cellAtRow(TitleRow);
    auto publicRow = cellAtRow(PublicRow);
    // Without the title row, the public row or a document there is nothing to send, and the tap
    // does nothing and shows no message.
    if (!entries || !publicRow || !m_themeData)
        return;
    std::string const title = entries->titleTextField()->text();
    std::string const description = entries->descriptionTextView()->text();
    if (!entriesAreComplete(title, description))
        return;
    // The picker and the keyboard are closed before the send starts, so neither stays open under
    // the progress overlay.
    if (m_pickerView)
        dismissPickerView();
    entries->dismissKeyboard();

    m_progress.begin();
    // Texts go as typed: a title of spaces is the user's choice.
    m_themeData->setMeta(Json { { "title", title }, { "description", description }, { "category", *m_category },
        { "public", publicRow->publicSwitch()->isOn() ? "1" : "2" } });
    m_progress.send(*m_themeData, asSender(*this));
}

bool DesignerSaveViewController::entriesAreComplete(std::string const& title, std::string const& description) const
{
    // Only emptiness is checked, so a title of one space passes, while a description equal to the
    // placeholder fails like an empty one.
    if (title.empty()) {
        showError(kTitleMessage);
        return false;
    }
    if (description.empty() || description == DesignerSaveTableViewCell::kDescriptionPlaceholder) {
        showError(kDescriptionMessage);
        return false;
    }
    if (!m_category) {
        showError(kCategoryMessage);
        return false;
    }
    return true;
}

void DesignerSaveViewController::showError(char const* message) const
{
    // The alert gets an empty delegate, so nothing here reacts to its button.
    std::make_shared<AlertView>("Error", message, std::weak_ptr<AlertViewDelegate> {}, "OK")->show();
}

// --- Answers ---

void DesignerSaveViewController::didSaveThemeWithID(std::string const& themeID)
{
    // The overlay stays a moment so the user sees the save land.
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    // The timer holds the controller weakly; if the controller is gone when kDismissDelay (1.5 s)
    // ends, nothing happens.
    m_dismissTimer = RunLoop::main().after(kDismissDelay, weakSelf, [weakSelf, themeID] {
        if (auto self = std::static_pointer_cast<DesignerSaveViewController>(weakSelf.lock()))
            self->didSaveThemeWithID_dismiss(themeID);
    });
}

void DesignerSaveViewController::didSaveThemeWithID_dismiss(std::string const&)
{
    // Clears the handle, since the timer has fired and the destructor cancels whatever handle is
    // stored.
    m_dismissTimer = 0;
    NotificationCenter::shared().post(kCreatedThemeNotification);
    auto navigator = Navigator::current();
    // The tab opens on My Themes itself, where Created lists the new theme,
    // whatever page the person left open there (a profile, a theme).
    if (auto tabs = navigator ? navigator->rootTabBar() : nullptr; tabs && !tabs->viewControllers().empty()) {
        // Only a first tab that is a navigation controller is popped, and it is popped without
        // animation.
        if (auto myThemes = std::dynamic_pointer_cast<NavigationController>(tabs->viewControllers().front()))
            myThemes->popToRootViewController(false);
    }
    if (auto bar = navigator ? navigator->customTabBar() : nullptr)
        bar->pressTabBarButton(0);
    if (auto navigation = navigationController())
        navigation->dismiss(true);
}

void DesignerSaveViewController::didFailSavingTheme()
{
    // The document keeps the meta just written; the user may change the
    // entries and save again.
    m_progress.end();
}

// --- Table ---

int DesignerSaveViewController::numberOfRowsInSection(TableView&, int) { return kRowCount; }

double DesignerSaveViewController::heightForRowAtIndexPath(TableView&, IndexPath const& indexPath)
{
    // Row 0 is 180 points tall for the title and description; rows 1 and 2 are 64.
    return indexPath.row == TitleRow ? kTitleRowHeight : kChoiceRowHeight;
}

std::shared_ptr<TableViewCell> DesignerSaveViewController::cellForRowAtIndexPath(TableView&, IndexPath const& indexPath)
{
    // Each row keeps its own cell, so the entries of a row that scrolled
    // away behind the picker or the keyboard are still there to be saved.
    auto cell = cellAtRow(indexPath.row);
    if (!cell) {
        cell = DesignerSaveTableViewCell::make(kCellIdentifier);
        cell->setCellType(indexPath.row);
        // The cell holds the controller weakly, so m_cells does not form a cycle through the
        // delegate.
        cell->setDelegate(std::weak_ptr<DesignerSaveCellDelegate>(std::static_pointer_cast<DesignerSaveViewController>(shared_from_this())));
        // A category chosen before this row was first built shows up on it straight away.
        if (indexPath.row == CategoryRow && m_category)
            cell->setCategory(*m_category);
        m_cells[indexPath.row] = cell;
    }
    cell->setNeedsDisplay();
    return cell;
}

void DesignerSaveViewController::didSelectRowAtIndexPath(TableView&, IndexPath const& indexPath)
{
    if (indexPath.row != CategoryRow)
        return;
    // A second tap on the category row closes an open picker instead of opening another.
    if (m_pickerView) {
        dismissPickerView();
        return;
    }
    // The keyboard goes before the picker opens, since both use the bottom of the screen.
    if (auto entries = cellAtRow(TitleRow))
        entries->dismissKeyboard();
    presentPickerView();
}

std::shared_ptr<DesignerSaveTableViewCell> DesignerSaveViewController::cellAtRow(int row) const
{
    if (row < 0 || row >= kRowCount)
        return nullptr;
    return m_cells[row];
}

// --- Category picker ---

int DesignerSaveViewController::numberOfRowsInComponent(PickerView&, int) { return int(categoryList().size()); }

std::string DesignerSaveViewController::titleForRow(PickerView&, int row, int)
{
    // A row outside the 13 names gets an empty title.
    if (row < 0 || row >= int(categoryList().size()))
        return {};
    return categoryList()[row];
}

void DesignerSaveViewController::didSelectRow(PickerView&, int row, int) { chooseCategory(row); }

void DesignerSaveViewController::chooseCategory(int row)
{
    // A picker row outside the list leaves the chosen category as it was.
    if (row < 0 || row >= int(categoryList().size()))
        return;
    m_category = categoryList()[row];
    if (auto cell = cellAtRow(CategoryRow))
        cell->setCategory(*m_category);
}

void DesignerSaveViewController::presentPickerView()
{
    Rect const area = view()->bounds();
    // The category row looks pressed while the picker is up; dismissPickerView clears that when
    // its slide ends.
    if (auto cell = cellAtRow(CategoryRow))
        cell->setSelected(true, false);

    auto self = std::static_pointer_cast<DesignerSaveViewController>(shared_from_this());
    // The picker starts just below the visible area at its full height of 216 and then slides up
    // into place.
    m_pickerView = std::make_shared<PickerView>(Rect { 0, area.height(), area.width(), kPickerHeight });
    m_pickerView->setDataSource(std::weak_ptr<PickerViewDataSource>(self));
    m_pickerView->setDelegate(std::weak_ptr<PickerViewDelegate>(self));
    m_pickerView->setShowsSelectionIndicator(true);
    view()->addSubview(m_pickerView);
    if (m_progressHUD)
        view()->bringSubviewToFront(*m_progressHUD);

    auto const& names = categoryList();
    // Opening with no category, or one not in the list, chooses the first name at once, so both
    // the row and m_category read "Abstract"; otherwise the picker opens on the saved choice, for
    // example row 3 for "Cars".
    auto chosen = m_category ? std::find(names.begin(), names.end(), *m_category) : names.end();
    if (chosen == names.end()) {
        chooseCategory(0);
        m_pickerView->selectRow(0, 0, false);
    } else {
        m_pickerView->selectRow(int(chosen - names.begin()), 0, false);
    }

    auto picker = m_pickerView;
    auto table = m_infoTableView;
    std::weak_ptr<ViewController> weakSelf = self;
    Animator::animate(
        kSlideDuration,
        [&] {
            // For a 480-point-high view the picker moves to y 264 and the table shrinks to 264
            // high, so the two meet at the top of the picker.
            picker->setFrame({ 0, area.height() - kPickerHeight, area.width(), kPickerHeight });
            table->setFrame({ 0, 0, area.width(), area.height() - kPickerHeight });
        },
        [weakSelf](bool) {
            // After the slide the category row is scrolled to the top of the shortened table, so
            // it stays in view above the picker.
            auto self = std::static_pointer_cast<DesignerSaveViewController>(weakSelf.lock());
            if (self && self->m_infoTableView)
                self->m_infoTableView->scrollToRowAtIndexPath(rowPath(CategoryRow), TableViewScrollPosition::Top, true);
        });
}

void DesignerSaveViewController::dismissPickerView()
{
    if (!m_pickerView)
        return;
    // The picker counts as gone at once: a row tap or a keyboard during the
    // slide starts afresh.
    auto picker = std::move(m_pickerView);
    m_pickerView = nullptr;
    Rect const area = view()->bounds();
    auto table = m_infoTableView;
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    Animator::animate(
        kSlideDuration,
        [&] {
            picker->setFrame({ 0, area.height(), area.width(), kPickerHeight });
            table->setFrame(area);
        },
        [weakSelf, picker](bool) {
            // The picker leaves the view only when its slide ends, and the closure keeps it alive
            // until then.
            picker->removeFromSuperview();
            auto self = std::static_pointer_cast<DesignerSaveViewController>(weakSelf.lock());
            // If the controller is gone, or a new picker opened during the slide, the category row
            // keeps its pressed look.
            if (!self || self->m_pickerView)
                return;
            if (auto cell = self->cellAtRow(CategoryRow))
                cell->setSelected(false, false);
        });
}

// --- Keyboard ---

void DesignerSaveViewController::setKeyboardVisible(bool visible)
{
    if (visible && m_pickerView)
        dismissPickerView();
    Rect const area = view()->bounds();
    // The keyboard is treated as being as tall as the picker: when it shows, the table shrinks by
    // 216, and when it hides, the table gets its full height back.
    slideTable(visible ? area.height() - kPickerHeight : area.height());
}

void DesignerSaveViewController::slideTable(double height)
{
    Rect const area = view()->bounds();
    auto table = m_infoTableView;
    Animator::animate(kSlideDuration, [&] { table->setFrame({ 0, 0, area.width(), height }); });
}
