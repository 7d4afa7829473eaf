/*
 * Manages a screen's view, its appearance callbacks, its child controllers and the screens it
 * presents. The view loads lazily on first request. Appearance goes through the callView wrappers,
 * which track AppearanceState so a will/did pair is not sent twice and a did without its will gets
 * the will first; the default hooks pass each call on to visibleChildren. A presentation goes on
 * top of the highest presented controller of the root ancestor: each host holds what it presents
 * strongly and the back link is weak, while m_hidHost records whether presenting hid the host, so
 * dismissal knows to bring it back. Animated transitions end in finish steps that recheck the
 * presentation link before acting.
 */
#include "ViewController.h"

#include "Animator.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "NavigationController.h"
#include "Screen.h"
#include "TabBarController.h"
#include "Window.h"

#include <algorithm>

namespace platform {

ViewController::ViewController()
    : m_navigationItem(std::make_shared<NavigationItem>())
{
}

ViewController::~ViewController() = default;

std::shared_ptr<View> ViewController::view()
{
    // m_loading keeps a call to view() from inside loadView from loading again; such a call gets
    // whatever m_view holds so far.
    if (!m_view && !m_loading) {
        m_loading = true;
        loadView();
        // An override of loadView that sets no view gets a plain one the size of the application
        // frame.
        if (!m_view)
            m_view = std::make_shared<View>(Rect { {}, Screen::applicationFrame().size });
        m_loading = false;
        // viewDidLoad runs after m_loading is cleared, so it can call view() freely.
        viewDidLoad();
    }
    return m_view;
}

void ViewController::setView(std::shared_ptr<View> view)
{
    m_view = std::move(view);
}

void ViewController::loadView()
{
    m_view = std::make_shared<View>(Rect { {}, Screen::applicationFrame().size });
}

void ViewController::setTitle(std::string title)
{
    // The title is kept here and also given to the navigation item shown in the bar.
    m_title = title;
    m_navigationItem->setTitle(std::move(title));
}

void ViewController::viewWillAppear(bool animated)
{
    for (auto const& child : visibleChildren())
        child->callViewWillAppear(animated);
}

void ViewController::viewDidAppear(bool animated)
{
    for (auto const& child : visibleChildren())
        child->callViewDidAppear(animated);
}

void ViewController::viewWillDisappear(bool animated)
{
    for (auto const& child : visibleChildren())
        child->callViewWillDisappear(animated);
}

void ViewController::viewDidDisappear(bool animated)
{
    for (auto const& child : visibleChildren())
        child->callViewDidDisappear(animated);
}

void ViewController::didReceiveMemoryWarning()
{
    // Iterates a copy, so a child that removes itself in its handler does not disturb the loop.
    auto children = m_children;
    for (auto const& child : children)
        child->didReceiveMemoryWarning();
    if (m_presented)
        m_presented->didReceiveMemoryWarning();
}

void ViewController::callViewWillAppear(bool animated)
{
    if (isOnScreen())
        return;
    // Loads the view first, so viewWillAppear can rely on it.
    view();
    m_appearance = AppearanceState::Appearing;
    viewWillAppear(animated);
}

void ViewController::callViewDidAppear(bool animated)
{
    if (m_appearance == AppearanceState::Appeared)
        return;
    // A did-appear with no will-appear before it gets the will-appear first.
    if (m_appearance != AppearanceState::Appearing)
        callViewWillAppear(animated);
    m_appearance = AppearanceState::Appeared;
    viewDidAppear(animated);
}

void ViewController::callViewWillDisappear(bool animated)
{
    if (!isOnScreen())
        return;
    m_appearance = AppearanceState::Disappearing;
    viewWillDisappear(animated);
    // A screen being covered or left takes its typing with it: the keyboard
    // goes down rather than stand over the next screen, sending keys to a
    // field nobody sees.
    if (isViewLoaded())
        m_view->endEditing(true);
}

void ViewController::callViewDidDisappear(bool animated)
{
    if (m_appearance == AppearanceState::Disappeared)
        return;
    // Likewise a did-disappear with no will-disappear before it gets that first.
    if (m_appearance != AppearanceState::Disappearing)
        callViewWillDisappear(animated);
    m_appearance = AppearanceState::Disappeared;
    viewDidDisappear(animated);
}

void ViewController::addChild(std::shared_ptr<ViewController> child)
{
    if (!child)
        return;
    // A child taken from another parent is removed there first.
    if (auto old = child->parent(); old && old.get() != this)
        old->removeChild(*child);
    child->m_parent = weak_from_this();
    // Adding the same child twice keeps one entry.
    if (std::find(m_children.begin(), m_children.end(), child) == m_children.end())
        m_children.push_back(std::move(child));
}

void ViewController::removeChild(ViewController const& child)
{
    std::erase_if(m_children, [&](auto const& each) {
        if (each.get() != &child)
            return false;
        // Only the matching entry loses its link to this parent.
        each->m_parent.reset();
        return true;
    });
}

std::shared_ptr<NavigationController> ViewController::navigationController() const
{
    for (auto current = parent(); current; current = current->parent()) {
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(current))
            return navigation;
    }
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const
{
    for (auto current = parent(); current; current = current->parent()) {
        if (auto tabs = std::dynamic_pointer_cast<TabBarController>(current))
            return tabs;
    }
    return nullptr;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const
{
    // Starts at this controller itself, so a presented controller or any child within it finds the
    // host.
    for (auto current = std::const_pointer_cast<ViewController>(shared_from_this()); current; current = current->parent()) {
        if (auto presenting = current->m_presenting.lock())
            return presenting;
    }
    return nullptr;
}

namespace {

AnimationOptions transitionOptions()
{
    AnimationOptions options;
    options.duration = ViewController::kTransitionDuration;
    return options;
}

bool fades(ModalTransitionStyle style)
{
    // These two styles animate opacity; every other style slides up from below.
    return style == ModalTransitionStyle::CrossDissolve || style == ModalTransitionStyle::FlipHorizontal;
}

// A presented screen covers its host's place: in a window, all of it below
// the status bar.
Rect contentArea(std::shared_ptr<View> const& container)
{
    if (auto window = std::dynamic_pointer_cast<Window>(container))
        return window->contentFrame();
    if (container)
        return container->bounds();
    // With no container: the key window's content area, then the whole screen.
    if (auto window = Window::keyWindow())
        return window->contentFrame();
    return Screen::bounds();
}

}

void ViewController::present(std::shared_ptr<ViewController> controller, bool animated, std::function<void()> completion)
{
    // Refuses null, a controller already presented somewhere, and itself.
    if (!controller || controller->m_presenting.lock() || controller.get() == this)
        return;
    auto host = shared_from_this();
    // The host is the root ancestor, then the top of what it presents: if A presents B, a child of
    // A presenting C has B as C's host.
    while (auto above = host->parent())
        host = above;
    while (host->m_presented)
        host = host->m_presented;

    host->m_presented = controller;
    controller->m_presenting = host;

    auto view = controller->view();
    // With the host's view not loaded there is no container, and the presented view is not
    // inserted anywhere.
    auto hostView = host->isViewLoaded() ? host->view() : nullptr;
    auto container = hostView ? hostView->superview() : nullptr;
    Rect area = contentArea(container);
    view->setFrame(area);
    view->setAlpha(1);
    if (container)
        container->insertSubviewAbove(view, *hostView);

    bool hostShown = host->isOnScreen();
    // Records whether the host was showing, so dismissal restores only what presenting hid.
    controller->m_hidHost = hostShown;
    controller->callViewWillAppear(animated);
    if (hostShown)
        host->callViewWillDisappear(animated);

    // Weak on both sides: the animation that calls this lives in the
    // presented view's layer, and the host owns what it presents.
    std::weak_ptr<ViewController> weakHost = host;
    std::weak_ptr<ViewController> weakController = controller;
    auto finish = [weakHost, weakController, hostShown, animated, completion] {
        auto host = weakHost.lock();
        auto controller = weakController.lock();
        // Does nothing when the controller was dismissed or replaced meanwhile, or a dismissal is
        // under way.
        if (!host || !controller || host->m_presented != controller || controller->m_dismissing)
            return;
        if (hostShown) {
            // The host is hidden only once the transition ends, so it shows beneath the incoming
            // view until then.
            if (host->isViewLoaded())
                host->view()->setHidden(true);
            host->callViewDidDisappear(animated);
        }
        controller->callViewDidAppear(animated);
        if (completion)
            completion();
    };
    if (!animated) {
        finish();
        return;
    }
    if (fades(controller->m_transitionStyle)) {
        view->setAlpha(0);
        Animator::animate(
            transitionOptions(), [&] { view->setAlpha(1); }, [finish](bool) { finish(); });
    } else {
        // Starts one full height below its place and slides up into it.
        view->setFrame(area.offsetBy(0, area.height()));
        Animator::animate(
            transitionOptions(), [&] { view->setFrame(area); }, [finish](bool) { finish(); });
    }
}

void ViewController::dismiss(bool animated, std::function<void()> completion)
{
    std::shared_ptr<ViewController> host;
    std::shared_ptr<ViewController> presented;
    if (m_presented) {
        host = shared_from_this();
        presented = m_presented;
    } else {
        // This controller presents nothing: look for the nearest controller, this one or an
        // ancestor, that was presented.
        for (auto current = shared_from_this(); current; current = current->parent()) {
            if (auto presenting = current->m_presenting.lock()) {
                host = presenting;
                presented = current;
                break;
            }
        }
    }
    // Nothing presented: the completion still runs.
    if (!presented) {
        if (completion)
            completion();
        return;
    }
    // Whatever the dismissed screen itself presents goes with it, at once.
    if (presented->m_presented)
        presented->dismiss(false);

    // Marks the dismissal so a present finish still pending returns without acting.
    presented->m_dismissing = true;
    presented->callViewWillDisappear(animated);
    // The hidden host shows again before the animation, so it is seen beneath the departing view.
    if (presented->m_hidHost) {
        if (host->isViewLoaded())
            host->view()->setHidden(false);
        host->callViewWillAppear(animated);
    }
    // Unanimated, or no view to animate: finish at once.
    if (!animated || !presented->isViewLoaded()) {
        finishDismissal(host, presented, animated, completion);
        return;
    }
    auto view = presented->view();
    std::weak_ptr<ViewController> weakHost = host;
    std::weak_ptr<ViewController> weakPresented = presented;
    auto finish = [weakHost, weakPresented, animated, completion] {
        auto host = weakHost.lock();
        auto presented = weakPresented.lock();
        if (host && presented)
            host->finishDismissal(host, presented, animated, completion);
    };
    if (fades(presented->m_transitionStyle)) {
        Animator::animate(
            transitionOptions(), [&] { view->setAlpha(0); }, [finish](bool) { finish(); });
    } else {
        Rect frame = view->frame();
        Animator::animate(
            transitionOptions(), [&] { view->setFrame(frame.offsetBy(0, frame.height())); }, [finish](bool) { finish(); });
    }
}

void ViewController::coverWithPresentedScreens()
{
    // Walks the presented chain from this controller; a host already hidden by its presented
    // screen is skipped.
    for (auto host = shared_from_this(); host->m_presented; host = host->m_presented) {
        auto const& presented = host->m_presented;
        if (presented->m_hidHost)
            continue;
        presented->m_hidHost = true;
        host->callViewWillDisappear(false);
        if (host->isViewLoaded())
            host->view()->setHidden(true);
        host->callViewDidDisappear(false);
    }
}

void ViewController::finishDismissal(std::shared_ptr<ViewController> const& host, std::shared_ptr<ViewController> const& presented, bool animated,
    std::function<void()> const& completion)
{
    // A late finish, after another dismissal already replaced or cleared the link, does nothing.
    if (host->m_presented != presented)
        return;
    if (presented->isViewLoaded())
        presented->view()->removeFromSuperview();
    presented->callViewDidDisappear(animated);
    // Read before the flags are reset below.
    bool hidHost = presented->m_hidHost;
    host->m_presented.reset();
    presented->m_presenting.reset();
    presented->m_hidHost = false;
    presented->m_dismissing = false;
    if (hidHost)
        host->callViewDidAppear(animated);
    if (completion)
        completion();
}

bool ViewController::escapeKeyPressed()
{
    // When leavingDropsChanges() answers yes, the key counts as taken and nothing is tapped.
    if (leavingDropsChanges())
        return true;
    auto const& item = navigationItem().leftBarButtonItem();
    auto button = item ? std::dynamic_pointer_cast<Button>(item->view()) : nullptr;
    // Only a left bar button titled "Cancel" answers the escape key.
    if (!button || button->title() != "Cancel")
        return false;
    // With no window the key still counts as taken, without a tap.
    if (auto window = view()->window())
        window->tapIfReachable(*button);
    return true;
}

}
