/*
 * Drives a window as a person would, and reads back what it shows. Touch, wheel and key calls
 * resolve the window (the one given, else the key window) and hand each event to it. tap and drag
 * build timed sequences from these, with wait moving the main run loop's clock between steps. The
 * reading calls lay the tree out first, then walk it depth first with parents before children, so
 * their lists come back to front and callers wanting the frontmost match search from the end. The
 * controller queries follow the presented chain and descend through tab and navigation
 * controllers.
 */
#include "TouchDriver.h"

#include "ActionSheet.h"
#include "AlertView.h"
#include "Control.h"
#include "KeyboardView.h"
#include "Label.h"
#include "NavigationController.h"
#include "PickerView.h"
#include "TabBar.h"
#include "TabBarController.h"
#include "TextField.h"
#include "TextView.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace platform {

namespace {

// The texts a view shows itself (not through subviews), with where each
// stands in the view's bounds.
std::vector<std::pair<std::string, Rect>> ownTexts(View& view)
{
    std::vector<std::pair<std::string, Rect>> texts;
    Rect area = view.bounds();
    if (auto label = dynamic_cast<Label*>(&view)) {
        if (!label->text().empty())
            texts.push_back({ label->text(), area });
    } else if (auto field = dynamic_cast<TextField*>(&view)) {
        // A field with text reports displayedText rather than text, and falls back to its
        // placeholder only when it is empty.
        if (!field->text().empty())
            texts.push_back({ field->displayedText(), area });
        else if (!field->placeholder().empty())
            texts.push_back({ field->placeholder(), area });
    } else if (auto textView = dynamic_cast<TextView*>(&view)) {
        if (!textView->text().empty())
            texts.push_back({ textView->text(), area });
    } else if (auto alert = dynamic_cast<AlertView*>(&view)) {
        if (!alert->title().empty())
            texts.push_back({ alert->title(), area });
        if (!alert->message().empty())
            texts.push_back({ alert->message(), area });
    } else if (auto sheet = dynamic_cast<ActionSheet*>(&view)) {
        if (!sheet->title().empty())
            texts.push_back({ sheet->title(), area });
    } else if (auto bar = dynamic_cast<TabBar*>(&view)) {
        auto const& titles = bar->titles();
        // Tab titles split the width evenly: a 320-point bar with four titles gives rects at x 0,
        // 80, 160 and 240, each 80 wide. Every other text covers the whole bounds.
        double width = titles.empty() ? 0 : area.width() / double(titles.size());
        for (std::size_t i = 0; i < titles.size(); ++i)
            texts.push_back({ titles[i], { area.x() + width * double(i), area.y(), width, area.height() } });
    } else if (auto picker = dynamic_cast<PickerView*>(&view)) {
        // Only the first component's selected row is read; a negative row yields nothing.
        int row = picker->selectedRowInComponent(0);
        if (row >= 0)
            texts.push_back({ picker->titleForRow(row), area });
    }
    return texts;
}

void gatherTexts(std::shared_ptr<View> const& view, Rect clip, std::vector<TouchDriver::TextOnScreen>& found)
{
    // A hidden or almost fully transparent view hides its whole subtree.
    if (view->isHidden() || view->presentedAlpha() <= 0.01)
        return;
    // The keyboard is skipped, so its keys never count as screen text.
    if (std::dynamic_pointer_cast<KeyboardView>(view))
        return;
    Rect area = view->bounds();
    Rect inWindow = view->convertRect(area, nullptr);
    Rect visible = inWindow.intersection(clip);
    // Only a view that clips narrows the clip, for its own texts and its descendants; otherwise
    // children may show beyond it.
    if (view->clipsToBounds())
        clip = visible;
    for (auto const& [text, rect] : ownTexts(*view)) {
        // Each text is converted to window coordinates and cut to the clip, and a text that is
        // clipped away entirely is dropped.
        Rect shown = view->convertRect(rect, nullptr).intersection(clip);
        if (!shown.isEmpty())
            found.push_back({ text, shown, view });
    }
    // The walk goes over a copy of the subview list, so a change to that list during the walk does
    // not disturb the loop.
    for (auto const& child : std::vector(view->subviews()))
        gatherTexts(child, clip, found);
}

// The controls a person sees, each with the part of it that shows: cut by
// the views around it that clip, never by the window, so that a control
// running off the window is found.
void gatherControls(std::shared_ptr<View> const& view, std::optional<Rect> clip, std::vector<std::pair<std::shared_ptr<Control>, Rect>>& found)
{
    if (view->isHidden() || view->presentedAlpha() <= 0.01)
        return;
    if (std::dynamic_pointer_cast<KeyboardView>(view))
        return;
    Rect const inWindow = view->convertRect(view->bounds(), nullptr);
    // The root passes no clip, so a control is measured by its full frame until an ancestor that
    // clips cuts it.
    Rect const visible = clip ? inWindow.intersection(*clip) : inWindow;
    if (auto control = std::dynamic_pointer_cast<Control>(view); control && !visible.isEmpty())
        found.push_back({ control, visible });
    if (view->clipsToBounds())
        clip = visible;
    for (auto const& child : std::vector(view->subviews()))
        gatherControls(child, clip, found);
}

bool isWithin(std::shared_ptr<View> view, View const* ancestor)
{
    // The walk goes up the superview chain and starts at the view itself, so a view counts as
    // within itself.
    for (; view; view = view->superview()) {
        if (view.get() == ancestor)
            return true;
    }
    return false;
}

std::string describeControl(Control& control, Rect const& shown)
{
    std::string kind = typeid(control).name();
    int status = 0;
    // The type name is demangled when the runtime can do it; otherwise the raw name is kept.
    if (char* readable = abi::__cxa_demangle(kind.c_str(), nullptr, nullptr, &status)) {
        kind = readable;
        std::free(readable);
    }
    std::string title;
    // The title is the control's last own text, else the first text of a direct subview; deeper
    // views are not read.
    for (auto const& [text, rect] : ownTexts(control))
        title = text;
    for (auto const& child : control.subviews()) {
        for (auto const& [text, rect] : ownTexts(*child)) {
            if (title.empty())
                title = text;
        }
    }
    char place[96];
    std::snprintf(place, sizeof place, " (%g, %g, %g x %g)", shown.x(), shown.y(), shown.width(), shown.height());
    // Gives, for example, KIND "title" (10, 20, 80 x 30), where %g drops trailing zeros.
    return kind + (title.empty() ? "" : " \"" + title + "\"") + place;
}

}

