/*
 * Root of the view tree. It holds the status bar, the root controller's view and the screens
 * presented over it, and turns raw input into calls on those views. touchDown hit-tests and finds
 * the enclosing scroll view, and may hold back delivery; touchMove then decides between the
 * content and scrolling, and touchUp or cancelTouch ends the touch. Wheel turns become a drag of a
 * scroll view that ends after a rest. Typing, return, escape and back go to the first responder,
 * open panels, presented screens or the front navigation controller, and are held while alerts,
 * panels or blocking overlays are up. One touch (m_touch) and one wheel drag (m_wheel) are tracked
 * at a time, and most input entry points run the pending run-loop work before returning.
 */
#include "Window.h"

#include "ActionSheet.h"
#include "AlertView.h"
#include "Application.h"
#include "ButtonPanel.h"
#include "Control.h"
#include "ImagePickerController.h"
#include "KeyInput.h"
#include "Keyboard.h"
#include "NavigationController.h"
#include "Screen.h"
#include "ScreenUpdates.h"
#include "ScrollView.h"
#include "TabBarController.h"
#include "TextField.h"
#include "TextView.h"

#include "platform/foundation/SharedResets.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The key window lives in a function-local static weak pointer, so being key does not keep a
// window alive. resetForTesting empties it.
std::weak_ptr<Window>& keySlot()
{
    static std::weak_ptr<Window> key;
    return key;
}

// Each view is laid out before its children, and the children are walked from a copy because
// laying out may add or remove subviews.
void layoutSubtree(View& view)
{
    view.layoutIfNeeded();
    for (auto const& child : std::vector(view.subviews()))
        layoutSubtree(*child);
}

// The walk starts with the view itself and skips scroll views whose scrolling is disabled, so such
// a view passes touches to an outer scroll view.
std::shared_ptr<ScrollView> enclosingScrollView(std::shared_ptr<View> view)
{
    for (; view; view = view->superview()) {
        if (auto scroll = std::dynamic_pointer_cast<ScrollView>(view); scroll && scroll->isScrollEnabled())
            return scroll;
    }
    return nullptr;
}

// A view counts as shown only if neither it nor any ancestor is hidden or fully transparent.
// Clipping and position are not considered.
bool isShown(View const& view)
{
    for (auto const* current = &view; current; current = current->superview().get()) {
        if (current->isHidden() || current->alpha() <= 0)
            return false;
    }
    return true;
}

// Every view that takes typing: single-line fields and text boxes alike.
void collectFields(std::shared_ptr<View> const& view, std::vector<std::shared_ptr<View>>& found)
{
    if (std::dynamic_pointer_cast<KeyInput>(view))
        found.push_back(view);
    for (auto const& child : std::vector(view->subviews()))
        collectFields(child, found);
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
    // A window starts hidden; makeKeyAndVisible shows it and sends the root its appearance calls.
    setHidden(true);
    m_statusBar->setFrame({ 0, 0, bounds().width(), StatusBar::kHeight });
    addSubview(m_statusBar);
}

Rect Window::contentFrame() const
{
    Rect area = bounds();
    if (m_statusBar->isHidden())
        return area;
    // The area under the status bar, with the height clamped at zero: a window shorter than the
    // bar gets a content height of zero.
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
        // Only views that sit directly in the window are resized; views placed inside other
        // containers keep their frames.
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
    // Appearance calls are sent only while the window is visible. The order is: old will
    // disappear, new view inserted at the bottom, new will appear, old view removed, old did
    // disappear, new did appear.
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
    // The old view is removed only if it is still the window's own child, so a view that has
    // already moved elsewhere is left where it is.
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
    registerReset(ResetStage::State, "Window", &Window::resetForTesting);
    // This call makes the window key even when it is already visible; the appearance calls only
    // happen on the first show, when it is still hidden.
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

void Window::layoutTree()
{
    layoutSubtree(*this);
}

// Drawing is needed when there are pending screen changes or this window has an active frame
// interval.
bool Window::needsDrawing() const
{
    return ScreenUpdates::hasChanges() || ScreenUpdates::frameInterval(*this).has_value();
}

std::vector<std::shared_ptr<ViewController>> Window::presentedChain() const
{
    std::vector<std::shared_ptr<ViewController>> chain;
    for (auto controller = m_root; controller; controller = controller->presentedViewController())
        chain.push_back(controller);
    return chain;
}

// Starts at the frontmost presented screen and descends through navigation top controllers and tab
// selections, returning the innermost navigation controller reached. Example: a tab bar whose
// selected tab is a navigation controller whose top is another navigation controller returns the
// inner one.
std::shared_ptr<NavigationController> Window::frontNavigationController() const
{
    auto chain = presentedChain();
    if (chain.empty())
        return nullptr;
    std::shared_ptr<NavigationController> found;
    auto controller = chain.back();
    while (controller) {
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(controller)) {
            found = navigation;
            controller = navigation->topViewController();
        } else if (auto tabs = std::dynamic_pointer_cast<TabBarController>(controller)) {
            controller = tabs->selectedViewController();
        } else {
            break;
        }
    }
    return found;
}

