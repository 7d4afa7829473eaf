#pragma once

#include "View.h"

#include "platform/foundation/Lifetime.h"
#include "platform/foundation/RunLoop.h"

#include <memory>
#include <vector>

namespace platform {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) { }
    virtual void scrollViewWillBeginDragging(ScrollView&) { }
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) { }
    virtual void scrollViewDidEndDecelerating(ScrollView&) { }
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) { }
};

// A view whose content is larger than itself and moves under a finger. The
// content offset is the bounds' origin. A drag past an edge moves half as far,
// then ever less, never past kMostStretch of the view, and springs back when
// let go; a fling keeps going and slows down on the main run loop's clock. The window decides when a finger drags the
// content rather than touching what lies in it.
class ScrollView : public View {
public:
    ScrollView();
    explicit ScrollView(Rect const& frame);
    ~ScrollView() override;

    Size contentSize() const { return m_contentSize; }
    void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset, bool animated = false);
    // Room around the content: a top inset of 60 lets the content rest 60
    // points below the top. An offset at rest that the new insets no
    // longer allow moves back inside them.
    EdgeInsets contentInset() const { return m_contentInset; }
    void setContentInset(EdgeInsets const& insets);
    // A view grown taller than its content's end allows (a keyboard or a
    // picker going) brings the content back to its end, as new insets do.
    void setFrame(Rect const& frame) override;
    EdgeInsets scrollIndicatorInsets() const { return m_indicatorInsets; }
    void setScrollIndicatorInsets(EdgeInsets const& insets) { m_indicatorInsets = insets; }
    bool showsVerticalScrollIndicator() const { return m_showsVerticalIndicator; }
    void setShowsVerticalScrollIndicator(bool shows) { m_showsVerticalIndicator = shows; }
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontalIndicator; }
    void setShowsHorizontalScrollIndicator(bool shows) { m_showsHorizontalIndicator = shows; }
    // Shows the indicators for a moment.
    void flashScrollIndicators();

    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    // Whether a touch on the content waits a moment (kContentTouchDelay) to
    // see if it becomes a drag before the content hears of it.
    bool delaysContentTouches() const { return m_delaysContentTouches; }
    void setDelaysContentTouches(bool delays) { m_delaysContentTouches = delays; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool bounces) { m_alwaysBounceVertical = bounces; }
    bool pagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool enabled) { m_pagingEnabled = enabled; }

    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<ScrollViewDelegate> delegate() const { return m_delegate.lock(); }

    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }
    // Moving with no finger on it: coasting after a fling, bouncing back,
    // or gliding to an offset it was sent to with an animation.
    bool isMovingByItself() const { return m_timer != 0; }
    // The smallest and largest offsets the content rests at.
    Point minimumOffset() const;
    Point maximumOffset() const;

    // Zooming: `view` (in the content, its frame at the origin) is shown at
    // `zoomScale()` times the size it has now, between the two bounds, and
    // the content is that large. Bounds of 1 and 1, the default, let
    // nothing zoom.
    void setZoomingView(std::shared_ptr<View> view);
    std::shared_ptr<View> zoomingView() const { return m_zoomingView.lock(); }
    double zoomScale() const { return m_zoomScale; }
    double minimumZoomScale() const { return m_minimumZoomScale; }
    double maximumZoomScale() const { return m_maximumZoomScale; }
    void setMinimumZoomScale(double scale) { m_minimumZoomScale = scale; }
    void setMaximumZoomScale(double scale) { m_maximumZoomScale = scale; }
    bool canZoom() const { return !m_zoomingView.expired() && m_maximumZoomScale > m_minimumZoomScale; }
    // Zooms by `factor` (within the bounds) around `location`, in window
    // coordinates: what lies under it stays under it, as far as the content
    // reaches. The mouse wheel and a pinch on a touchpad come here.
    void zoomBy(double factor, Point location);

    // Scrolls the least that brings `rect` (content coordinates) into view.
    void scrollRectToVisible(Rect const& rect, bool animated);

    // The finger, from the window's dispatch (window coordinates). A drag starts
    // once the finger moved kDragThreshold points along a direction the
    // content can move in.
    static constexpr double kDragThreshold = 10;
    // The most content shows past an edge, as a share of the view's length.
    static constexpr double kMostStretch = 0.4;
    static constexpr double kContentTouchDelay = 0.15;
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    bool wouldBeginDragging(Point start, Point now) const;
    // Whether a drag may take a touch that `view` in the content already
    // has; a scroll view that answers no leaves that touch to the view.
    virtual bool touchesShouldCancelInContentView(View& /*view*/) { return true; }
    void touchWentDown(Point location);
    void beginDragging(Point location);
    void dragTo(Point location);
    void endDragging(Point location);

    void draw(Painter& painter, Rect const& rect) override;

protected:
    // Subclasses lay out what came into view; called after every change of
    // the offset.
    virtual void didScroll() { }
    // Whether contentSize() is the content's measure now; a table that has
    // yet to lay out its rows answers no.
    virtual bool measuredContent() const { return true; }

private:
    void moveOffset(Point offset);
    void stopMotion();
    void startDeceleration(Point velocity);
    void decelerationStep();
    void animateTo(Point target, double duration, bool tellScrollingAnimation);
    Point clampedOffset(Point offset) const;
    // An offset at rest that the insets or the size no longer allow comes
    // back inside them; never under a finger or while the content glides.
    void comeBackInside();
    Point velocity() const;

    Size m_contentSize;
    EdgeInsets m_contentInset;
    EdgeInsets m_indicatorInsets;
    bool m_showsVerticalIndicator { true };
    bool m_showsHorizontalIndicator { true };
    bool m_scrollEnabled { true };
    bool m_delaysContentTouches { true };
    bool m_bounces { true };
    bool m_alwaysBounceVertical { false };
    bool m_pagingEnabled { false };
    std::weak_ptr<ScrollViewDelegate> m_delegate;
    std::weak_ptr<View> m_zoomingView;
    Size m_unzoomedSize;
    double m_zoomScale { 1 };
    double m_minimumZoomScale { 1 };
    double m_maximumZoomScale { 1 };

    bool m_dragging { false };
    bool m_decelerating { false };
    Point m_dragAnchor;
    Point m_offsetAtAnchor;
    struct Sample {
        double time;
        Point location;
    };
    std::vector<Sample> m_samples;
    Point m_velocity;
    double m_lastStep { 0 };
    TimerHandle m_timer { 0 };
    double m_indicatorsUntil { -1 };
    // Whether the last drawing showed the knob: once the content stops (or
    // a flash ends), its place must be drawn again without it.
    bool m_indicatorDrawn { false };
    void redrawIfIndicatorShown();
    LifetimeToken m_lifetime;
};

}
