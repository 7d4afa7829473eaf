/*
 * Keeps a stack of child view controllers under one shared navigation bar and shows only the top
 * one in the content area below it. Pushes and pops change the child list first, then call
 * transition. Transition loads the incoming view and places it below the bar. It sends appearance
 * calls only while this controller has appeared, rebuilds the bar's items from every child and,
 * when animated, slides both views sideways before finishing. Pending transitions sit in
 * m_transitions, so a popped screen stays alive until its finish runs; callbacks hold the
 * controller weakly and do nothing once it is gone.
 */
#include "NavigationController.h"

#include "Animator.h"
#include "ContainerView.h"
#include "Screen.h"

#include <algorithm>

namespace platform {

// The bar exists from construction, so it can be dressed before the view loads; loadView adds it
// to the container.
NavigationController::NavigationController()
    : m_bar(std::make_shared<NavigationBar>())
{
}

// The push happens before any view exists, so transition takes its not-loaded path: the delegate
// hears willShow and the bar gets its items, but no screen view is loaded.
std::shared_ptr<NavigationController> NavigationController::withRoot(std::shared_ptr<ViewController> root)
{
    auto navigation = std::make_shared<NavigationController>();
    navigation->pushViewController(std::move(root), false);
    return navigation;
}

// The last child is the top of the stack; an empty stack answers null.
std::shared_ptr<ViewController> NavigationController::topViewController() const
{
    return children().empty() ? nullptr : children().back();
}

// Follows the presentation chain to its end: if the top screen A presents B and B presents C, C is
// answered.
std::shared_ptr<ViewController> NavigationController::visibleViewController() const
{
    auto top = topViewController();
    if (!top)
        return nullptr;
    auto shown = top;
    while (auto presented = shown->presentedViewController())
        shown = presented;
    return shown;
}

// Only the top child is reported as visible; an empty stack reports none.
std::vector<std::shared_ptr<ViewController>> NavigationController::visibleChildren() const
{
    if (auto top = topViewController())
        return { top };
    return {};
}

// The layout and back-button closures hold this controller weakly, so the view and bar it owns do
// not keep it alive.
void NavigationController::loadView()
{
    auto view = std::make_shared<ContainerView>(Rect { {}, Screen::applicationFrame().size });
    std::weak_ptr<NavigationController> self = std::static_pointer_cast<NavigationController>(shared_from_this());
    view->onLayout = [self] {
        if (auto navigation = self.lock())
            navigation->layoutContent();
    };
    setView(view);
    m_bar->onBack = [self] {
        if (auto navigation = self.lock())
            navigation->popViewController(true);
    };
    view->addSubview(m_bar);
    // A stack pushed before loading has its top view inserted now; index 0 puts it behind the bar
    // added just before.
    if (auto top = topViewController())
        view->insertSubview(top->view(), 0);
    layoutContent();
    updateBar();
}

// A hidden bar gives the content the whole bounds; otherwise the content starts at y kHeight and
// is kHeight shorter, keeping the full width.
Rect NavigationController::contentFrame() const
{
    Rect bounds = const_cast<NavigationController*>(this)->view()->bounds();
    if (m_barHidden)
        return bounds;
    return { 0, NavigationBar::kHeight, bounds.width(), bounds.height() - NavigationBar::kHeight };
}

// The bar keeps its frame across the top even while hidden. The top screen is resized only if its
// view has loaded, so layout never loads it.
void NavigationController::layoutContent()
{
    Rect bounds = view()->bounds();
    m_bar->setFrame({ 0, 0, bounds.width(), NavigationBar::kHeight });
    m_bar->setHidden(m_barHidden);
    if (auto top = topViewController(); top && top->isViewLoaded())
        top->view()->setFrame(contentFrame());
}

// Before the view exists only the flag changes; loadView's layoutContent applies it later.
void NavigationController::setNavigationBarHidden(bool hidden)
{
    m_barHidden = hidden;
    if (isViewLoaded())
        layoutContent();
}

// One item per child, root first, so the bar's items mirror the controller stack.
void NavigationController::updateBar()
{
    std::vector<std::shared_ptr<NavigationItem>> items;
    for (auto const& controller : children())
        items.push_back(controller->navigationItemPointer());
    m_bar->setItems(std::move(items));
}

// The delegate hears willShow before the base class runs, and didShow in viewDidAppear after it;
// an empty stack sends neither.
void NavigationController::viewWillAppear(bool animated)
{
    if (auto top = topViewController()) {
        if (auto delegate = m_delegate.lock())
            delegate->willShowViewController(*this, top, animated);
    }
    ViewController::viewWillAppear(animated);
}

void NavigationController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    if (auto top = topViewController()) {
        if (auto delegate = m_delegate.lock())
            delegate->didShowViewController(*this, top, animated);
    }
}

// Null and already-stacked controllers are ignored, so no controller is in the stack twice.
void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated)
{
    if (!controller || std::find(children().begin(), children().end(), controller) != children().end())
        return;
    auto from = topViewController();
    addChild(controller);
    transition(from, controller, animated, true);
}