// --- Touches ---

Touch Window::makeTouch(Point location) const
{
    Touch touch;
    touch.location = location;
    // The touch carries the view the active touch began on, if there is one, so every phase of a
    // touch names the same view.
    touch.timestamp = RunLoop::main().now();
    if (m_touch)
        touch.view = m_touch->view;
    return touch;
}

void Window::deliverBegan()
{
    // The began call reaches the content at most once per touch. A held-back delivery is cancelled
    // so it cannot fire again, and the began call carries the start point, not where the finger is
    // now.
    if (!m_touch || m_touch->delivered)
        return;
    if (m_touch->pending) {
        RunLoop::main().cancel(m_touch->pending);
        m_touch->pending = 0;
    }
    m_touch->delivered = true;
    if (auto view = m_touch->view.lock())
        view->touchesBegan(makeTouch(m_touch->start));
}

bool Window::touchDown(Point location)
{
    // A new finger ends a running wheel drag and cancels any touch still open.
    endWheelDrag();
    if (m_touch)
        cancelTouch();
    layoutTree();
    // A hit test is done before any touch state is created; when it finds nothing, the touch is
    // ignored and false is returned.
    auto hit = hitTest(convertPointFrom(location, nullptr));
    if (!hit)
        return false;
    auto scroll = enclosingScrollView(hit);
    m_touch = ActiveTouch { hit, scroll, location, location };
    if (scroll)
        scroll->touchWentDown(location);
    // Delivery is held back only when the hit view lies inside a scroll view that delays content
    // touches and is not that scroll view itself. Otherwise the content hears of the touch at
    // once.
    if (scroll && scroll != hit && scroll->delaysContentTouches()) {
        m_touch->pending = RunLoop::main().after(ScrollView::kContentTouchDelay, weak_from_this(), [this] {
            if (m_touch)
                m_touch->pending = 0;
            deliverBegan();
        });
    } else {
        deliverBegan();
    }
    RunLoop::main().runPending();
    return true;
}

void Window::touchMove(Point location)
{
    if (!m_touch)
        return;
    m_touch->last = location;
    auto scroll = m_touch->scrollView.lock();
    // Once a touch has turned into scrolling, every later move goes to the scroll view and the
    // content hears nothing more.
    if (m_touch->scrolling) {
        if (scroll)
            scroll->dragTo(location);
        return;
    }
    // A finger that moves before the content heard of it is no longer
    // resting: the content hears of it now, so that a quick swipe or a
    // quick drag of a slider's thumb reaches what it began on, and the
    // scroll view can then ask whether that content keeps it.
    deliverBegan();
    auto content = m_touch->view.lock();
    // The content keeps the touch when the scroll view says touches in it should not be cancelled;
    // then the finger never scrolls.
    bool const contentKeepsTouch = scroll && content && content != scroll && !scroll->touchesShouldCancelInContentView(*content);
    if (scroll && !contentKeepsTouch && scroll->wouldBeginDragging(m_touch->start, location)) {
        // The content loses the touch to the scrolling.
        if (content)
            content->touchesCancelled(makeTouch(location));
        m_touch->scrolling = true;
        scroll->beginDragging(m_touch->start);
        scroll->dragTo(location);
        return;
    }
    if (content)
        content->touchesMoved(makeTouch(location));
    RunLoop::main().runPending();
}

