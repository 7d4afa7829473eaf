/*
 * Keeps a layer's model geometry and opacity, reports each change to ScreenUpdates, and lays
 * running animations over the model values to give what is presented. The position, bounds and
 * opacity setters go through willChange, which stores the presented value before the change so
 * that a later basic animation without a start value begins there. addAnimation puts each
 * animation into m_running with its start time on the main run loop and, when its end is finite, a
 * timer that reaches finish through a weak link. Removal and finish both end in tellStopped, which
 * tells the delegate and then onStop.
 */
#include "Layer.h"

#include "Animator.h"
#include "BasicAnimation.h"
#include "ScreenUpdates.h"

#include <algorithm>
#include <cmath>

namespace platform {

Layer::~Layer()
{
    // Cancels every end timer this layer still holds on the main run loop.
    for (auto const& running : m_running)
        RunLoop::main().cancel(running.timer);
}

Rect Layer::frameOf(Point position, Rect const& bounds) const
{
    // Only the bounds' size counts, not their origin: position (100, 50), anchor (0.5, 0.5) and
    // bounds 40 by 20 give the frame (80, 40, 40, 20).
    return { position.x - m_anchorPoint.x * bounds.width(), position.y - m_anchorPoint.y * bounds.height(), bounds.width(),
        bounds.height() };
}

void Layer::willChange(std::string_view property)
{
    // The presented value is stored, not the model value, so an animation cut short mid-way leaves
    // its on-screen value as the start of the next one.
    AnimatedValue shown = presentedValue(property);
    m_previous.insert_or_assign(std::string(property), shown);
    ScreenUpdates::layerChanging(*this);
    // While Animator is recording, it gets the same pre-change value under the property's name.
    if (Animator::isRecording())
        Animator::record(*this, property, shown);
}

void Layer::setHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    // Reported both before and after the flag changes; the animatable setters report the before
    // through willChange.
    ScreenUpdates::layerChanging(*this);
    m_hidden = hidden;
    ScreenUpdates::layerChanging(*this);
}

void Layer::setCornerRadius(double radius)
{
    if (radius == m_cornerRadius)
        return;
    ScreenUpdates::layerChanging(*this);
    m_cornerRadius = radius;
    ScreenUpdates::layerChanging(*this);
}

void Layer::setPosition(Point position)
{
    if (position == m_position)
        return;
    // Must come before the assignment, because the presented value it reads starts from the model
    // value.
    willChange("position");
    m_position = position;
    ScreenUpdates::layerChanging(*this);
}

void Layer::setBounds(Rect const& bounds)
{
    if (bounds == m_bounds)
        return;
    willChange("bounds");
    m_bounds = bounds;
    ScreenUpdates::layerChanging(*this);
}

void Layer::setOpacity(double opacity)
{
    // Clamped before the comparison, so setting 1.5 on a layer already at 1 changes nothing and
    // reports nothing.
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == m_opacity)
        return;
    willChange("opacity");
    m_opacity = opacity;
    ScreenUpdates::layerChanging(*this);
}

void Layer::setFrame(Rect const& frame)
{
    setBounds({ m_bounds.origin, frame.size });
    // Frame (10, 20, 100, 40) with anchor (0.5, 0.5) gives position (60, 40).
    setPosition({ frame.x() + m_anchorPoint.x * frame.width(), frame.y() + m_anchorPoint.y * frame.height() });
}

AnimatedValue Layer::modelValue(std::string_view property) const
{
    if (property == "position")
        return m_position;
    if (property == "bounds")
        return m_bounds;
    // Any name other than "position" or "bounds" answers the opacity.
    return m_opacity;
}

AnimatedValue Layer::presentedValue(std::string_view property) const
{
    AnimatedValue value = modelValue(property);
    // Asked for every view of every frame: the clock only when something
    // moves.
    if (m_running.empty())
        return value;
    double now = RunLoop::main().now();
    // Animations apply in the order they were added, each on top of the value left by the ones
    // before it. Elapsed time counts from a start that includes beginTime, so it is negative
    // before a delayed animation begins.
    for (auto const& running : m_running)
        running.animation->apply(property, now - running.start, value);
    return value;
}

Point Layer::presentedPosition() const
{
    return std::get<Point>(presentedValue("position"));
}

Rect Layer::presentedBounds() const
{
    return std::get<Rect>(presentedValue("bounds"));
}

double Layer::presentedOpacity() const
{
    // Clamped because the animated value is not bounded here.
    return std::clamp(std::get<double>(presentedValue("opacity")), 0.0, 1.0);
}