// The root is never popped: fewer than two children answers null. The popped controller stays
// alive through `from` and the transition record.
std::shared_ptr<ViewController> NavigationController::popViewController(bool animated)
{
    if (children().size() < 2)
        return nullptr;
    auto from = topViewController();
    auto to = children()[children().size() - 2];
    removeChild(*from);
    transition(from, to, animated, false);
    return from;
}

// Finds the target by identity. A target not in the stack, or already on top, changes nothing.
// Only the old top and the target get appearance calls; screens in between are just removed.
std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(ViewController const& controller, bool animated)
{
    auto const& stack = children();
    auto found = std::find_if(stack.begin(), stack.end(), [&](auto const& each) { return each.get() == &controller; });
    if (found == stack.end() || *found == stack.back())
        return {};
    auto to = *found;
    auto from = topViewController();
    // The removed screens are copied out before removeChild changes the vector `stack` refers to.
    std::vector<std::shared_ptr<ViewController>> removed(found + 1, stack.end());
    for (auto const& each : removed)
        removeChild(*each);
    transition(from, to, animated, false);
    return removed;
}

// A stack of one answers empty; otherwise this pops everything above the root.
std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated)
{
    if (children().size() < 2)
        return {};
    auto root = children().front();
    return popToViewController(*root, animated);
}

void NavigationController::transition(std::shared_ptr<ViewController> const& from, std::shared_ptr<ViewController> const& to, bool animated,
    bool forward)
{
    // Appearance calls go to the two screens only while this controller has appeared.
    bool shown = appearanceState() == AppearanceState::Appeared;
    // Nothing can move before the view loads: the delegate hears willShow and the bar updates, but
    // didShow is not sent for this change.
    if (!isViewLoaded()) {
        if (auto delegate = m_delegate.lock())
            delegate->willShowViewController(*this, to, animated);
        updateBar();
        return;
    }
    // The screen's view loads first, as on the handset: a screen that titles
    // itself there has its title by the time the delegate dresses its bar.
    auto toView = to->view();
    if (auto delegate = m_delegate.lock())
        delegate->willShowViewController(*this, to, animated);
    auto container = view();
    Rect frame = contentFrame();
    toView->setFrame(frame);
    // A view still in the container, such as a screen popped back to, is not inserted again. A new
    // one goes just below the bar, so the bar stays on top.
    if (toView->superview() != container)
        container->insertSubviewBelow(toView, *m_bar);
    if (shown) {
        if (from)
            from->callViewWillDisappear(animated);
        to->callViewWillAppear(animated);
    }
    updateBar();
    // A screen that hides the bar while it shows (the photo chooser's
    // square) hides or shows it again as it comes or goes: the screen
    // coming in rests where the content is now.
    frame = contentFrame();
    toView->setFrame(frame);

    // A popped screen has no other owner until its transition ends; the
    // animation holding this closure lives in its view, so the closure
    // itself holds nothing strongly.
    auto moving = std::make_shared<Transition>(Transition { from, to });
    // Several transitions may be pending at once; each finish erases only its own record.
    m_transitions.push_back(moving);
    std::weak_ptr<NavigationController> self = std::static_pointer_cast<NavigationController>(shared_from_this());
    std::weak_ptr<Transition> weakMoving = moving;
    // finish drops the record and takes the old view out if that screen is not on top again. It
    // then completes the appearance calls and tells the delegate didShow.
    auto finish = [self, weakMoving, shown, animated] {
        auto navigation = self.lock();
        auto moving = weakMoving.lock();
        if (!navigation || !moving)
            return;
        std::erase(navigation->m_transitions, moving);
        auto from = moving->from;
        auto to = moving->to;
        if (from && from != navigation->topViewController() && from->isViewLoaded()
            && from->view()->superview() == navigation->view())
            from->view()->removeFromSuperview();
        if (shown) {
            if (from)
                from->callViewDidDisappear(animated);
            to->callViewDidAppear(animated);
        }
        if (auto delegate = navigation->m_delegate.lock())
            delegate->didShowViewController(*navigation, to, animated);
    };
    // Without animation, while off screen, or with no loaded old view, the change finishes at
    // once, before this returns.
    if (!animated || !shown || !from || !from->isViewLoaded()) {
        finish();
        return;
    }
    auto fromView = from->view();
    double width = frame.width();
    // The screen going keeps its own height as it slides out.
    Rect const fromFrame = fromView->frame();
    // A push starts the new view one content width to the right and slides the old one left; a pop
    // mirrors this. With width 320, a push moves the new view from x 320 to 0 and the old from 0
    // to -320.
    toView->setFrame(frame.offsetBy(forward ? width : -width, 0));
    AnimationOptions options;
    options.duration = kTransitionDuration;
    // The completion ignores its finished flag and always calls finish.
    Animator::animate(
        options, [&] {
        toView->setFrame(frame);
        fromView->setFrame(fromFrame.offsetBy(forward ? -width : width, 0)); }, [finish](bool) { finish(); });
}

}
