/*
 * A hidden, non-opaque overlay that lays out its spinner and label in a 130-point box centred in
 * its bounds. draw paints the optional dimming, then the box, and in Determinate mode a ring with
 * a wedge for m_progress. show and hide set m_showing at once and fade alpha over kFadeDuration.
 * m_showing lets a late hide completion see that show was called again.
 */
#include "ProgressOverlay.h"

#include "Animator.h"

#include "platform/graphics/Painter.h"

#include <algorithm>
#include <numbers>

namespace platform {

ProgressOverlay::ProgressOverlay(Rect const& frame)
    : View(frame)
    , m_label(std::make_shared<Label>())
    , m_spinner(std::make_shared<ActivityIndicatorView>(ActivityIndicatorView::Style::WhiteLarge))
{
    setOpaque(false);
    setBackgroundColor(Color::clear());
    setHidden(true);
    m_label->setFont(Font::boldSystem(16));
    m_label->setTextColor(Color::whiteColor());
    m_label->setBackgroundColor(Color::clear());
    m_label->setTextAlignment(TextAlignment::Center);
    addSubview(m_spinner);
    addSubview(m_label);
}

void ProgressOverlay::setLabelText(std::string text)
{
    m_label->setText(std::move(text));
    setNeedsLayout();
}

void ProgressOverlay::setMode(Mode mode)
{
    m_mode = mode;
    setNeedsLayout();
    setNeedsDisplay();
}

void ProgressOverlay::setProgress(double progress)
{
    // Out-of-range values are clamped: 1.3 draws a full wedge, and -0.2 draws only the ring.
    m_progress = std::clamp(progress, 0.0, 1.0);
    setNeedsDisplay();
}

void ProgressOverlay::setDimsBackground(bool dims)
{
    m_dimsBackground = dims;
    setNeedsDisplay();
}

void ProgressOverlay::show(bool animated)
{
    m_showing = true;
    // Raised above its siblings, so the overlay covers them.
    if (auto parent = superview())
        parent->bringSubviewToFront(*this);
    // Running fades are removed first, so a hide's fade-out does not compete with this one. If
    // that hide's completion still runs, it finds m_showing set and leaves the view shown.
    layer().removeAllAnimations();
    setHidden(false);
    // The spinner is started only here and only in Indeterminate mode; setMode alone neither
    // starts nor stops it.
    if (m_mode == Mode::Indeterminate)
        m_spinner->startAnimating();
    if (!animated) {
        setAlpha(1);
        return;
    }
    setAlpha(0);
    Animator::animate(kFadeDuration, [this] { setAlpha(1); });
}

void ProgressOverlay::hide(bool animated)
{
    m_showing = false;
    // Without animation the overlay hides at once and alpha is put back to 1, so a later
    // unanimated show starts fully visible.
    if (!animated) {
        layer().removeAllAnimations();
        m_spinner->stopAnimating();
        setHidden(true);
        setAlpha(1);
        return;
    }
    // The completion holds only a weak reference, so an overlay freed during the fade is not
    // touched.
    std::weak_ptr<View> weakSelf = weak_from_this();
    Animator::animate(
        kFadeDuration, [this] { setAlpha(0); }, [weakSelf](bool) {
        auto self = std::static_pointer_cast<ProgressOverlay>(weakSelf.lock());
        // A show during the fade sets m_showing, and the overlay is then left visible.
        if (!self || self->m_showing)
            return;
        self->m_spinner->stopAnimating();
        self->setHidden(true);
        self->setAlpha(1); });
}

Rect ProgressOverlay::boxFrame() const
{
    double side = 130;
    Rect area = bounds();
    // With bounds of 320×480, the box sits at (95, 175), 130 points square.
    return { area.midX() - side / 2, area.midY() - side / 2, side, side };
}

void ProgressOverlay::layoutSubviews()
{
    Rect box = boxFrame();
    // The spinner centre, 50 points below the box top, matches the ring centre in draw.
    m_spinner->setCenter({ box.midX(), box.y() + 50 });
    m_spinner->setHidden(m_mode != Mode::Indeterminate);
    m_label->setFrame({ box.x() + 6, box.y() + 86, box.width() - 12, 24 });
}

void ProgressOverlay::draw(Painter& painter, Rect const& rect)
{
    if (m_dimsBackground)
        painter.fill(rect, Color::black().withAlpha(0.5));
    Rect box = boxFrame();
    painter.fill(Path::roundedRect(box, 10), Color::black().withAlpha(0.8));
    // Indeterminate mode stops after the box; there the spinner subview shows the activity.
    if (m_mode != Mode::Determinate)
        return;
    Point centre { box.midX(), box.y() + 50 };
    double radius = 18;
    Path ring;
    ring.moveTo({ centre.x + radius, centre.y });
    ring.arc(centre, radius, 0, 2 * std::numbers::pi);
    painter.stroke(ring, Color::whiteColor(), 2);
    if (m_progress <= 0)
        return;
    // The wedge starts at the top (angle -π/2) and sweeps 2π·progress, so 0.25 fills a quarter.
    // Its radius is 3 less than the ring's, which leaves a gap.
    double start = -std::numbers::pi / 2;
    Path wedge;
    wedge.moveTo(centre);
    wedge.arc(centre, radius - 3, start, start + 2 * std::numbers::pi * m_progress);
    wedge.close();
    painter.fill(wedge, Color::whiteColor());
}

}
