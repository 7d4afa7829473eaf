#pragma once

#include "TabBar.h"
#include "ViewController.h"

namespace platform {

class TabBarController;

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool shouldSelectViewController(TabBarController&, std::shared_ptr<ViewController> const&) { return true; }
    // After the user chose a tab on the bar (not after a choice from code).
    virtual void didSelectViewController(TabBarController&, std::shared_ptr<ViewController> const&) { }
};

// Screens side by side, one shown at a time, chosen on a tab bar. The bar's
// frame may be moved (even off the screen); the screens keep the area above
// where the bar stands by default.
class TabBarController : public ViewController {
public:
    TabBarController();

    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers);
    std::vector<std::shared_ptr<ViewController>> const& viewControllers() const { return children(); }
    std::size_t selectedIndex() const { return m_selected; }
    void setSelectedIndex(std::size_t index);
    std::shared_ptr<ViewController> selectedViewController() const;

    TabBar& tabBar() const { return *m_tabBar; }
    std::shared_ptr<TabBar> const& tabBarView() const { return m_tabBar; }

    void setDelegate(std::weak_ptr<TabBarControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<TabBarControllerDelegate> delegate() const { return m_delegate.lock(); }

    void loadView() override;

protected:
    std::vector<std::shared_ptr<ViewController>> visibleChildren() const override;

private:
    Rect contentFrame() const;
    void show(std::shared_ptr<ViewController> const& from, std::shared_ptr<ViewController> const& to);
    void userSelected(std::size_t index);

    std::shared_ptr<TabBar> m_tabBar;
    std::size_t m_selected { 0 };
    std::weak_ptr<TabBarControllerDelegate> m_delegate;
};

}