TouchDriver::TouchDriver(std::shared_ptr<Window> window)
    : m_window(window)
{
}

std::shared_ptr<Window> TouchDriver::window() const
{
    // The weak reference falls back to the key window when none was given or the given one is
    // gone, so every caller must handle null.
    if (auto window = m_window.lock())
        return window;
    return Window::keyWindow();
}

void TouchDriver::wait(double seconds)
{
    auto& loop = RunLoop::main();
    // Work that is already due runs before the clock moves.
    loop.runPending();
    if (auto manual = dynamic_cast<ManualClock*>(&loop.clock())) {
        // A manual clock jumps the whole span at once, and then one pass runs everything that fell
        // due in it.
        manual->advance(seconds);
        loop.runPending();
        return;
    }
    // On a real clock the loop runs for the full span, because the stop condition never holds.
    loop.runUntil([] { return false; }, seconds);
}

bool TouchDriver::touchDown(Point location)
{
    auto root = window();
    // With no window, nothing took the touch.
    return root && root->touchDown(location);
}

void TouchDriver::touchMove(Point location)
{
    if (auto root = window())
        root->touchMove(location);
}

void TouchDriver::touchUp(Point location)
{
    if (auto root = window())
        root->touchUp(location);
}

void TouchDriver::cancelTouch()
{
    if (auto root = window())
        root->cancelTouch();
}

bool TouchDriver::isTouching() const
{
    auto root = window();
    return root && root->isTouching();
}

void TouchDriver::scrollWheel(Point location, double distance)
{
    if (auto root = window())
        root->scrollWheel(location, distance);
}

bool TouchDriver::tap(Point location, double hold)
{
    // When no view takes the down, neither the hold nor the up follows.
    if (!touchDown(location))
        return false;
    wait(hold);
    touchUp(location);
    return true;
}

