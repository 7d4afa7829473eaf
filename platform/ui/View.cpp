/*
 * Implements a tree of views whose geometry lives in each view's layer: frame and bounds are read
 * from and written to the layer, and a change of size marks the view for layout. A view owns its
 * subviews through shared pointers in back-to-front order, while each child links back to its
 * parent weakly; adding, removing and reordering report to ScreenUpdates so the changed area can
 * be drawn again. Coordinates convert by walking up to the root with toSuperview and back down
 * with fromSuperview. Hit testing tries the frontmost subviews first, and touches a view does not
 * handle travel up the superview chain. Keyboard focus goes through the view's own window, or the
 * key window while it has none.
 */
#include "View.h"

#include "ScreenUpdates.h"
#include "Window.h"

#include "platform/graphics/Painter.h"

#include <algorithm>

namespace platform {

// Each view gets its own layer before ScreenUpdates hears of the view.
View::View()
    : m_layer(std::make_shared<Layer>())
{
    ScreenUpdates::viewMade(*this);
}

View::View(Rect const& frame)
    : View()
{
    // The delegated constructor runs first, so the layer exists and ScreenUpdates knows the view
    // before the frame is set.
    m_layer->setFrame(frame);
}

View::~View()
{
    ScreenUpdates::viewGone(*this);
    // Subviews still held elsewhere lose their link to this view, so superview() on them gives
    // null.
    for (auto const& child : m_subviews)
        child->m_superview.reset();
}

void View::setFrame(Rect const& frame)
{
    Size before = bounds().size;
    m_layer->setFrame(frame);
    // Only a change of size marks layout: a frame moved from (0,0) to (10,10) at 100x50 both times
    // leaves layout alone.
    if (!(before == frame.size))
        setNeedsLayout();
}

void View::setBounds(Rect const& bounds)
{
    Size before = this->bounds().size;
    m_layer->setBounds(bounds);
    if (!(before == bounds.size))
        setNeedsLayout();
}

void View::setBackgroundColor(Color const& color)
{
    m_backgroundColor = color;
    // A colour replaces any pattern; setting a pattern keeps the colour underneath it.
    m_backgroundPattern = nullptr;
    setNeedsDisplay();
}

void View::setBackgroundPattern(std::shared_ptr<Image> pattern)
{
    m_backgroundPattern = std::move(pattern);
    setNeedsDisplay();
}

void View::setContentMode(ContentMode mode)
{
    m_contentMode = mode;
    setNeedsDisplay();
}

std::size_t View::indexOf(View const& child) const
{
    for (std::size_t i = 0; i < m_subviews.size(); ++i) {
        if (m_subviews[i].get() == &child)
            return i;
    }
    // Not found answers size(), which callers read as "not a child" or as "append at the end".
    return m_subviews.size();
}

void View::detach(View const& child)
{
    auto index = indexOf(child);
    if (index < m_subviews.size())
        m_subviews.erase(m_subviews.begin() + std::ptrdiff_t(index));
}

void View::insertSubview(std::shared_ptr<View> view, std::size_t index)
{
    // Refuses null, the view itself and any ancestor of this view; adopting an ancestor would make
    // a cycle of owners.
    if (!view || view.get() == this || isDescendantOf(*view))
        return;
    auto old = view->superview();
    // A move within the same parent only detaches and reinserts, without the move hooks; the index
    // then counts positions after the removal.
    if (old.get() == this) {
        detach(*view);
    } else {
        view->willMoveToSuperview(this);
        if (old)
            old->detach(*view);
    }
    view->m_superview = weak_from_this();
    // Subviews this view built before it was owned get their link up now.
    view->adoptChildren();
    // An index past the end appends the view at the front.
    index = std::min(index, m_subviews.size());
    m_subviews.insert(m_subviews.begin() + std::ptrdiff_t(index), view);
    if (old.get() != this)
        view->didMoveToSuperview();
    ScreenUpdates::subtreeChanged(*view);
}

void View::addSubview(std::shared_ptr<View> view)
{
    insertSubview(std::move(view), m_subviews.size());
}

void View::insertSubviewBelow(std::shared_ptr<View> view, View const& sibling)
{
    auto index = indexOf(sibling);
    // A sibling that is not a child gives size(), so the view goes in frontmost.
    insertSubview(std::move(view), index);
}

void View::insertSubviewAbove(std::shared_ptr<View> view, View const& sibling)
{
    auto index = indexOf(sibling);
    // Above a found sibling is one place later; a missing sibling leaves size(), again frontmost.
    insertSubview(std::move(view), index < m_subviews.size() ? index + 1 : index);
}

void View::removeFromSuperview()
{
    auto parent = superview();
    if (!parent)
        return;
    // Keep ourselves alive through the hooks even when the parent held the
    // last reference.
    auto self = shared_from_this();
    // Text being edited off screen would keep the keyboard up for nothing.
    endEditing(true);
    // Reported while the view is still in its parent's tree, before the hooks run and the detach.
    ScreenUpdates::subtreeChanged(*this);
    willMoveToSuperview(nullptr);
    parent->detach(*this);
    // The link up is cleared only after the detach, so didMoveToSuperview sees no superview.
    m_superview.reset();
    didMoveToSuperview();
}

void View::bringSubviewToFront(View const& view)
{
    auto index = indexOf(view);
    // Covers a view already frontmost and one that is not a child: for a missing view index equals
    // size, so index + 1 is past the end.
    if (index + 1 >= m_subviews.size())
        return;
    auto child = m_subviews[index];
    m_subviews.erase(m_subviews.begin() + std::ptrdiff_t(index));
    m_subviews.push_back(std::move(child));
    ScreenUpdates::subtreeChanged(view);
}

void View::sendSubviewToBack(View const& view)
{
    auto index = indexOf(view);
    // Already at the back, or not a child: nothing moves.
    if (index == 0 || index >= m_subviews.size())
        return;
    auto child = m_subviews[index];
    m_subviews.erase(m_subviews.begin() + std::ptrdiff_t(index));
    m_subviews.insert(m_subviews.begin(), std::move(child));
    ScreenUpdates::subtreeChanged(view);
}

bool View::isDescendantOf(View const& view) const
{
    // Walks up without shared_from_this(), so that a view can build its
    // subviews in its constructor.
    if (this == &view)
        return true;
    // superview() only locks weak links, so the walk needs no shared pointer to this view.
    for (auto current = superview(); current; current = current->superview()) {
        if (current.get() == &view)
            return true;
    }
    return false;
}

std::shared_ptr<View> View::viewWithTag(int tag)
{
    if (m_tag == tag)
        return shared_from_this();
    for (auto const& child : m_subviews) {
        if (auto found = child->viewWithTag(tag))
            return found;
    }
    return nullptr;
}

std::shared_ptr<Window> View::window() const
{
    // Needs this view to be owned by a shared pointer; the root is the view with no superview, and
    // the answer is null when that root is not a Window.
    auto top = std::const_pointer_cast<View>(shared_from_this());
    while (auto parent = top->superview())
        top = parent;
    return std::dynamic_pointer_cast<Window>(top);
}

Point View::toSuperview(Point point) const
{
    Rect frame = this->frame();
    Rect bounds = this->bounds();
    // With frame origin (10,20) and bounds origin (0,5), the point (3,7) becomes (3-0+10, 7-5+20)
    // = (13,22).
    return { point.x - bounds.x() + frame.x(), point.y - bounds.y() + frame.y() };
}

Point View::fromSuperview(Point point) const
{
    Rect frame = this->frame();
    Rect bounds = this->bounds();
    return { point.x - frame.x() + bounds.x(), point.y - frame.y() + bounds.y() };
}

Point View::convertPoint(Point point, View const* to) const
{
    // Up to the top of our tree, then down into `to`.
    for (auto current = shared_from_this(); current; current = current->superview()) {
        // `to` met on the way up: the point is already in its coordinates.
        if (current.get() == to)
            return point;
        // The root is not converted: its bounds are the coordinates used for a null target.
        if (!current->superview())
            break;
        point = current->toSuperview(point);
    }
    // `to` is not an ancestor: the point, now in root coordinates, is converted down into it.
    return to ? to->convertPointFrom(point, nullptr) : point;
}

Point View::convertPointFrom(Point point, View const* from) const
{
    if (from)
        point = from->convertPoint(point, nullptr);
    std::vector<View const*> chain;
    // Collects every view from this one up to, but not including, the root; the reverse walk then
    // applies the root-side transforms first.
    for (auto current = shared_from_this(); current && current->superview(); current = current->superview())
        chain.push_back(current.get());
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        point = (*it)->fromSuperview(point);
    return point;
}

Rect View::convertRect(Rect const& rect, View const* to) const
{
    Point origin = convertPoint(rect.origin, to);
    // Only the origin converts; conversions here only translate, so the size stands.
    return { origin, rect.size };
}

bool View::pointInside(Point point) const
{
    return bounds().contains(point);
}

std::shared_ptr<View> View::hitTest(Point point)
{
    // An alpha below 0.01 counts as invisible for touches.
    if (isHidden() || !m_userInteractionEnabled || (alpha() < 0.01 && !m_takesTouchesWhenFaded) || !pointInside(point))
        return nullptr;
    // The last subview is drawn on top, so walking in reverse tries the topmost child first.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        auto child = *it;
        if (auto hit = child->hitTest(child->fromSuperview(point)))
            return hit;
    }
    return shared_from_this();
}

