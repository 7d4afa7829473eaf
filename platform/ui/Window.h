#pragma once

#include "ViewController.h"

namespace platform {

// The top of a view tree, the size of the screen. It shows a root
// controller's view; alerts, sheets and presented screens go on top of it.
// A window stays hidden until makeKeyAndVisible().
class Window : public View {
public:
    Window();
    explicit Window(Rect const& frame);

    std::shared_ptr<ViewController> const& rootViewController() const { return m_root; }
    void setRootViewController(std::shared_ptr<ViewController> controller);

    void makeKeyAndVisible();
    bool isKeyWindow() const;
    static std::shared_ptr<Window> keyWindow();
    // Test-only: forgets the key window.
    static void resetForTesting();

private:
    std::shared_ptr<ViewController> m_root;
};

}