bool TouchDriver::tap(View const& view, double hold)
{
    auto root = window();
    // A view that only a pending layout puts in place (a row's accessory,
    // say) is found where it will be drawn.
    if (root)
        root->layoutTree();
    // The view's bounds go to window coordinates and are cut to the window; a view lying wholly
    // off the window cannot be tapped.
    Rect shown = view.convertRect(view.bounds(), nullptr);
    if (root)
        shown = shown.intersection(root->bounds());
    if (shown.isEmpty())
        return false;
    Point middle { shown.midX(), shown.midY() };
    // Where something lies over the middle (the keyboard over a list, say),
    // the finger goes to the nearest part of the view that shows.
    auto reaches = [&](Point point) {
        auto hit = root ? root->hitTest(root->convertPointFrom(point, nullptr)) : nullptr;
        // A point reaches the view when the hit lands on the view or inside it, or when nothing is
        // hit at all.
        return !hit || hit.get() == &view || hit->isDescendantOf(view);
    };
    if (!reaches(middle)) {
        constexpr int kSteps = 8;
        std::optional<Point> nearest;
        for (int row = 0; row <= kSteps; ++row) {
            for (int column = 0; column <= kSteps; ++column) {
                // The visible rect is split into a 9 by 9 grid, and each cell's centre is tried.
                // For a 90-point width, the columns fall at x + 5, x + 15 and so on up to x + 85.
                Point point { shown.x() + shown.width() * (column + 0.5) / (kSteps + 1), shown.y() + shown.height() * (row + 0.5) / (kSteps + 1) };
                if (!reaches(point))
                    continue;
                // The reachable point closest to the middle wins; on equal distance, the first one
                // found in row order stays.
                if (!nearest || std::hypot(point.x - middle.x, point.y - middle.y) < std::hypot(nearest->x - middle.x, nearest->y - middle.y))
                    nearest = point;
            }
        }
        // If no grid point reaches the view, the tap still goes to the middle and lands on
        // whatever covers it.
        if (nearest)
            middle = *nearest;
    }
    return tap(middle, hold);
}

bool TouchDriver::tapText(std::string_view text, double hold)
{
    auto texts = textsOnScreen();
    // The list runs back to front, so searching from its end finds the frontmost match; the tap
    // goes to the middle of that text's visible part.
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
        if (it->text == text)
            return tap(Point { it->rect.midX(), it->rect.midY() }, hold);
    }
    return false;
}

void TouchDriver::drag(std::vector<Point> const& path, double seconds)
{
    if (path.empty())
        return;
    // A down that no view takes ends the drag with no moves and no up.
    if (!touchDown(path.front()))
        return;
    double total = 0;
    for (std::size_t i = 1; i < path.size(); ++i)
        total += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
    // Half a second gives 30 steps of 1/60 second each; zero seconds still makes one step, with no
    // wait.
    int steps = std::max(1, int(std::round(seconds / kStepInterval)));
    double interval = seconds / steps;
    for (int step = 1; step <= steps; ++step) {
        // The point `step / steps` of the way along the path.
        double wanted = total * step / steps;
        Point at = path.back();
        double walked = 0;
        // Each step walks the segments from the start to find the one holding the wanted distance,
        // and zero-length segments are skipped. The end point stands when every point coincides or
        // when rounding leaves the wanted distance past the last segment.
        for (std::size_t i = 1; i < path.size(); ++i) {
            double length = std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
            if (walked + length >= wanted && length > 0) {
                double fraction = (wanted - walked) / length;
                at = { path[i - 1].x + (path[i].x - path[i - 1].x) * fraction, path[i - 1].y + (path[i].y - path[i - 1].y) * fraction };
                break;
            }
            walked += length;
        }
        // The wait comes before each move, so time passes between the down and the first move; the
        // lift follows the last move at once, at the final point.
        wait(interval);
        touchMove(at);
    }
    touchUp(path.back());
}

std::shared_ptr<View> TouchDriver::firstResponder() const
{
    auto root = window();
    return root ? root->firstResponder() : nullptr;
}

void TouchDriver::type(std::string_view text)
{
    if (auto root = window())
        root->type(text);
}

void TouchDriver::pressReturn()
{
    if (auto root = window())
        root->pressReturn();
}