void View::adoptChildren()
{
    // Subviews added in a constructor could not link back to a view that no
    // shared pointer owned yet; they are linked once it is owned.
    auto self = weak_from_this();
    // An expired weak self means no shared pointer owns this view yet (still in its constructor):
    // there is nothing to link to.
    if (self.expired())
        return;
    for (auto const& child : m_subviews) {
        // Children already linked keep their parent, and the recursion stops at them.
        if (child->m_superview.expired()) {
            child->m_superview = self;
            child->adoptChildren();
        }
    }
}

void View::setNeedsLayout()
{
    m_needsLayout = true;
    // Laid out again, the view's subviews move within it (each move noted
    // as it is made) and it may draw differently.
    ScreenUpdates::subtreeChanged(*this);
}

void View::setNeedsDisplay()
{
    m_needsDisplay = true;
    ScreenUpdates::viewChanged(*this);
}

void View::layoutIfNeeded()
{
    // Links subviews made before ownership before layoutSubviews works with them.
    adoptChildren();
    if (!m_needsLayout)
        return;
    m_needsLayout = false;
    layoutSubviews();
}

Size View::sizeThatFits(Size) const
{
    return bounds().size;
}

void View::sizeToFit()
{
    // Keeps the origin and takes the size sizeThatFits gives for the current size.
    Size size = sizeThatFits(bounds().size);
    Rect frame = this->frame();
    setFrame({ frame.origin, size });
}

