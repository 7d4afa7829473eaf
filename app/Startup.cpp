#include "Startup.h"

#include "Classes/core/QuorvalentAppDelegate.h"
#include "Classes/shell/QVNavigationBar.h"
#include "Classes/shell/SignInNewViewController.h"
#include "platform/ui/Application.h"

std::shared_ptr<platform::Window> startApplication(std::optional<std::string> const& openURL)
{
    QVNavigationBar::install();
    SignInNewViewController::registerWithDataSource();
    auto delegate = QuorvalentAppDelegate::sharedDelegate();
    delegate->loadMainInterface();
    auto& application = platform::Application::shared();
    application.setDelegate(delegate);
    application.launch();
    if (openURL)
        application.openURL(*openURL);
    return delegate->window();
}

void endApplicationDelegate()
{
    platform::Application::shared().setDelegate(nullptr);
    QuorvalentAppDelegate::setSharedDelegate(nullptr);
}
