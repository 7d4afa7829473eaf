#pragma once

#include "StatusBar.h"
#include "ViewController.h"

namespace platform {

// The top of a view tree, the size of the screen. The handset's status bar
// runs across its top and the root controller's view fills the rest, as do
// presented screens; alerts and sheets go on top of it all. A window stays
// hidden until makeKeyAndVisible().
class Window : public View {
public:
    Window();
    explicit Window(Rect const& frame);

    std::shared_ptr<ViewController> const& rootViewController() const { return m_root; }
    void setRootViewController(std::shared_ptr<ViewController> controller);

    // Where the screens go: the window below its status bar.
    Rect contentFrame() const;
    std::shared_ptr<StatusBar> const& statusBar() const { return m_statusBar; }
    bool isStatusBarHidden() const { return m_statusBar->isHidden(); }
    void setStatusBarHidden(bool hidden);

    void makeKeyAndVisible();
    bool isKeyWindow() const;
    static std::shared_ptr<Window> keyWindow();
    // Test-only: forgets the key window.
    static void resetForTesting();

    void layoutSubviews() override;

private:
    std::shared_ptr<ViewController> m_root;
    std::shared_ptr<StatusBar> m_statusBar;
};

}
