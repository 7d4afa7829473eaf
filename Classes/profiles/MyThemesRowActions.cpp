/*
 * Turns a row button press into its action. With usesTrash, the like/trash button opens a removal
 * sheet chosen by list. Download installs with an origin that checks the row still shows the
 * theme. Every other button goes to the shared ThemeRowActions. The open sheet and the pressed
 * theme wait in m_sheet and m_pressed until actionSheetDidDismiss runs the delete, remove or
 * unlike step for the sheet's tag, and each step ends by telling the delegate to drop the theme.
 * Screen and delegate are held weakly, and a call that needs one that has gone is left out.
 */
#include "MyThemesRowActions.h"

#include "Classes/core/DataSource.h"
#include "Classes/shell/QVSwipeableTableView.h"
#include "Classes/shell/QVSwipeableTableViewCell.h"
#include "Classes/shell/QVViewController.h"
#include "Classes/shell/SwipableCell.h"

using namespace platform;

namespace {

constexpr char const* kCancel = "Cancel";

}

MyThemesRowActions::MyThemesRowActions(std::shared_ptr<ThemeRowActions> rowActions, std::weak_ptr<QVViewController> screen,
    std::weak_ptr<MyThemesRowActionsDelegate> delegate, bool usesTrash)
    : m_rowActions(std::move(rowActions))
    , m_screen(std::move(screen))
    , m_delegate(std::move(delegate))
    , m_usesTrash(usesTrash)
{
    // The lambda copies the weak delegate instead of capturing this, so it does nothing once the
    // delegate is gone and keeps neither object alive.
    m_rowActions->setOnRemove([delegate = m_delegate](std::string const& themeID) {
        if (auto told = delegate.lock())
            told->didRemoveInstalledTheme(themeID);
    });
}

void MyThemesRowActions::pressRowButton(int tag, Theme& theme, List list, Row const& row)
{
    // A press without a table does nothing, not even for the shared buttons.
    if (!row.table)
        return;
    if (tag == QVSwipeableTableViewCell::LikeOrTrashTag && m_usesTrash) {
        showRemovalSheet({ list, theme, row.indexPath.row, row.segment });
        return;
    }
    if (tag == QVSwipeableTableViewCell::DownloadTag) {
        m_rowActions->installOrOfferReinstall(theme, installOrigin(row, theme.id));
        return;
    }
    m_rowActions->pressRowButton(tag, theme, row.table, row.indexPath, row.segment, row.listTop);
}

// The flight starts 0.3 s after the press (later still after a Reinstall);
// by then the row may show another theme, whose picture must not fly.
ThemeRowActions::InstallOrigin MyThemesRowActions::installOrigin(Row const& row, std::string const& themeID) const
{
    auto origin = ThemeRowActions::rowOrigin(row.table, row.indexPath, row.listTop);
    // The picture is not taken at the press; currentImage looks it up when the flight starts.
    origin.image = nullptr;
    std::weak_ptr<QVSwipeableTableView> table = row.table;
    origin.currentImage = [table, indexPath = row.indexPath, themeID, delegate = m_delegate]() -> std::shared_ptr<Image> {
        auto list = table.lock();
        auto told = delegate.lock();
        // No picture when the table is gone, the delegate is gone, or the row now shows a
        // different theme.
        if (!list || !told || !told->rowShowsTheme(indexPath.row, themeID))
            return nullptr;
        auto cell = std::dynamic_pointer_cast<SwipableCell>(list->cellForRowAtIndexPath(indexPath));
        return cell ? cell->themeImageView()->image() : nullptr;
    };
    return origin;
}

void MyThemesRowActions::showRemovalSheet(Pressed pressed)
{
    auto self = weak_from_this();
    switch (pressed.list) {
    case List::Created:
        m_sheet = std::make_shared<ActionSheet>(kDeleteFromAccountTitle, self, kCancel, kDeleteFromAccount);
        m_sheet->setTag(kDeleteFromAccountSheetTag);
        break;
    case List::Installed:
        m_sheet = std::make_shared<ActionSheet>("", self, kCancel, kDeleteFromDevice);
        m_sheet->setTag(kDeleteFromDeviceSheetTag);
        break;
    case List::Liked:
        m_sheet = std::make_shared<ActionSheet>("", self, kCancel, kUnlike);
        m_sheet->setTag(kUnlikeSheetTag);
        break;
    }
    m_sheet->setCancelButtonOnlyCloses(true);
    m_pressed = std::move(pressed);
    ThemeRowActions::showFromRootTabBar(*m_sheet, m_screen.lock());
}

void MyThemesRowActions::actionSheetDidDismiss(ActionSheet& sheet, int index)
{
    // A dismissal from any sheet other than the one now open is ignored.
    if (&sheet != m_sheet.get())
        return;
    int const tag = sheet.tag();
    // Only the destructive button counts; Cancel and any other index just close the sheet.
    bool const confirmed = index == sheet.destructiveButtonIndex();
    // Cleared before acting, so sheet() reports no open sheet during and after the step.
    m_sheet = nullptr;
    if (!confirmed)
        return;
    // A copy, so the step works on a steady record even if m_pressed is replaced meanwhile.
    Pressed const pressed = m_pressed;
    switch (tag) {
    case kDeleteFromAccountSheetTag:
        deleteFromAccount(pressed);
        return;
    case kDeleteFromDeviceSheetTag:
        deleteFromDevice(pressed);
        return;
    case kUnlikeSheetTag:
        unlike(pressed);
        return;
    default:
        return;
    }
}

// The row goes at once: the service's answer is not waited for, and a
// failure is only its alert.
void MyThemesRowActions::deleteFromAccount(Pressed const& pressed)
{
    if (auto screen = m_screen.lock())
        DataSource::sharedDataSource().deleteTheme(pressed.theme.id, screen);
    removeFromList(List::Created, pressed.theme.id);
}

void MyThemesRowActions::deleteFromDevice(Pressed const& pressed)
{
    // A record without a folder name has nothing on the handset to delete.
    if (pressed.theme.folder.empty())
        return;
    // When removing the folder fails, the row stays.
    if (!ThemeRowActions::removeInstalledTheme(pressed.theme.id))
        return;
    removeFromList(List::Installed, pressed.theme.id);
}

void MyThemesRowActions::unlike(Pressed const& pressed)
{
    // pressed.row and pressed.segment go with the request as they were at the press.
    if (auto screen = m_screen.lock())
        DataSource::sharedDataSource().setLiked(false, pressed.theme.id, screen, pressed.row, pressed.segment);
    removeFromList(List::Liked, pressed.theme.id);
}

void MyThemesRowActions::removeFromList(List list, std::string const& themeID)
{
    if (auto delegate = m_delegate.lock())
        delegate->removeThemeFromList(list, themeID);
}