void TouchDriver::deleteBackward()
{
    if (auto root = window())
        root->deleteBackward();
}

bool TouchDriver::focusNextField()
{
    auto root = window();
    return root && root->focusNextField();
}

std::vector<TouchDriver::TextOnScreen> TouchDriver::textsOnScreen() const
{
    std::vector<TextOnScreen> found;
    auto root = window();
    // A missing or hidden window shows nothing.
    if (!root || root->isHidden())
        return found;
    root->layoutTree();
    // The clip starts as the window's bounds, so text running off the window is cut away.
    gatherTexts(root, root->bounds(), found);
    return found;
}

std::vector<std::string> TouchDriver::visibleTexts() const
{
    std::vector<std::string> texts;
    for (auto const& shown : textsOnScreen())
        texts.push_back(shown.text);
    return texts;
}

bool TouchDriver::isTextVisible(std::string_view text) const
{
    for (auto const& shown : textsOnScreen()) {
        if (shown.text == text)
            return true;
    }
    return false;
}

std::string TouchDriver::describeScreen() const
{
    std::string description;
    for (auto const& text : visibleTexts())
        description += text + "\n";
    return description;
}

std::optional<bool> TouchDriver::isEnabled(std::string_view text) const
{
    auto texts = textsOnScreen();
    // Only the frontmost matching text is judged.
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
        if (it->text != text)
            continue;
        // The nearest Control at or above the text's view decides, and that control must have both
        // its enabled flag and user interaction on.
        for (auto view = it->view; view; view = view->superview()) {
            if (auto control = std::dynamic_pointer_cast<Control>(view))
                return control->isEnabled() && control->isUserInteractionEnabled();
        }
        // With no control above it, a label's own flag decides, and any other text view counts as
        // enabled.
        if (auto label = std::dynamic_pointer_cast<Label>(it->view))
            return label->isEnabled();
        return true;
    }
    return std::nullopt;
}

std::vector<std::string> TouchDriver::misplacedControls() const
{
    std::vector<std::string> problems;
    auto root = window();
    if (!root || root->isHidden())
        return problems;
    root->layoutTree();
    std::vector<std::pair<std::shared_ptr<Control>, Rect>> controls;
    gatherControls(root, std::nullopt, controls);
    Rect const windowArea = root->bounds();
    // With the status bar hidden its bottom is 0, so no control can lie under it.
    double const statusBarBottom = root->isStatusBarHidden() ? 0 : root->statusBar()->frame().maxY();
    for (auto const& [control, shown] : controls) {
        std::string why;
        // Half a point of slack on every edge lets rounding in the conversions pass.
        if (shown.x() < windowArea.x() - 0.5 || shown.y() < windowArea.y() - 0.5 || shown.maxX() > windowArea.maxX() + 0.5
            || shown.maxY() > windowArea.maxY() + 0.5) {
            why = "runs off the window";
        } else if (shown.y() < statusBarBottom - 0.5) {
            why = "lies under the status bar";
        } else {
            // A finger a point inside each corner, and in the middle, must
            // land on the control (or on what it holds), not on a view over
            // it.
            double const inset = std::min({ 1.0, shown.width() / 2, shown.height() / 2 });
            // The inset is capped at half the size so the spots stay inside a thin control: one
            // 0.8 points tall gets an inset of 0.4, and all its spots share one y.
            Point const spots[] { { shown.x() + inset, shown.y() + inset }, { shown.maxX() - inset, shown.y() + inset },
                { shown.x() + inset, shown.maxY() - inset }, { shown.maxX() - inset, shown.maxY() - inset }, { shown.midX(), shown.midY() } };
            // A control wholly under another view (a sheet over the screen)
            // is out of sight, not out of reach.
            bool seen = false;
            for (auto const& spot : spots) {
                auto hit = root->hitTest(root->convertPointFrom(spot, nullptr));
                // The spot counts as reached when the hit is inside the control (its label, say)
                // or is a view that holds the control.
                if (!hit || isWithin(hit, control.get()) || isWithin(control, hit.get())) {
                    seen = true;
                } else if (why.empty()) {
                    Rect const over = hit->convertRect(hit->bounds(), nullptr);
                    char place[160];
                    std::snprintf(place, sizeof place, "(%g, %g) lies under a view at (%g, %g, %g x %g)", spot.x, spot.y, over.x(), over.y(), over.width(), over.height());
                    why = place;
                }
            }
            // A control that no spot reaches is wholly covered and goes unreported, so only partly
            // covered controls are listed.
            if (!seen)
                why.clear();
        }
        if (!why.empty())
            problems.push_back(describeControl(*control, shown) + ": " + why);
    }
    return problems;
}

