#pragma once

#include "TabBarLayout.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

// Told of every tab a person (or the code) chooses on the custom bar.
class QVTabBarDelegate {
public:
    virtual ~QVTabBarDelegate() = default;
    virtual void tabBarButtonPressedWithIndex(int index) = 0;
};

// The drawn bar along the bottom of the screen: the My Themes, Browse and
// Transfers buttons, the background behind the chosen one, the badge with
// the number of queued transfers, and the container icon that stands in for
// the Transfers button while an install flies into it.
class QVTabBarController final : public platform::ViewController {
public:
    static constexpr double kHeight = TabBarLayout::kHeight;
    static constexpr int kContainerTag = 4;

    // The stages of the install animation, as the text callers pass; each
    // schedules the next.
    static constexpr char const* kStageHideTransfers = "1";
    static constexpr char const* kStageShowContainer = "2";
    static constexpr char const* kStageHideContainer = "3";
    static constexpr char const* kStageShowTransfers = "4";
    static constexpr char const* kStageFinished = "5";

    void loadView() override;
    void viewDidLoad() override;

    void tabBarButtonPressed(platform::Button& button);
    // The same as a touch on the button at `index` (0, 1 or 2).
    void pressTabBarButton(int index);
    // One stage of the install animation; callers start with
    // kStageHideTransfers.
    void transformTransferIntoContainer(std::string const& stage);
    void flashTransfersIcon();
    void showTransfersIcon();
    // Decimal text; "0" hides the badge.
    void setBadgeNumber(std::string const& number);

    std::string const& badgeNumber() const { return m_badgeNumber; }
    // How often the Transfers tab was asked to blink.
    int flashCount() const { return m_flashCount; }
    bool isAnimatingTransfer() const { return m_isAnimatingTransfer; }

    std::shared_ptr<QVTabBarDelegate> tabBarDelegate() const { return m_tabBarDelegate.lock(); }
    void setTabBarDelegate(std::weak_ptr<QVTabBarDelegate> delegate) { m_tabBarDelegate = std::move(delegate); }

    // The bar's parts, made with its view.
    std::shared_ptr<platform::Button> const& button1() { return outlet(m_button1); }
    std::shared_ptr<platform::Button> const& button2() { return outlet(m_button2); }
    std::shared_ptr<platform::Button> const& button3() { return outlet(m_button3); }
    std::shared_ptr<platform::Button> const& tContainer() { return outlet(m_tContainer); }
    std::shared_ptr<platform::Button> const& badgeButton() { return outlet(m_badgeButton); }
    std::shared_ptr<platform::ImageView> const& selectedStateBG() { return outlet(m_selectedStateBG); }
    std::vector<std::shared_ptr<platform::Button>> const& buttonsArray() { return outlet(m_buttonsArray); }

private:
    template <typename Part>
    Part const& outlet(Part const& part)
    {
        view();
        return part;
    }
    std::shared_ptr<platform::Button> makeTabButton(int index, char const* title, char const* image, char const* selectedImage);
    void setTransferControlsEnabled(bool enabled);
    void nextStage(double delay, std::string stage);

    std::weak_ptr<QVTabBarDelegate> m_tabBarDelegate;
    std::shared_ptr<platform::Button> m_button1;
    std::shared_ptr<platform::Button> m_button2;
    std::shared_ptr<platform::Button> m_button3;
    std::shared_ptr<platform::Button> m_tContainer;
    std::shared_ptr<platform::Button> m_badgeButton;
    std::shared_ptr<platform::ImageView> m_selectedStateBG;
    std::vector<std::shared_ptr<platform::Button>> m_buttonsArray;
    bool m_isAnimatingTransfer { false };
    // Held from the start of the install look to its end.
    std::shared_ptr<void> m_movementHold;
    std::string m_badgeNumber { "0" };
    int m_flashCount { 0 };
};