void Window::touchUp(Point location)
{
    if (!m_touch)
        return;
    // A touch that became scrolling ends at the scroll view without the content hearing an end.
    if (m_touch->scrolling) {
        auto scroll = m_touch->scrollView.lock();
        m_touch.reset();
        if (scroll)
            scroll->endDragging(location);
        RunLoop::main().runPending();
        return;
    }
    // A quick tap inside a delaying scroll view gets its began call now, just before its end.
    // m_touch is reset before touchesEnded so that a handler which starts or cancels a touch finds
    // none open.
    deliverBegan();
    Touch touch = makeTouch(location);
    auto view = m_touch->view.lock();
    m_touch.reset();
    if (view)
        view->touchesEnded(touch);
    RunLoop::main().runPending();
}

void Window::cancelTouch()
{
    if (!m_touch)
        return;
    if (m_touch->pending)
        RunLoop::main().cancel(m_touch->pending);
    Touch touch = makeTouch(m_touch->last);
    auto view = m_touch->view.lock();
    bool delivered = m_touch->delivered;
    bool scrolling = m_touch->scrolling;
    auto scroll = m_touch->scrollView.lock();
    m_touch.reset();
    // A scrolling touch ends its drag. Content that never heard a began, because delivery was
    // still held back, gets no cancel either.
    if (scrolling && scroll)
        scroll->endDragging(touch.location);
    else if (delivered && view)
        view->touchesCancelled(touch);
}

// --- The wheel ---

void Window::scrollWheel(Point location, double distance)
{
    // A finger on the content holds it.
    if (m_touch)
        return;
    // A wheel drag already running keeps its scroll view. Otherwise this turn decides, in order,
    // among zooming, a view that takes the wheel itself, and dragging a scroll view.
    auto scroll = m_wheel ? m_wheel->scrollView.lock() : nullptr;
    if (!scroll) {
        // Over a picture that zooms, the wheel zooms it, around the pointer.
        if (zoom(location, std::pow(2.0, distance / kWheelPointsPerDoubling)))
            return;
        layoutTree();
        // Only the views between the hit view and the first scroll view above it are offered the
        // wheel; the first one that takes it ends the turn.
        for (auto view = hitTest(convertPointFrom(location, nullptr)); view && !std::dynamic_pointer_cast<ScrollView>(view); view = view->superview()) {
            if (view->wheelTurned(distance)) {
                RunLoop::main().runPending();
                return;
            }
        }
        scroll = enclosingScrollView(hitTest(convertPointFrom(location, nullptr)));
        // Scroll views that cannot scroll vertically are passed over in favour of an outer one.
        while (scroll && !scroll->canScrollVertically())
            scroll = enclosingScrollView(scroll->superview());
        if (!scroll)
            return;
        scroll->touchWentDown(location);
        scroll->beginDragging(location);
        m_wheel = WheelDrag { scroll, location };
    }
    // Turns add up into one drag from the anchor point. The rest timer restarts with each turn, so
    // the drag ends kWheelRest after the last one.
    m_wheel->travel += distance;
    scroll->dragTo({ m_wheel->anchor.x, m_wheel->anchor.y + m_wheel->travel });
    RunLoop::main().cancel(m_wheel->rest);
    m_wheel->rest = RunLoop::main().after(kWheelRest, weak_from_this(), [this] { endWheelDrag(); });
    RunLoop::main().runPending();
}

// Zooming is refused while a finger is down. Otherwise the first zoomable scroll view from the hit
// view upward zooms around the point; the factor is 2 raised to distance divided by
// kWheelPointsPerDoubling, so turning by that many points doubles the scale and the same turn
// backwards halves it.
bool Window::zoom(Point location, double factor)
{
    if (m_touch)
        return false;
    layoutTree();
    for (auto view = hitTest(convertPointFrom(location, nullptr)); view; view = view->superview()) {
        if (auto scroll = std::dynamic_pointer_cast<ScrollView>(view); scroll && scroll->canZoom()) {
            scroll->zoomBy(factor, location);
            RunLoop::main().runPending();
            return true;
        }
    }
    return false;
}

void Window::endWheelDrag()
{
    if (!m_wheel)
        return;
    // The drag is copied and cleared before endDragging, so a call that arrives meanwhile sees no
    // drag.
    auto const wheel = *m_wheel;
    m_wheel.reset();
    RunLoop::main().cancel(wheel.rest);
    if (auto scroll = wheel.scrollView.lock())
        scroll->endDragging({ wheel.anchor.x, wheel.anchor.y + wheel.travel });
}

// --- Keyboard focus and keys ---

