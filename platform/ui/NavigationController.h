#pragma once

#include "NavigationBar.h"
#include "ViewController.h"

namespace platform {

class NavigationController;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    // Before a screen comes on top (a push, a pop, or the stack appearing).
    virtual void willShowViewController(NavigationController&, std::shared_ptr<ViewController> const&, bool /*animated*/) { }
    virtual void didShowViewController(NavigationController&, std::shared_ptr<ViewController> const&, bool /*animated*/) { }
};

// A stack of screens under a navigation bar; the top one is shown.
class NavigationController : public ViewController {
public:
    NavigationController();
    // A new controller with `root` pushed, not animated.
    static std::shared_ptr<NavigationController> withRoot(std::shared_ptr<ViewController> root);

    std::vector<std::shared_ptr<ViewController>> const& viewControllers() const { return children(); }
    std::shared_ptr<ViewController> topViewController() const;
    // What is on screen: the top screen, or what it presents.
    std::shared_ptr<ViewController> visibleViewController() const;

    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    // Answers the screen taken off, or null at the root.
    std::shared_ptr<ViewController> popViewController(bool animated);
    // Answers the screens taken off, top last.
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToViewController(ViewController const& controller, bool animated);

    NavigationBar& navigationBar() const { return *m_bar; }
    std::shared_ptr<NavigationBar> const& navigationBarView() const { return m_bar; }
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden);

    void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<NavigationControllerDelegate> delegate() const { return m_delegate.lock(); }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

protected:
    std::vector<std::shared_ptr<ViewController>> visibleChildren() const override;

private:
    Rect contentFrame() const;
    void layoutContent();
    void updateBar();
    // Moves the screen on show from `from` to `to`, which is on top now.
    void transition(std::shared_ptr<ViewController> const& from, std::shared_ptr<ViewController> const& to, bool animated, bool forward);

    struct Transition {
        std::shared_ptr<ViewController> from;
        std::shared_ptr<ViewController> to;
    };
    // Screens on the move, kept until their transition ends.
    std::vector<std::shared_ptr<Transition>> m_transitions;
    std::shared_ptr<NavigationBar> m_bar;
    bool m_barHidden { false };
    std::weak_ptr<NavigationControllerDelegate> m_delegate;
};

}
