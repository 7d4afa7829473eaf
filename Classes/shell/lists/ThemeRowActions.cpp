/*
 * Carries out the swipe-row buttons for a screen it holds weakly; pressRowButton dispatches by tag
 * to like, share, install, comments or view. Installing a theme that is already installed first
 * shows a sheet, whose answer returns to actionSheetDidDismiss. That method reads the theme and
 * origin stored by showReinstallSheet, so the state of only one sheet is held at a time. Likes are
 * recorded by row and section so a failed like can be traced to its theme, and a remove that
 * succeeds is reported through m_onRemove.
 */
#include "ThemeRowActions.h"

#include "Classes/core/DataSource.h"
#include "Classes/core/TransferQueue.h"
#include "Classes/shell/Navigator.h"
#include "Classes/shell/QVShareController.h"
#include "Classes/shell/QVSwipeableTableView.h"
#include "Classes/shell/QVSwipeableTableViewCell.h"
#include "Classes/shell/QVTabBarController.h"
#include "Classes/shell/QVViewController.h"
#include "Classes/shell/SwipableCell.h"
#include "platform/foundation/DisplayText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"

using namespace platform;

namespace {

constexpr char const* kReinstall = "Reinstall";
constexpr char const* kRemove = "Remove";
constexpr char const* kCancel = "Cancel";

}

// Held weakly, so the row actions do not keep their screen alive.
ThemeRowActions::ThemeRowActions(std::weak_ptr<QVViewController> screen)
    : m_screen(std::move(screen))
{
}

void ThemeRowActions::pressRowButton(int tag, Theme& theme, std::shared_ptr<QVSwipeableTableView> const& table, IndexPath const& indexPath,
    int likeSection, double listTop)
{
    auto screen = m_screen.lock();
    // A press after the screen has gone, or with no table, does nothing.
    if (!screen || !table)
        return;
    switch (tag) {
    case QVSwipeableTableViewCell::LikeOrTrashTag:
        // The like needs the row's visible button; a row with no cell on screen is not toggled.
        if (auto cell = std::dynamic_pointer_cast<SwipableCell>(table->cellForRowAtIndexPath(indexPath)))
            toggleLike(*cell->button1(), theme, indexPath.row, likeSection);
        return;
    case QVSwipeableTableViewCell::ShareTag:
        QVShareController::shareController().shareThemeWithID(theme.id, decodingHTMLEntities(theme.name), screen);
        return;
    case QVSwipeableTableViewCell::DownloadTag:
        installOrOfferReinstall(theme, rowOrigin(table, indexPath, listTop));
        return;
    case QVSwipeableTableViewCell::CommentsTag:
        // Comments open only when there is a navigator and the screen sits inside a navigation
        // controller.
        if (auto navigator = Navigator::current(); navigator && screen->navigationController())
            screen->navigationController()->pushViewController(navigator->makeCommentsPage(theme.id), true);
        return;
    case QVSwipeableTableViewCell::ViewTag:
        screen->viewThemeWithID(theme.id);
        return;
    default:
        return;
    }
}

ThemeRowActions::InstallOrigin ThemeRowActions::rowOrigin(std::shared_ptr<QVSwipeableTableView> const& table, IndexPath const& indexPath, double listTop)
{
    InstallOrigin origin;
    // 8 is used when the row has no cell on screen.
    double thumbnailTop = 8;
    if (auto cell = std::dynamic_pointer_cast<SwipableCell>(table->cellForRowAtIndexPath(indexPath))) {
        origin.image = cell->themeImageView()->image();
        thumbnailTop = cell->themeImageView()->frame().y();
    }
    double const rowTop = table->rectForRowAtIndexPath(indexPath).y();
    std::weak_ptr<QVSwipeableTableView> list = table;
    // The rect is worked out when called, not now, so it follows any scrolling during the install
    // delay. For example, thumbnail top 8, row top 120, list top 64 and offset 40 give y 152, at x
    // 42, 64 by 43.
    origin.rect = [list, thumbnailTop, rowTop, listTop] {
        double offset = 0;
        if (auto shown = list.lock())
            offset = shown->contentOffset().y;
        return Rect { 42, thumbnailTop + rowTop + listTop - offset, 64, 43 };
    };
    return origin;
}

void ThemeRowActions::installOrOfferReinstall(Theme const& theme, InstallOrigin origin)
{
    // A theme the data source knows as installed gets the reinstall sheet; any other theme
    // installs at once.
    if (DataSource::sharedDataSource().recognizedInstalledThemes().contains(theme.id))
        showReinstallSheet(theme, std::move(origin));
    else
        install(theme, std::move(origin));
}

