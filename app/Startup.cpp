#include "Startup.h"

#include "Classes/app/QuorvalentAppDelegate.h"
#include "Classes/shell/QVNavigationBar.h"
#include "platform/ui/Application.h"

#include <malloc.h>

std::shared_ptr<platform::Window> startApplication(std::optional<std::string> const& openURL)
{
    QVNavigationBar::install();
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

void keepFreedPictureMemory()
{
    // A thumbnail's decoded pixels are about half a megabyte, a screen's
    // background about three: below this they come from the heap, not a
    // mapping of their own. Much larger ones (a huge picture) are still
    // mapped, and given back as soon as they go.
    mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
    // What the heap may keep free at its top before it is trimmed: a few
    // pictures' worth.
    mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
}
