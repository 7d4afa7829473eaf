/*
 * Keeps the one shared Application in a SharedSlot and moves it between its states, telling the
 * delegate at each step. Without a delegate the state still changes.
 */
#include "Application.h"

#include "platform/foundation/SharedSlot.h"

namespace platform {

Application& Application::shared()
{
    return *SharedSlot<Application>::instance();
}

void Application::resetForTesting()
{
    SharedSlot<Application>::reset();
    Window::resetForTesting();
}

bool Application::launch()
{
    m_state = State::Inactive;
    // No delegate counts as launched. The application becomes active whatever the delegate
    // answers.
    bool launched = !m_delegate || m_delegate->didFinishLaunching(*this);
    becomeActive();
    return launched;
}

bool Application::openURL(std::string const& url)
{
    return m_delegate && m_delegate->openURL(*this, url);
}

void Application::becomeActive()
{
    m_state = State::Active;
    if (m_delegate)
        m_delegate->didBecomeActive(*this);
}

void Application::resignActive()
{
    m_state = State::Inactive;
    if (m_delegate)
        m_delegate->willResignActive(*this);
}

void Application::terminate()
{
    // The delegate is told while the state is still the running one.
    if (m_delegate)
        m_delegate->willTerminate(*this);
    m_state = State::NotRunning;
}

void Application::receiveMemoryWarning()
{
    if (m_delegate)
        m_delegate->didReceiveMemoryWarning(*this);
    // Only the key window's root view controller hears the warning; without a key window only the
    // delegate does.
    if (auto window = keyWindow(); window && window->rootViewController())
        window->rootViewController()->didReceiveMemoryWarning();
}

void Application::setNetworkActivityIndicatorVisible(bool visible)
{
    // Stored even without a key window. A window that becomes key later is not updated here.
    m_networkActivity = visible;
    if (auto window = keyWindow())
        window->statusBar()->setNetworkActivityIndicatorVisible(visible);
}

}
