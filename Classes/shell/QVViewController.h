#pragma once

#include "Classes/core/DataSourceDelegate.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace platform {
class TabBarController;
class TableView;
}

class QVAccountBarButton;

// The base of the store's, the profiles' and the builder's screens: the
// patterned background, the bar picture and, unless a screen hides them,
// the account button on the left (the account sheet) and "Build" on the
// right (the theme builder). Lists open a theme page through
// viewThemeWithID.
class QVViewController : public platform::ViewController,
                         public DataSourceDelegate,
                         public platform::ActionSheetDelegate {
public:
    static constexpr int kAccountSheetTag = 3030;
    static constexpr char const* kLoadingText = "Loading...";
    // What a list or a page reads when what it asked for never came, where
    // a tap asks again.
    static constexpr char const* kLoadFailedTapText = "Loading failed. Tap to retry.";

    void viewDidLoad() override;

    // Only effective before the view loads.
    bool hideDefaultButtons() const { return m_hideDefaultButtons; }
    void setHideDefaultButtons(bool hide) { m_hideDefaultButtons = hide; }
    std::shared_ptr<QVAccountBarButton> const& accountButton() const { return m_accountButton; }

    // Shows the account sheet.
    void profileAction();
    // Opens the theme builder over everything.
    void builderAction();
    // Subclasses with sheets of their own call this first.
    void actionSheetDidDismiss(platform::ActionSheet& sheet, int index) override;
    virtual void viewThemeWithID(std::string const& themeID);
    // A tab's first screen, after a sign-out: the next account starts where
    // a person first meets the tab, with nothing of the last one's lists,
    // segment or scrolling.
    virtual void startOverForNextAccount() { }

    // The application's root tab bar controller, when there is one.
    static std::shared_ptr<platform::TabBarController> rootTabBarController();
    // Sheets rise over the root tab bar; over `fallback` where there is none.
    static void showFromRootTabBar(platform::ActionSheet& sheet, std::shared_ptr<platform::View> const& fallback);

    // Whether the signed-in user is one of the staff, who may sync the
    // handset's applications from the account sheet.
    static bool signedInAsStaff();

protected:
    // Onto this screen's navigation stack, animated.
    void pushPage(std::shared_ptr<platform::ViewController> const& page);

public:
    // What a list area shows while its first answer is awaited: a white
    // spinner a little above its middle and "Loading..." at it, both added
    // to the view; the spinner hides when stopped.
    struct LoadingLook {
        std::shared_ptr<platform::ActivityIndicatorView> spinner;
        std::shared_ptr<platform::Label> label;
    };
    static LoadingLook addLoadingLook(platform::View& view, platform::Rect const& list);

protected:
    LoadingLook addLoadingLook(platform::Rect const& list) { return addLoadingLook(*view(), list); }

private:
    void addDefaultButtons();

    bool m_hideDefaultButtons { false };
    std::shared_ptr<QVAccountBarButton> m_accountButton;
};