bool Window::makeFirstResponder(std::shared_ptr<View> view)
{
    if (!view)
        return false;
    auto current = firstResponder();
    if (current == view)
        return true;
    if (current) {
        // m_switchingFocus keeps releaseFirstResponder from hiding the keyboard between the old
        // field letting go and the new one taking focus. If the current responder refuses to
        // resign, focus stays where it was and false is returned.
        m_switchingFocus = true;
        bool resigned = current->resignFirstResponder();
        m_switchingFocus = false;
        if (!resigned)
            return false;
    }
    m_firstResponder = view;
    Keyboard::shared().show(*this);
    return true;
}

void Window::releaseFirstResponder(View const& view)
{
    if (firstResponder().get() != &view)
        return;
    m_firstResponder.reset();
    if (!m_switchingFocus)
        Keyboard::shared().hide(*this);
}

std::shared_ptr<ButtonPanel> Window::frontPanel()
{
    // The last visible panel in the open list is the front one.
    auto panels = ButtonPanel::openPanels();
    for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
        if ((*it)->isVisible())
            return *it;
    }
    return nullptr;
}

void Window::type(std::string_view text)
{
    // An open alert or sheet waits for an answer, and an overlay that
    // blocks touches (a post on its way) holds the form as it was sent:
    // what is typed meanwhile goes nowhere, least of all into the text
    // behind it.
    std::size_t start = 0;
    // Looked at again before each line: the return that ends one may send
    // the form (an overlay) or open an alert, and the rest is then held.
    while (start <= text.size() && !keysHeld()) {
        // The text is split at each newline: each piece is inserted and each newline presses
        // return. Example: "ab\ncd" inserts "ab", presses return, then inserts "cd". The input is
        // looked up again for every piece because a return may move focus.
        auto end = text.find('\n', start);
        auto piece = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (auto input = keyInput(); input && !piece.empty())
            input->insertText(piece);
        if (end == std::string_view::npos)
            break;
        if (auto input = keyInput())
            input->pressReturn();
        start = end + 1;
    }
    RunLoop::main().runPending();
}

void Window::paste(std::string_view text)
{
    auto input = keyInput();
    if (keysHeld() || !input) {
        RunLoop::main().runPending();
        return;
    }
    // Every CR LF pair, lone CR and lone LF becomes one break. That break is a newline for inputs
    // that take line breaks and a space otherwise. Example: "a\r\nb" pasted into a single-line
    // field becomes "a b".
    std::string const lineBreak = input->takesLineBreaks() ? "\n" : " ";
    std::string pasted;
    pasted.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
            continue;
        if (text[at] == '\r' || text[at] == '\n')
            pasted += lineBreak;
        else
            pasted += text[at];
    }
    if (!pasted.empty())
        input->insertText(pasted);
    RunLoop::main().runPending();
}

std::shared_ptr<KeyInput> Window::keyInput() const
{
    return std::dynamic_pointer_cast<KeyInput>(firstResponder());
}

void Window::pressReturn()
{
    // An open panel takes return even when no field has focus; its return button is tapped only if
    // a tap could reach it.
    if (auto panel = frontPanel()) {
        if (auto button = panel->buttonView(panel->returnButtonIndex()))
            tapIfReachable(*button);
    } else if (auto input = keyInput(); input && !touchesBlocked()) {
        input->pressReturn();
    }
    RunLoop::main().runPending();
}

void Window::deleteBackward()
{
    if (keysHeld()) {
        RunLoop::main().runPending();
        return;
    }
    if (auto input = keyInput())
        input->deleteBackward();
    RunLoop::main().runPending();
}

std::string Window::returnKeyTitle() const
{
    if (auto input = keyInput())
        return std::string(input->returnKeyTitle());
    // With no field focused, the key shows the default title "return".
    return "return";
}

bool Window::focusNextField()
{
    // Only fields of the frontmost presented screen are considered, and only shown ones that can
    // take focus.
    auto chain = presentedChain();
    if (chain.empty() || !chain.back()->isViewLoaded() || keysHeld())
        return false;
    std::vector<std::shared_ptr<View>> fields;
    collectFields(chain.back()->view(), fields);
    std::erase_if(fields, [](auto const& field) { return !field->canBecomeFirstResponder() || !isShown(*field); });
    if (fields.empty())
        return false;
    auto place = [](View const& field) {
        Point origin = field.convertPoint({ 0, 0 }, nullptr);
        return std::pair { origin.y, origin.x };
    };
    // Fields are ordered top to bottom, then left to right, by their origins in window
    // coordinates; the stable sort keeps tree order for ties. Focus moves to the next field and
    // wraps to the first, and with no field focused the first one takes it.
    std::ranges::stable_sort(fields, {}, [&](auto const& field) { return place(*field); });
    auto focused = firstResponder();
    auto current = std::ranges::find(fields, focused);
    auto next = current == fields.end() || std::next(current) == fields.end() ? fields.begin() : std::next(current);
    bool took = (*next)->becomeFirstResponder();
    RunLoop::main().runPending();
    return took;
}

