#include "ScrollView.h"

#include "platform/graphics/Painter.h"

#include <cmath>

namespace platform {

namespace {

constexpr double kFrameInterval = 1.0 / 60;
// Of the speed left after each millisecond of a fling.
constexpr double kDecelerationRate = 0.998;
constexpr double kStopSpeed = 15;
constexpr double kBounceBackDuration = 0.3;
constexpr double kScrollAnimationDuration = 0.3;
constexpr double kVelocityWindow = 0.1;

// How far past an edge the content shows for a pull of `pull` points, in a
// view `size` points long: half the pull at first, as a finger feels it,
// then less and less, never more than kMostStretch of the view, so that
// however far a finger or the wheel pulls, most of the list stays in sight.
double stretch(double pull, double size)
{
    double const most = std::max(1.0, size * ScrollView::kMostStretch);
    double const even = most / 2;
    double const half = pull / 2;
    if (half <= even)
        return half;
    return even + (most - even) * std::tanh((half - even) / (most - even));
}

// The pull that shows as `shown` points past an edge: where a drag that
// starts on stretched content takes it from.
double pullFor(double shown, double size)
{
    double const most = std::max(1.0, size * ScrollView::kMostStretch);
    double const even = most / 2;
    if (shown <= even)
        return shown * 2;
    double const part = std::min((shown - even) / (most - even), 0.999999);
    return (even + (most - even) * std::atanh(part)) * 2;
}

double rubberBand(double value, double low, double high, double size)
{
    if (value < low)
        return low - stretch(low - value, size);
    if (value > high)
        return high + stretch(value - high, size);
    return value;
}

// The offset a pull would have to reach to show `value`: its inverse.
double unstretched(double value, double low, double high, double size)
{
    if (value < low)
        return low - pullFor(low - value, size);
    if (value > high)
        return high + pullFor(value - high, size);
    return value;
}

}

ScrollView::ScrollView()
    : ScrollView(Rect {})
{
}

ScrollView::ScrollView(Rect const& frame)
    : View(frame)
{
    setClipsToBounds(true);
}

ScrollView::~ScrollView()
{
    if (m_timer)
        RunLoop::main().cancel(m_timer);
}

void ScrollView::setContentSize(Size size)
{
    m_contentSize = size;
    setNeedsDisplay();
}

void ScrollView::setContentInset(EdgeInsets const& insets)
{
    m_contentInset = insets;
    // As when the room made for the keyboard goes.
    comeBackInside();
}

void ScrollView::setFrame(Rect const& frame)
{
    Size const before = bounds().size;
    View::setFrame(frame);
    // Only a taller view of the same width: a new width measures the
    // content anew, and a shorter view allows every offset it had.
    if (frame.height() > before.height && std::abs(frame.width() - before.width) < 0.01 && measuredContent())
        comeBackInside();
}

void ScrollView::comeBackInside()
{
    if (m_dragging || m_decelerating)
        return;
    if (Point const inside = clampedOffset(contentOffset()); inside != contentOffset())
        setContentOffset(inside);
}

Point ScrollView::minimumOffset() const
{
    return { -m_contentInset.left, -m_contentInset.top };
}

Point ScrollView::maximumOffset() const
{
    Point low = minimumOffset();
    Size size = bounds().size;
    return { std::max(low.x, m_contentSize.width + m_contentInset.right - size.width),
        std::max(low.y, m_contentSize.height + m_contentInset.bottom - size.height) };
}

Point ScrollView::clampedOffset(Point offset) const
{
    Point low = minimumOffset();
    Point high = maximumOffset();
    return { std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y) };
}

bool ScrollView::canScrollHorizontally() const
{
    return m_contentSize.width + m_contentInset.left + m_contentInset.right > bounds().width();
}

bool ScrollView::canScrollVertically() const
{
    return m_alwaysBounceVertical || m_contentSize.height + m_contentInset.top + m_contentInset.bottom > bounds().height();
}

void ScrollView::moveOffset(Point offset)
{
    Rect current = bounds();
    if (current.origin == offset)
        return;
    setBounds({ offset, current.size });
    setNeedsDisplay();
    didScroll();
    if (auto delegate = m_delegate.lock())
        delegate->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point offset, bool animated)
{
    stopMotion();
    if (animated) {
        animateTo(offset, kScrollAnimationDuration, true);
        return;
    }
    moveOffset(offset);
}

void ScrollView::setZoomingView(std::shared_ptr<View> view)
{
    m_zoomingView = view;
    m_zoomScale = 1;
    m_unzoomedSize = view ? view->frame().size : Size {};
}

