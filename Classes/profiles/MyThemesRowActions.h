#pragma once

#include "MyThemesLists.h"

#include "Classes/shell/lists/ThemeRowActions.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/IndexPath.h"

#include <memory>
#include <string>

class QVSwipeableTableView;
class QVViewController;

// Hears what the row actions did to an account's theme list.
class MyThemesRowActionsDelegate {
public:
    // The list a theme leaves is the one its segment shows.
    using List = MyThemesLists::Segment;

    virtual ~MyThemesRowActionsDelegate() = default;
    // The theme has left `list` (deleted, removed from the handset or
    // unliked): its record and its row go.
    virtual void removeThemeFromList(List list, std::string const& themeID) = 0;
    // "Remove" on the Reinstall sheet deleted the theme's folder.
    virtual void didRemoveInstalledTheme(std::string const& /*themeID*/) { }
    // Whether `row` still shows the theme `themeID`, so that an install
    // flies that row's picture and never another theme's.
    virtual bool rowShowsTheme(int row, std::string const& themeID) = 0;
};

// The row buttons of an account's theme lists: My Themes, and the theme
// lists of a profile. On one's own lists the first button removes the theme
// after a sheet (35 from the account on Created, 36 from the handset on
// Installed, 37 unlike on Liked); on another user's lists it toggles the
// like. The other buttons are every theme list's. Each sheet acts on the
// theme that was pressed, whatever the list holds when it is answered.
class MyThemesRowActions : public platform::ActionSheetDelegate, public std::enable_shared_from_this<MyThemesRowActions> {
public:
    using List = MyThemesRowActionsDelegate::List;

    static constexpr int kDeleteFromAccountSheetTag = 35;
    static constexpr int kDeleteFromDeviceSheetTag = 36;
    static constexpr int kUnlikeSheetTag = 37;
    static constexpr char const* kDeleteFromAccountTitle = "This action cannot be undone.";
    static constexpr char const* kDeleteFromAccount = "Delete From My Account";
    static constexpr char const* kDeleteFromDevice = "Delete From My Device";
    static constexpr char const* kUnlike = "Unlike This Theme";

    // `rowActions` (the screen's) does the buttons every list shares, and is
    // told to hand "Remove" to `delegate`; `screen` sends the requests.
    // `usesTrash`: one's own lists.
    MyThemesRowActions(std::shared_ptr<ThemeRowActions> rowActions, std::weak_ptr<QVViewController> screen,
        std::weak_ptr<MyThemesRowActionsDelegate> delegate, bool usesTrash);

    // Where a pressed row sits: its table, its index path, how far below
    // the window's top the list starts, and the segment shown (carried by
    // likes and unlikes).
    struct Row {
        std::shared_ptr<QVSwipeableTableView> table;
        platform::IndexPath indexPath;
        double listTop { 0 };
        int segment { 0 };
    };
    // Button `tag` (1 to 5) of the row showing `theme` of `list`.
    void pressRowButton(int tag, Theme& theme, List list, Row const& row);

    void actionSheetDidDismiss(platform::ActionSheet& sheet, int index) override;

    // The removal sheet while it is open.
    std::shared_ptr<platform::ActionSheet> const& sheet() const { return m_sheet; }
    bool usesTrash() const { return m_usesTrash; }

private:
    // What a removal sheet acts on, taken at the press.
    struct Pressed {
        List list { List::Created };
        Theme theme;
        int row { 0 };
        int segment { 0 };
    };

    void showRemovalSheet(Pressed pressed);
    ThemeRowActions::InstallOrigin installOrigin(Row const& row, std::string const& themeID) const;
    void deleteFromAccount(Pressed const& pressed);
    void deleteFromDevice(Pressed const& pressed);
    void unlike(Pressed const& pressed);
    void removeFromList(List list, std::string const& themeID);

    std::shared_ptr<ThemeRowActions> m_rowActions;
    std::weak_ptr<QVViewController> m_screen;
    std::weak_ptr<MyThemesRowActionsDelegate> m_delegate;
    bool m_usesTrash;
    std::shared_ptr<platform::ActionSheet> m_sheet;
    Pressed m_pressed;
};