void View::draw(Painter&, Rect const&)
{
}

void View::touchesBegan(Touch const& touch)
{
    // Unhandled touches pass to the superview until some view overrides the handler.
    if (auto parent = superview())
        parent->touchesBegan(touch);
}

void View::touchesMoved(Touch const& touch)
{
    if (auto parent = superview())
        parent->touchesMoved(touch);
}

void View::touchesEnded(Touch const& touch)
{
    if (auto parent = superview())
        parent->touchesEnded(touch);
}

void View::touchesCancelled(Touch const& touch)
{
    if (auto parent = superview())
        parent->touchesCancelled(touch);
}

std::shared_ptr<Window> View::focusWindow() const
{
    if (auto own = window())
        return own;
    return Window::keyWindow();
}

bool View::becomeFirstResponder()
{
    if (!canBecomeFirstResponder())
        return false;
    auto focus = focusWindow();
    // The window decides; with no window at all the answer is false.
    return focus && focus->makeFirstResponder(shared_from_this());
}

bool View::resignFirstResponder()
{
    // A view that does not hold focus has nothing to give up, which counts as success.
    if (!isFirstResponder())
        return true;
    focusWindow()->releaseFirstResponder(*this);
    return true;
}

bool View::isFirstResponder() const
{
    auto focus = focusWindow();
    return focus && focus->firstResponder().get() == this;
}

bool View::endEditing(bool force)
{
    auto focus = focusWindow();
    auto responder = focus ? focus->firstResponder() : nullptr;
    // Nothing to end when no view holds focus or it lies outside this subtree.
    if (!responder || !responder->isDescendantOf(*this))
        return true;
    bool const resigned = responder->resignFirstResponder();
    // Without force a refusal is answered as is; with force the window drops the responder anyway.
    if (resigned || !force)
        return resigned;
    focus->releaseFirstResponder(*responder);
    return true;
}

}