void ScrollView::zoomBy(double factor, Point location)
{
    auto view = m_zoomingView.lock();
    if (!view || !canZoom() || !(factor > 0) || m_dragging)
        return;
    double const scale = std::clamp(m_zoomScale * factor, m_minimumZoomScale, m_maximumZoomScale);
    if (scale == m_zoomScale)
        return;
    stopMotion();
    // The content point under `location` before and after: the offset
    // moves by the difference, so that it stays where it was.
    Point const under = convertPointFrom(location, nullptr);
    double const ratio = scale / m_zoomScale;
    m_zoomScale = scale;
    Size const zoomed { m_unzoomedSize.width * scale, m_unzoomedSize.height * scale };
    view->setFrame({ 0, 0, zoomed.width, zoomed.height });
    setContentSize(zoomed);
    Point const offset = contentOffset();
    moveOffset(clampedOffset({ offset.x + under.x * (ratio - 1), offset.y + under.y * (ratio - 1) }));
}

void ScrollView::scrollRectToVisible(Rect const& rect, bool animated)
{
    Rect visible = bounds();
    Point offset = visible.origin;
    if (rect.maxY() > visible.maxY())
        offset.y = rect.maxY() - visible.height();
    if (rect.minY() < offset.y)
        offset.y = rect.minY();
    if (rect.maxX() > visible.maxX())
        offset.x = rect.maxX() - visible.width();
    if (rect.minX() < offset.x)
        offset.x = rect.minX();
    setContentOffset(clampedOffset(offset), animated);
}

void ScrollView::flashScrollIndicators()
{
    constexpr double kFlashSeconds = 0.5;
    m_indicatorsUntil = RunLoop::main().now() + kFlashSeconds;
    setNeedsDisplay();
    RunLoop::main().after(kFlashSeconds, m_lifetime, [this] { redrawIfIndicatorShown(); });
}

void ScrollView::redrawIfIndicatorShown()
{
    if (m_indicatorDrawn)
        setNeedsDisplay();
}

bool ScrollView::wouldBeginDragging(Point start, Point now) const
{
    if (!m_scrollEnabled)
        return false;
    double dx = std::abs(now.x - start.x);
    double dy = std::abs(now.y - start.y);
    return (canScrollVertically() && dy >= kDragThreshold) || (canScrollHorizontally() && dx >= kDragThreshold);
}

void ScrollView::stopMotion()
{
    if (m_timer) {
        RunLoop::main().cancel(m_timer);
        m_timer = 0;
    }
    m_decelerating = false;
    redrawIfIndicatorShown();
}

void ScrollView::touchWentDown(Point)
{
    // A finger on moving content holds it where it is, whether the content
    // coasts after a fling or glides to a row it was sent to: a tap meant
    // for a field in the list then lands where it was aimed. Content on its
    // way back from past an edge goes on: held there, a tap would leave the
    // list away until something pulled it again.
    if (!m_timer || clampedOffset(contentOffset()) != contentOffset())
        return;
    bool const coasting = m_decelerating;
    stopMotion();
    if (auto delegate = m_delegate.lock()) {
        if (coasting)
            delegate->scrollViewDidEndDecelerating(*this);
        else
            delegate->scrollViewDidEndScrollingAnimation(*this);
    }
}

void ScrollView::beginDragging(Point location)
{
    stopMotion();
    m_dragging = true;
    m_dragAnchor = location;
    // Content that shows past an edge is taken from the pull that shows it
    // so, and does not jump under the finger.
    Point const low = minimumOffset();
    Point const high = maximumOffset();
    Point const offset = contentOffset();
    Size const size = bounds().size;
    m_offsetAtAnchor = m_bounces
        ? Point { unstretched(offset.x, low.x, high.x, size.width), unstretched(offset.y, low.y, high.y, size.height) }
        : offset;
    m_samples.clear();
    m_samples.push_back({ RunLoop::main().now(), location });
    if (auto delegate = m_delegate.lock())
        delegate->scrollViewWillBeginDragging(*this);
}

void ScrollView::dragTo(Point location)
{
    if (!m_dragging)
        return;
    double now = RunLoop::main().now();
    m_samples.push_back({ now, location });
    std::erase_if(m_samples, [now](Sample const& sample) { return sample.time < now - kVelocityWindow; });
    Point wanted = m_offsetAtAnchor;
    if (canScrollHorizontally())
        wanted.x += m_dragAnchor.x - location.x;
    if (canScrollVertically())
        wanted.y += m_dragAnchor.y - location.y;
    Point low = minimumOffset();
    Point high = maximumOffset();
    Size const size = bounds().size;
    Point offset = m_bounces ? Point { rubberBand(wanted.x, low.x, high.x, size.width), rubberBand(wanted.y, low.y, high.y, size.height) }
                             : clampedOffset(wanted);
    moveOffset(offset);
}