void ThemeRowActions::install(Theme const& theme, InstallOrigin origin)
{
    // The tab bar's transfer stage changes at once, while the flight and the transfer wait
    // kInstallDelay.
    if (auto bar = Navigator::current() ? Navigator::current()->customTabBar() : nullptr)
        bar->transformTransferIntoContainer(QVTabBarController::kStageHideTransfers);
    RunLoop::main().after(kInstallDelay, weak_from_this(), [theme, origin = std::move(origin)] {
        // The flight is skipped when there is no navigator or no rect, but the transfer is queued
        // either way. currentImage, when set, is asked at that moment; otherwise the picture taken
        // at the press is used.
        if (auto navigator = Navigator::current(); navigator && origin.rect)
            navigator->animateInstall(origin.currentImage ? origin.currentImage() : origin.image, origin.rect());
        // The name goes on to the Transfers list, where it is read as the
        // rows show it.
        TransferQueue::shared().transferThemeWithID(theme.id, decodingHTMLEntities(theme.name), theme.thumb);
    });
}

void ThemeRowActions::showReinstallSheet(Theme const& theme, InstallOrigin origin)
{
    // Replaces any earlier sheet's stored theme and origin.
    m_sheetTheme = theme;
    m_sheetOrigin = std::move(origin);
    m_sheet = std::make_shared<ActionSheet>("", weak_from_this(), kCancel, "", std::vector<std::string> { kReinstall, kRemove });
    m_sheet->setTag(kReinstallSheetTag);
    m_sheet->setCancelButtonOnlyCloses(true);
    showFromRootTabBar(*m_sheet, m_screen.lock());
}

void ThemeRowActions::showFromRootTabBar(ActionSheet& sheet, std::shared_ptr<QVViewController> const& screen)
{
    QVViewController::showFromRootTabBar(sheet, screen ? screen->view() : nullptr);
}

void ThemeRowActions::actionSheetDidDismiss(ActionSheet& sheet, int index)
{
    // A sheet with another tag does not belong to this object.
    if (sheet.tag() != kReinstallSheetTag)
        return;
    std::string const entry = sheet.buttonTitleAtIndex(index);
    // Copies the stored theme and origin and then drops the sheet, so nothing after this depends
    // on the sheet.
    Theme const theme = m_sheetTheme;
    InstallOrigin const origin = m_sheetOrigin;
    m_sheet = nullptr;
    if (entry == kReinstall) {
        // The installed copy stays until the new one is whole.
        install(theme, origin);
        return;
    }
    // Cancel or any other title stops here; m_onRemove hears only of a remove that succeeded.
    if (entry != kRemove || !removeInstalledTheme(theme.id))
        return;
    if (m_onRemove)
        m_onRemove(theme.id);
}

bool ThemeRowActions::removeInstalledTheme(std::string const& themeID)
{
    auto& source = DataSource::sharedDataSource();
    // A theme no longer installed counts as removed.
    if (!source.recognizedInstalledThemes().contains(themeID))
        return true;
    if (!source.removeInstalledTheme(themeID)) {
        // A failed remove shows an error alert with only an OK button and no delegate, and reports
        // false.
        auto alert = std::make_shared<AlertView>("Error", kRemoveFailedMessage, std::weak_ptr<AlertViewDelegate> {}, "OK");
        alert->show();
        return false;
    }
    // Flags the transfer queue to update its installed list.
    TransferQueue::shared().setShouldUpdateInstalled(true);
    return true;
}

void ThemeRowActions::toggleLike(Button& likeButton, Theme& theme, int row, int section)
{
    // Recorded per row and section; a later like on the same row replaces the ID, which lets
    // didFailSettingLike check that the row still holds that theme.
    m_likes[{ row, section }] = theme.id;
    if (auto screen = m_screen.lock())
        DataSource::sharedDataSource().setLiked(!likeButton.isSelected(), theme.id, screen, row, section);
    likeButton.setSelected(!likeButton.isSelected());
    theme.setLiked(likeButton.isSelected());
}

std::optional<std::string> ThemeRowActions::likedThemeAt(int row, int section) const
{
    auto found = m_likes.find({ row, section });
    if (found == m_likes.end())
        return std::nullopt;
    return found->second;
}

void ThemeRowActions::revertLike(Theme& theme)
{
    // Flips only the record back; the button is left to the caller.
    theme.setLiked(!theme.liked);
}

bool ThemeRowActions::recordHasID(Theme const* theme, std::string const& themeID)
{
    // False for null, so a row past the end is never reverted.
    return theme && theme->id == themeID;
}