std::shared_ptr<View> TouchDriver::viewWithTag(int tag) const
{
    auto root = window();
    return root ? root->viewWithTag(tag) : nullptr;
}

std::vector<std::shared_ptr<View>> TouchDriver::viewsWithText(std::string_view text) const
{
    std::vector<std::shared_ptr<View>> views;
    for (auto const& shown : textsOnScreen()) {
        if (shown.text == text)
            views.push_back(shown.view);
    }
    return views;
}

std::vector<std::shared_ptr<AlertView>> TouchDriver::alerts()
{
    return AlertView::visibleAlerts();
}

std::vector<std::shared_ptr<ActionSheet>> TouchDriver::sheets()
{
    return ActionSheet::visibleSheets();
}

bool TouchDriver::pressAlertButton(std::string_view title)
{
    // Panels are searched from the end of the open list. The first one that has the title is
    // pressed, and its result is returned even when pressing fails. The run loop runs once
    // afterwards, so the button's effects land before returning.
    auto panels = ButtonPanel::openPanels();
    for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
        if ((*it)->indexOfButton(title) != ButtonPanel::kNoButton) {
            bool pressed = (*it)->pressButtonWithTitle(title);
            RunLoop::main().runPending();
            return pressed;
        }
    }
    return false;
}

std::vector<std::shared_ptr<ViewController>> TouchDriver::presentedChain() const
{
    auto root = window();
    return root ? root->presentedChain() : std::vector<std::shared_ptr<ViewController>> {};
}

std::shared_ptr<ViewController> TouchDriver::visibleViewController() const
{
    auto chain = presentedChain();
    if (chain.empty())
        return nullptr;
    auto controller = chain.back();
    // Each pass descends one level, through a tab controller's selection or a navigation
    // controller's top. Nestings such as tabs holding navigation stacks therefore reach their
    // innermost screen. The loop stops at a controller that is neither kind or has no child to
    // show.
    while (true) {
        if (auto tabs = std::dynamic_pointer_cast<TabBarController>(controller); tabs && tabs->selectedViewController()) {
            controller = tabs->selectedViewController();
            continue;
        }
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(controller); navigation && navigation->topViewController()) {
            controller = navigation->topViewController();
            continue;
        }
        return controller;
    }
}

std::shared_ptr<TabBarController> TouchDriver::tabBarController() const
{
    auto chain = presentedChain();
    // Presented screens are searched newest first, descending only through navigation tops, and
    // the first tab controller found is returned.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (auto controller = *it; controller;) {
            if (auto tabs = std::dynamic_pointer_cast<TabBarController>(controller))
                return tabs;
            auto navigation = std::dynamic_pointer_cast<NavigationController>(controller);
            controller = navigation ? navigation->topViewController() : nullptr;
        }
    }
    return nullptr;
}

std::optional<std::size_t> TouchDriver::selectedTab() const
{
    auto tabs = tabBarController();
    // Without a tab controller there is no selected tab.
    if (!tabs)
        return std::nullopt;
    return tabs->selectedIndex();
}

std::shared_ptr<NavigationController> TouchDriver::navigationController() const
{
    auto root = window();
    return root ? root->frontNavigationController() : nullptr;
}

std::vector<std::string> TouchDriver::navigationStack() const
{
    std::vector<std::string> titles;
    // The list is empty when the window has no front navigation controller.
    if (auto navigation = navigationController()) {
        for (auto const& controller : navigation->viewControllers())
            titles.push_back(controller->title());
    }
    return titles;
}

bool TouchDriver::screenNeedsDrawing() const
{
    auto root = window();
    // With no window there is nothing to draw.
    return root && root->needsDrawing();
}

}
