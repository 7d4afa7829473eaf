#pragma once

#include "Window.h"

#include <memory>
#include <string>

namespace platform {

class Application;

// What the program does at the application's turning points.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunching(Application&) { return true; }
    // An address given to the application; answers whether it was handled.
    virtual bool openURL(Application&, std::string const& /*url*/) { return false; }
    virtual void didBecomeActive(Application&) { }
    virtual void willResignActive(Application&) { }
    virtual void willTerminate(Application&) { }
    virtual void didReceiveMemoryWarning(Application&) { }
};

// The running application: its delegate, its key window and its state. The
// window host (or a test) drives it through these calls.
class Application {
public:
    enum class State { NotRunning,
        Inactive,
        Active };

    static Application& shared();
    static void resetForTesting();

    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<ApplicationDelegate> const& delegate() const { return m_delegate; }
    State state() const { return m_state; }

    // Launch, then become active.
    bool launch();
    bool openURL(std::string const& url);
    void becomeActive();
    void resignActive();
    void terminate();
    // Tells the delegate and every screen of the key window.
    void receiveMemoryWarning();

    std::shared_ptr<Window> keyWindow() const { return Window::keyWindow(); }

    // The status bar's spinner for network activity.
    bool isNetworkActivityIndicatorVisible() const { return m_networkActivity; }
    // Shown on the key window's status bar.
    void setNetworkActivityIndicatorVisible(bool visible);

private:
    std::shared_ptr<ApplicationDelegate> m_delegate;
    State m_state { State::NotRunning };
    bool m_networkActivity { false };
};

}