// --- The back button and drops ---

void Window::goBack()
{
    // An open alert or action sheet blocks back. An image picker on screen handles back itself.
    if (!AlertView::visibleAlerts().empty() || !ActionSheet::visibleSheets().empty())
        return;
    if (auto chooser = ImagePickerController::onScreen(presentedChain())) {
        chooser->goBack();
        return;
    }
    auto navigation = frontNavigationController();
    // A pop needs at least two controllers, a visible navigation bar and a back button the top
    // screen does not hide.
    if (!navigation || navigation->viewControllers().size() < 2 || navigation->isNavigationBarHidden())
        return;
    if (navigation->topViewController()->navigationItem().hidesBackButton())
        return;
    navigation->popViewController(true);
}

void Window::pressEscape()
{
    // An open panel takes the key, and answers it only with a choice that
    // changes nothing and that a tap could reach.
    if (auto panel = frontPanel()) {
        if (auto button = panel->buttonView(panel->escapeButtonIndex()))
            tapIfReachable(*button);
        RunLoop::main().runPending();
        return;
    }
    if (touchesBlocked())
        return;
    // A field being edited lets go first, keeping what was typed.
    if (auto responder = firstResponder()) {
        responder->resignFirstResponder();
        RunLoop::main().runPending();
        return;
    }
    if (ImagePickerController::onScreen(presentedChain())) {
        goBack();
        return;
    }
    // A screen presented over the others is left as its own way out
    // leaves it.
    auto chain = presentedChain();
    if (chain.size() > 1) {
        auto front = chain.back();
        // Descends through navigation top controllers and tab selections to the innermost screen,
        // which is asked to handle escape first. If it does not, escape falls through to going
        // back.
        while (true) {
            if (auto navigation = std::dynamic_pointer_cast<NavigationController>(front); navigation && navigation->topViewController())
                front = navigation->topViewController();
            else if (auto tabs = std::dynamic_pointer_cast<TabBarController>(front); tabs && tabs->selectedViewController())
                front = tabs->selectedViewController();
            else
                break;
        }
        if (front->isViewLoaded() && front->escapeKeyPressed()) {
            RunLoop::main().runPending();
            return;
        }
    }
    goBack();
}

bool Window::touchesBlocked() const
{
    // A hidden or transparent view blocks nothing and its whole subtree is skipped; any other view
    // that blocks touches blocks them for the window.
    auto blocks = [](auto const& self, View const& view) -> bool {
        if (view.isHidden() || view.alpha() <= 0)
            return false;
        if (view.blocksTouches())
            return true;
        return std::ranges::any_of(view.subviews(), [&](auto const& child) { return self(self, *child); });
    };
    return blocks(blocks, *this);
}

bool Window::tapIfReachable(Control& control)
{
    // Bar buttons just put in place join the window as it lays out.
    layoutTree();
    // The control must be in this window, enabled and shown.
    if (control.window().get() != this || !control.isEnabled() || !isShown(control))
        return false;
    Rect const shown = control.convertRect(control.bounds(), nullptr);
    // A hit test at the control's centre must land on the control or something inside it, so a
    // control covered by another view is not tapped.
    auto hit = hitTest(convertPointFrom({ shown.midX(), shown.midY() }, nullptr));
    while (hit && hit.get() != &control)
        hit = hit->superview();
    if (!hit)
        return false;
    control.sendActions(TouchUpInside);
    return true;
}

void Window::drop(std::string const& dropped, bool isFile)
{
    // A dropped file goes to an image picker if one is on screen. Anything else, file or not, is
    // passed to openURL as it is.
    if (isFile) {
        if (auto chooser = ImagePickerController::onScreen(presentedChain())) {
            chooser->addPictureFile(dropped);
            return;
        }
    }
    Application::shared().openURL(dropped);
}

}