Point ScrollView::velocity() const
{
    if (m_samples.size() < 2)
        return {};
    auto const& first = m_samples.front();
    auto const& last = m_samples.back();
    double elapsed = last.time - first.time;
    if (elapsed <= 0)
        return {};
    // The content moves against the finger.
    return { canScrollHorizontally() ? (first.location.x - last.location.x) / elapsed : 0,
        canScrollVertically() ? (first.location.y - last.location.y) / elapsed : 0 };
}

void ScrollView::endDragging(Point location)
{
    if (!m_dragging)
        return;
    dragTo(location);
    m_dragging = false;
    Point speed = velocity();
    Point offset = contentOffset();
    Point resting = clampedOffset(offset);
    bool outside = !(resting == offset);
    bool fling = !outside && std::hypot(speed.x, speed.y) > kStopSpeed * 4;
    if (m_pagingEnabled && !outside) {
        Size page = bounds().size;
        if (page.width > 0 && canScrollHorizontally())
            resting.x = std::round(offset.x / page.width) * page.width;
        if (page.height > 0 && canScrollVertically() && !canScrollHorizontally())
            resting.y = std::round(offset.y / page.height) * page.height;
        resting = clampedOffset(resting);
        outside = !(resting == offset);
        fling = false;
    }
    bool willDecelerate = outside || fling;
    if (auto delegate = m_delegate.lock())
        delegate->scrollViewDidEndDragging(*this, willDecelerate);
    // The delegate may have widened the insets as the finger let go (a list
    // holding its refresh header open): the content comes to rest within
    // the new ones.
    if (outside && !m_pagingEnabled)
        resting = clampedOffset(contentOffset());
    if (outside) {
        m_decelerating = true;
        animateTo(resting, kBounceBackDuration, false);
    } else if (fling) {
        startDeceleration(speed);
    } else {
        redrawIfIndicatorShown();
    }
}

void ScrollView::startDeceleration(Point velocity)
{
    stopMotion();
    m_decelerating = true;
    m_velocity = velocity;
    m_lastStep = RunLoop::main().now();
    m_timer = RunLoop::main().every(kFrameInterval, m_lifetime, [this] { decelerationStep(); });
}

void ScrollView::decelerationStep()
{
    double now = RunLoop::main().now();
    double elapsed = now - m_lastStep;
    m_lastStep = now;
    Point offset = contentOffset();
    Point next { offset.x + m_velocity.x * elapsed, offset.y + m_velocity.y * elapsed };
    double keep = std::pow(kDecelerationRate, elapsed * 1000);
    m_velocity = { m_velocity.x * keep, m_velocity.y * keep };
    Point clamped = clampedOffset(next);
    bool hitEdge = !(clamped == next);
    moveOffset(clamped);
    if (!hitEdge && std::hypot(m_velocity.x, m_velocity.y) >= kStopSpeed)
        return;
    stopMotion();
    if (auto delegate = m_delegate.lock())
        delegate->scrollViewDidEndDecelerating(*this);
}

void ScrollView::animateTo(Point target, double duration, bool tellScrollingAnimation)
{
    if (m_timer)
        RunLoop::main().cancel(m_timer);
    Point from = contentOffset();
    double start = RunLoop::main().now();
    bool bouncing = m_decelerating;
    m_timer = RunLoop::main().every(kFrameInterval, m_lifetime, [this, from, target, start, duration, tellScrollingAnimation, bouncing] {
        double fraction = std::min(1.0, (RunLoop::main().now() - start) / duration);
        double eased = 1 - (1 - fraction) * (1 - fraction);
        moveOffset({ from.x + (target.x - from.x) * eased, from.y + (target.y - from.y) * eased });
        if (fraction < 1)
            return;
        stopMotion();
        auto delegate = m_delegate.lock();
        if (!delegate)
            return;
        if (tellScrollingAnimation)
            delegate->scrollViewDidEndScrollingAnimation(*this);
        else if (bouncing)
            delegate->scrollViewDidEndDecelerating(*this);
    });
}

void ScrollView::draw(Painter& painter, Rect const& rect)
{
    bool moving = m_dragging || m_decelerating || RunLoop::main().now() < m_indicatorsUntil;
    m_indicatorDrawn = false;
    if (!moving || !m_showsVerticalIndicator || m_contentSize.height <= rect.height())
        return;
    m_indicatorDrawn = true;
    Rect track = m_indicatorInsets.apply(rect);
    double share = track.height() / std::max(m_contentSize.height, 1.0);
    double length = std::max(20.0, track.height() * share);
    double travel = std::max(0.0, m_contentSize.height - rect.height());
    double fraction = travel > 0 ? std::clamp(rect.y() / travel, 0.0, 1.0) : 0;
    Rect knob { track.maxX() - 5, track.y() + (track.height() - length) * fraction, 3, length };
    painter.fill(Path::roundedRect(knob, 1.5), Color::black().withAlpha(0.45));
}

}
