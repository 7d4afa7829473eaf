#pragma once

#include "Layer.h"
#include "Touch.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/ContentMode.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <memory>
#include <utility>
#include <vector>

namespace platform {

class Painter;
class Window;

// A rectangle on screen that draws itself and holds subviews in back-to-front
// order. A view owns its subviews; the link up to its superview is weak.
// Always made with std::make_shared.
class View : public std::enable_shared_from_this<View> {
public:
    View();
    explicit View(Rect const& frame);
    virtual ~View();
    View(View const&) = delete;
    View& operator=(View const&) = delete;

    Layer& layer() const { return *m_layer; }

    Rect frame() const { return m_layer->frame(); }
    virtual void setFrame(Rect const& frame);
    Rect bounds() const { return m_layer->bounds(); }
    void setBounds(Rect const& bounds);
    Point center() const { return m_layer->position(); }
    void setCenter(Point center) { m_layer->setPosition(center); }
    // What is on screen now, animations applied.
    Rect presentedFrame() const { return m_layer->presentedFrame(); }
    double presentedAlpha() const { return m_layer->presentedOpacity(); }

    double alpha() const { return m_layer->opacity(); }
    void setAlpha(double alpha) { m_layer->setOpacity(alpha); }
    bool isHidden() const { return m_layer->isHidden(); }
    void setHidden(bool hidden) { m_layer->setHidden(hidden); }
    double cornerRadius() const { return m_layer->cornerRadius(); }
    void setCornerRadius(double radius) { m_layer->setCornerRadius(radius); }

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    Color backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(Color const& color);
    // A picture repeated over the view in place of a colour.
    std::shared_ptr<Image> const& backgroundPattern() const { return m_backgroundPattern; }
    void setBackgroundPattern(std::shared_ptr<Image> pattern);
    bool clipsToBounds() const { return m_clipsToBounds; }
    void setClipsToBounds(bool clips) { m_clipsToBounds = clips; }
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque) { m_opaque = opaque; }
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
    // A view all but transparent is no target for a touch, unless it keeps
    // taking touches however faded it is (a button that blinks).
    bool takesTouchesWhenFaded() const { return m_takesTouchesWhenFaded; }
    void setTakesTouchesWhenFaded(bool takes) { m_takesTouchesWhenFaded = takes; }

    std::shared_ptr<View> superview() const { return m_superview.lock(); }
    std::vector<std::shared_ptr<View>> const& subviews() const { return m_subviews; }
    void addSubview(std::shared_ptr<View> view);
    void insertSubview(std::shared_ptr<View> view, std::size_t index);
    void insertSubviewBelow(std::shared_ptr<View> view, View const& sibling);
    void insertSubviewAbove(std::shared_ptr<View> view, View const& sibling);
    void removeFromSuperview();
    void bringSubviewToFront(View const& view);
    void sendSubviewToBack(View const& view);
    bool isDescendantOf(View const& view) const;
    // This view or the first descendant (depth first) with the tag.
    std::shared_ptr<View> viewWithTag(int tag);
    // The window this view is in, if any.
    std::shared_ptr<Window> window() const;

    // Points and rectangles between this view's bounds and another view's
    // (or the window's, for null).
    Point convertPoint(Point point, View const* to) const;
    Point convertPointFrom(Point point, View const* from) const;
    Rect convertRect(Rect const& rect, View const* to) const;

    // The deepest visible, interactive view under `point` (in this view's
    // coordinates), or null.
    virtual std::shared_ptr<View> hitTest(Point point);
    virtual bool pointInside(Point point) const;

    void setNeedsLayout();
    bool needsLayout() const { return m_needsLayout; }
    void layoutIfNeeded();
    virtual void setNeedsDisplay();
    bool needsDisplay() const { return m_needsDisplay; }
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();

    // Drawing: the background is drawn for the view; draw() adds its own
    // content, in bounds coordinates.
    virtual void draw(Painter& painter, Rect const& rect);
    void didDraw() { m_needsDisplay = false; }

    // Touches: the location in a touch is in window coordinates.
    virtual void touchesBegan(Touch const& touch);
    virtual void touchesMoved(Touch const& touch);
    virtual void touchesEnded(Touch const& touch);
    virtual void touchesCancelled(Touch const& touch);
    // The mouse wheel over a view that turns with it itself, rather than
    // through a scroll view around it: `distance` points as the window
    // takes them (positive pulls the content down). Answers whether the
    // view took the turn.
    virtual bool wheelTurned(double /*distance*/) { return false; }
    // A view that, while it shows, keeps every touch from what lies below
    // it (a progress overlay over a form being sent): the desktop's keys
    // do nothing a finger could not do meanwhile.
    virtual bool blocksTouches() const { return false; }
    Point locationOf(Touch const& touch) const { return convertPointFrom(touch.location, nullptr); }

    // Text input: the one view of a window that takes the keyboard's keys;
    // the window keeps it. The keyboard shows while a view holds it.
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // Asks the first responder at or below this view to let go; with
    // `force`, it goes even when it refuses.
    bool endEditing(bool force = false);

    // Subclasses place their subviews here; called before drawing when the
    // size changed or setNeedsLayout() was called.
    virtual void layoutSubviews() { }

protected:
    virtual void willMoveToSuperview(View* /*newSuperview*/) { }
    // Sets what the view draws from, and draws it again only when that
    // changed: a button sets its title's text and colours each time it
    // draws, which would otherwise mark the title changed every frame.
    template <typename Field, typename Value>
    void setDrawn(Field& field, Value&& value)
    {
        if (field == value)
            return;
        field = std::forward<Value>(value);
        setNeedsDisplay();
    }
    virtual void didMoveToSuperview() { }

private:
    // The window whose focus this view takes part in: its own, or, while it
    // is in none yet (a field focused as its screen loads), the key window
    // it is about to join.
    std::shared_ptr<Window> focusWindow() const;
    void detach(View const& child);
    void adoptChildren();
    std::size_t indexOf(View const& child) const;
    // The transform from this view's bounds to its superview's bounds.
    Point toSuperview(Point point) const;
    Point fromSuperview(Point point) const;

    std::shared_ptr<Layer> m_layer;
    std::weak_ptr<View> m_superview;
    std::vector<std::shared_ptr<View>> m_subviews;
    int m_tag { 0 };
    Color m_backgroundColor;
    std::shared_ptr<Image> m_backgroundPattern;
    bool m_clipsToBounds { false };
    ContentMode m_contentMode { ContentMode::ScaleToFill };
    bool m_opaque { true };
    bool m_userInteractionEnabled { true };
    bool m_takesTouchesWhenFaded { false };
    bool m_needsLayout { true };
    bool m_needsDisplay { true };
};

}
