#pragma once

#include "Classes/core/Records.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/IndexPath.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class QVSwipeableTableView;
class QVViewController;

// What every theme list does with a theme row's buttons: install (or offer
// Reinstall / Remove for an installed theme), remove an installed theme and
// like. Each action works on the theme as it was when pressed, so a list
// replaced meanwhile (a page answer, a sign-in, a refresh) never makes it
// act on another theme.
class ThemeRowActions : public platform::ActionSheetDelegate, public std::enable_shared_from_this<ThemeRowActions> {
public:
    static constexpr int kReinstallSheetTag = 2395;
    // The tab's animation runs a moment before the thumbnail flies.
    static constexpr double kInstallDelay = 0.3;
    static constexpr char const* kRemoveFailedMessage
        = "Unable to delete. Quorvalent may have incorrect file permissions, or the theme may not exist.";

    // Where the install animation starts: the thumbnail shown at the press,
    // and the rectangle (window points) worked out when the flight begins,
    // because the list may have scrolled meanwhile.
    struct InstallOrigin {
        std::shared_ptr<platform::Image> image;
        std::function<platform::Rect()> rect;
        // When set, the picture is asked for when the flight starts instead
        // (none when the row shows another theme by then).
        std::function<std::shared_ptr<platform::Image>()> currentImage;
    };

    // `screen` sends the likes and shows the alerts; held weakly.
    explicit ThemeRowActions(std::weak_ptr<QVViewController> screen);

    // A swiped-open row's buttons: like (kept under `likeSection`), share,
    // install, comments and the theme page, for `theme` shown at
    // `indexPath` of `table`, which sits `listTop` points below the
    // window's top.
    void pressRowButton(int tag, Theme& theme, std::shared_ptr<QVSwipeableTableView> const& table,
        platform::IndexPath const& indexPath, int likeSection, double listTop);
    // The row's thumbnail and place are taken now; how far the list has
    // scrolled is read when the flight starts.
    static InstallOrigin rowOrigin(std::shared_ptr<QVSwipeableTableView> const& table, platform::IndexPath const& indexPath, double listTop);

    // The install button: an installed theme gets the Reinstall / Remove
    // sheet, any other is installed.
    void installOrOfferReinstall(Theme const& theme, InstallOrigin origin);
    // The Transfers tab's animation now; the flight and the queueing after
    // kInstallDelay.
    void install(Theme const& theme, InstallOrigin origin);
    void showReinstallSheet(Theme const& theme, InstallOrigin origin);
    // Every sheet of a theme list rises over the root tab bar (over
    // `screen`'s view when there is none).
    static void showFromRootTabBar(platform::ActionSheet& sheet, std::shared_ptr<QVViewController> const& screen);
    // Deletes an installed theme's folder and forgets it. Answers false only
    // when a folder could not be deleted (after saying so); a theme that is
    // not installed is left alone.
    static bool removeInstalledTheme(std::string const& themeID);

    // The like button: sends the opposite of its look, flips it and the
    // theme's like, and keeps the theme's id for the row and section the
    // request carries, so that a failure can find its theme again.
    void toggleLike(platform::Button& likeButton, Theme& theme, int row, int section);
    // The theme id of the last like sent for this row and section.
    std::optional<std::string> likedThemeAt(int row, int section) const;
    // A failed like is put back.
    static void revertLike(Theme& theme);
    static bool recordHasID(Theme const* theme, std::string const& themeID);

    void actionSheetDidDismiss(platform::ActionSheet& sheet, int index) override;

    // Told after "Remove" on the Reinstall sheet deleted a theme's folder,
    // for a list that shows installed themes.
    void setOnRemove(std::function<void(std::string const& themeID)> onRemove) { m_onRemove = std::move(onRemove); }

    std::shared_ptr<platform::ActionSheet> const& reinstallSheet() const { return m_sheet; }

private:
    std::weak_ptr<QVViewController> m_screen;
    std::map<std::pair<int, int>, std::string> m_likes;
    std::shared_ptr<platform::ActionSheet> m_sheet;
    Theme m_sheetTheme;
    InstallOrigin m_sheetOrigin;
    std::function<void(std::string const&)> m_onRemove;
};
