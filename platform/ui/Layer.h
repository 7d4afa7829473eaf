#pragma once

#include "Animation.h"

#include "platform/foundation/RunLoop.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The drawn side of a view: its geometry, opacity and the animations running
// on them. The model values are what the code set; the presented values are
// what is on screen now, animations applied, at the main run loop's time.
// Always made with std::make_shared (animations end through a weak link).
class Layer : public std::enable_shared_from_this<Layer> {
public:
    Layer() = default;
    ~Layer();
    Layer(Layer const&) = delete;
    Layer& operator=(Layer const&) = delete;

    // Where the anchor point sits in the superview's coordinates.
    Point position() const { return m_position; }
    void setPosition(Point position);
    Rect bounds() const { return m_bounds; }
    void setBounds(Rect const& bounds);
    // A fraction of the bounds' size; (0.5, 0.5) is the centre. Changing it
    // moves the frame, not the position.
    Point anchorPoint() const { return m_anchorPoint; }
    void setAnchorPoint(Point anchorPoint) { m_anchorPoint = anchorPoint; }
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);

    Rect frame() const { return frameOf(m_position, m_bounds); }
    void setFrame(Rect const& frame);

    Point presentedPosition() const;
    Rect presentedBounds() const;
    double presentedOpacity() const;
    Rect presentedFrame() const { return frameOf(presentedPosition(), presentedBounds()); }
    // "position", "bounds" or "opacity".
    AnimatedValue presentedValue(std::string_view property) const;
    AnimatedValue modelValue(std::string_view property) const;

    // Starts `animation` now under `key`, replacing (and stopping) one held
    // under the same key; animations added without a key never replace. A basic animation without `from` starts at the
    // value the property had before its last change.
    void addAnimation(std::shared_ptr<Animation> animation, std::string key);
    std::shared_ptr<Animation> animationForKey(std::string_view key) const;
    std::vector<std::string> animationKeys() const;
    void removeAnimation(std::string_view key);
    void removeAllAnimations();
    // Whether an animation is under way (one that ended and holds its last
    // value no longer moves anything).
    bool isAnimating() const;

private:
    struct Running {
        std::string key;
        std::shared_ptr<Animation> animation;
        double start { 0 };
        TimerHandle timer { 0 };
        bool ended { false };
    };

    Rect frameOf(Point position, Rect const& bounds) const;
    void willChange(std::string_view property);
    void finish(std::shared_ptr<Animation> const& animation);
    static void tellStopped(std::shared_ptr<Animation> const& animation, bool finished);

    Point m_position;
    Rect m_bounds;
    Point m_anchorPoint { 0.5, 0.5 };
    double m_opacity { 1 };
    bool m_hidden { false };
    double m_cornerRadius { 0 };

    std::vector<Running> m_running;
    std::map<std::string, AnimatedValue, std::less<>> m_previous;
};

}
