/*
 * Builds and checks the confirmation sheets for the three removal tags. show gives the title and
 * destructive button that suit the tag and stores the tag on the sheet. confirms uses that tag to
 * tell a delegate whether a dismissal was the destructive button of one of these sheets.
 */
#include "ThemeRemovalSheets.h"

#include "Classes/shell/QVViewController.h"
#include "Classes/shell/StdTabBarController.h"

using namespace platform;

std::shared_ptr<ActionSheet> ThemeRemovalSheets::show(int tag, std::weak_ptr<ActionSheetDelegate> delegate, std::shared_ptr<View> const& fallback)
{
    // Only deleting from the account carries a title; the other two sheets have an empty title.
    char const* title = "";
    char const* confirm = nullptr;
    switch (tag) {
    case kDeleteFromAccountTag:
        title = "This action cannot be undone.";
        confirm = "Delete From My Account";
        break;
    case kDeleteFromDeviceTag:
        confirm = "Delete From My Device";
        break;
    case kUnlikeTag:
        confirm = "Unlike This Theme";
        break;
    default:
        return nullptr;
    }
    auto sheet = std::make_shared<ActionSheet>(title, std::move(delegate), "Cancel", confirm);
    sheet->setTag(tag);
    std::shared_ptr<View> anchor = fallback;
    // The root tab bar's own view is used as the anchor when there is one; otherwise `fallback`
    // is.
    if (auto tabs = QVViewController::rootTabBarController())
        anchor = tabs->tabBar().shared_from_this();
    sheet->showFromTabBar(anchor);
    return sheet;
}

bool ThemeRemovalSheets::confirms(ActionSheet const& sheet, int index)
{
    int const tag = sheet.tag();
    bool const ours = tag == kDeleteFromAccountTag || tag == kDeleteFromDeviceTag || tag == kUnlikeTag;
    return ours && index == sheet.destructiveButtonIndex();
}