void Layer::addAnimation(std::shared_ptr<Animation> animation, std::string key)
{
    if (!animation)
        return;
    // Only a basic animation with no from gets one. It comes from the value stored by the last
    // willChange for the property named before the first dot of its key path.
    if (auto* basic = dynamic_cast<BasicAnimation*>(animation.get()); basic && !basic->from) {
        std::string const& path = basic->keyPath();
        std::string property = path.substr(0, path.find('.'));
        if (auto previous = m_previous.find(property); previous != m_previous.end()) {
            AnimatedValue whole = previous->second;
            // A stored Point (30, 70) gives from = 30 for "position.x" and 70 for any other
            // sub-path; a plain "position" takes the whole value.
            if (auto const* point = std::get_if<Point>(&whole); point && path != property)
                basic->from = path.ends_with(".x") ? point->x : point->y;
            else
                basic->from = whole;
        }
    }
    // Animations without a key pile up; a key holds one at a time.
    if (!key.empty())
        removeAnimation(key);

    auto& loop = RunLoop::main();
    Running running { std::move(key), animation, loop.now() + animation->beginTime, 0 };
    // Relative to now. With an infinite end, or a layer not owned by a shared_ptr, no timer is set
    // and the animation never finishes on its own. A negative end fires at once.
    double ends = animation->beginTime + animation->activeDuration();
    std::weak_ptr<Layer> self = weak_from_this();
    if (std::isfinite(ends) && !self.expired()) {
        running.timer = loop.after(std::max(ends, 0.0), self, [self, animation] {
            if (auto layer = self.lock())
                layer->finish(animation);
        });
    }
    m_running.push_back(std::move(running));
    ScreenUpdates::layerAnimationsChanged(*this);
}

bool Layer::isAnimating() const
{
    // Entries kept after their end (removedOnCompletion false) stay in m_running but do not count
    // here.
    return std::any_of(m_running.begin(), m_running.end(), [](Running const& running) { return !running.ended; });
}

std::shared_ptr<Animation> Layer::animationForKey(std::string_view key) const
{
    for (auto const& running : m_running) {
        // The first match wins; an empty key matches animations added without one.
        if (running.key == key)
            return running.animation;
    }
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const
{
    std::vector<std::string> keys;
    for (auto const& running : m_running)
        keys.push_back(running.key);
    return keys;
}

void Layer::removeAnimation(std::string_view key)
{
    auto found = std::find_if(m_running.begin(), m_running.end(), [&](Running const& running) { return running.key == key; });
    if (found == m_running.end())
        return;
    // Moved out before erasing, so its animation and timer remain usable below.
    Running removed = std::move(*found);
    m_running.erase(found);
    ScreenUpdates::layerAnimationsChanged(*this);
    bool timerPending = removed.timer && RunLoop::main().isScheduled(removed.timer);
    RunLoop::main().cancel(removed.timer);
    // An animation kept after its end was already reported finished.
    if (timerPending)
        tellStopped(removed.animation, false);
}

void Layer::removeAllAnimations()
{
    std::vector<Running> removed;
    // Swapped out first, so delegate or onStop code run by tellStopped sees an empty list rather
    // than the one being walked.
    removed.swap(m_running);
    if (!removed.empty())
        ScreenUpdates::layerAnimationsChanged(*this);
    for (auto const& running : removed) {
        bool timerPending = running.timer && RunLoop::main().isScheduled(running.timer);
        RunLoop::main().cancel(running.timer);
        if (timerPending)
            tellStopped(running.animation, false);
    }
}

void Layer::finish(std::shared_ptr<Animation> const& animation)
{
    // Matched by pointer; if the same object was added twice, the first entry is the one ended.
    auto found = std::find_if(m_running.begin(), m_running.end(), [&](Running const& running) { return running.animation == animation; });
    if (found == m_running.end())
        return;
    // The timer has fired, so a later removal sees no pending timer and reports no second stop.
    found->timer = 0;
    found->ended = true;
    // An entry that is kept still feeds presentedValue but no longer counts for isAnimating.
    if (animation->removedOnCompletion)
        m_running.erase(found);
    ScreenUpdates::layerAnimationsChanged(*this);
    tellStopped(animation, true);
}

void Layer::tellStopped(std::shared_ptr<Animation> const& animation, bool finished)
{
    // The delegate is held weakly and is told before onStop.
    if (auto delegate = animation->delegate.lock())
        delegate->animationDidStop(animation, finished);
    if (animation->onStop)
        animation->onStop(finished);
}

}
