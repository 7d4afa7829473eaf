#include "Window.h"

#include "Application.h"
#include "Screen.h"

#include <algorithm>

namespace platform {

namespace {

std::weak_ptr<Window>& keySlot()
{
    static std::weak_ptr<Window> key;
    return key;
}

}

Window::Window()
    : Window(Screen::bounds())
{
}

Window::Window(Rect const& frame)
    : View(frame)
    , m_statusBar(std::make_shared<StatusBar>())
{
    setHidden(true);
    m_statusBar->setFrame({ 0, 0, bounds().width(), StatusBar::kHeight });
    addSubview(m_statusBar);
}

Rect Window::contentFrame() const
{
    Rect area = bounds();
    if (m_statusBar->isHidden())
        return area;
    return { area.x(), area.y() + StatusBar::kHeight, area.width(), std::max(0.0, area.height() - StatusBar::kHeight) };
}

void Window::setStatusBarHidden(bool hidden)
{
    if (hidden == m_statusBar->isHidden())
        return;
    m_statusBar->setHidden(hidden);
    // The screens follow: the root's view and each presented screen's fill
    // what the bar leaves.
    Rect const content = contentFrame();
    for (auto controller = m_root; controller; controller = controller->presentedViewController()) {
        if (controller->isViewLoaded() && controller->view()->superview().get() == this)
            controller->view()->setFrame(content);
    }
}

void Window::layoutSubviews()
{
    m_statusBar->setFrame({ 0, 0, bounds().width(), StatusBar::kHeight });
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller)
{
    if (controller == m_root)
        return;
    bool shown = !isHidden();
    auto old = m_root;
    if (old && shown)
        old->callViewWillDisappear(false);
    if (controller) {
        auto view = controller->view();
        view->setFrame(contentFrame());
        insertSubview(view, 0);
        // A screen presented while the root's view was still loading (a
        // first screen asking for a sign-in, say) had nowhere to go yet: it
        // goes over the root now.
        auto below = view;
        for (auto presented = controller->presentedViewController(); presented; presented = presented->presentedViewController()) {
            auto presentedView = presented->view();
            if (!presentedView->superview()) {
                presentedView->setFrame(contentFrame());
                insertSubviewAbove(presentedView, *below);
            }
            below = presentedView;
        }
        if (shown)
            controller->callViewWillAppear(false);
    }
    if (old && old->isViewLoaded() && old->view()->superview().get() == this)
        old->view()->removeFromSuperview();
    m_root = std::move(controller);
    if (old && shown)
        old->callViewDidDisappear(false);
    if (m_root && shown) {
        m_root->callViewDidAppear(false);
        m_root->coverWithPresentedScreens();
    }
}

void Window::makeKeyAndVisible()
{
    keySlot() = std::static_pointer_cast<Window>(shared_from_this());
    m_statusBar->setNetworkActivityIndicatorVisible(Application::shared().isNetworkActivityIndicatorVisible());
    if (!isHidden())
        return;
    setHidden(false);
    if (m_root) {
        m_root->callViewWillAppear(false);
        m_root->callViewDidAppear(false);
        m_root->coverWithPresentedScreens();
    }
}

bool Window::isKeyWindow() const
{
    return keySlot().lock().get() == this;
}

std::shared_ptr<Window> Window::keyWindow()
{
    return keySlot().lock();
}

void Window::resetForTesting()
{
    keySlot().reset();
}

}
