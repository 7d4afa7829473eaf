/*
 * Draws the wheel as twelve spokes whose opacity fades behind a leading spoke picked from the main
 * run loop's clock. It keeps hidden in step with animating and hidesWhenStopped. g_turns is one
 * switch shared by every indicator, and setTurns registers a reset that puts it back to true.
 */
#include "ActivityIndicatorView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedResets.h"
#include "platform/graphics/Painter.h"

#include <cmath>
#include <numbers>

namespace platform {

namespace {

bool g_turns = true;

}

void ActivityIndicatorView::setTurns(bool turns)
{
    g_turns = turns;
    registerReset(ResetStage::State, "ActivityIndicatorView turns", [] { g_turns = true; });
}

bool ActivityIndicatorView::turns()
{
    return g_turns;
}

ActivityIndicatorView::ActivityIndicatorView(Style style)
    : m_style(style)
{
    double side = style == Style::WhiteLarge ? 37 : 20;
    setFrame({ 0, 0, side, side });
    setOpaque(false);
    setUserInteractionEnabled(false);
    // Starts hidden because it starts stopped and hidesWhenStopped defaults to true.
    setHidden(true);
}

void ActivityIndicatorView::setStyle(Style style)
{
    m_style = style;
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    // While animating, the wheel stays shown; the new setting takes effect at the next
    // stopAnimating.
    if (!m_animating)
        setHidden(hides);
}

void ActivityIndicatorView::startAnimating()
{
    m_animating = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating()
{
    m_animating = false;
    if (m_hidesWhenStopped)
        setHidden(true);
}

void ActivityIndicatorView::draw(Painter& painter, Rect const& rect)
{
    Color colour = m_style == Style::Gray ? Color::gray() : Color::whiteColor();
    constexpr int spokes = 12;
    double radius = std::min(rect.width(), rect.height()) / 2;
    Point centre { rect.midX(), rect.midY() };
    // At now() = 2.25 s, int(27) % 12 = 3, so spoke 3 is brightest, and the lead moves one spoke
    // every twelfth of a second. When stopped or not turning, spoke 0 leads.
    int lead = m_animating && g_turns ? int(RunLoop::main().now() * spokes) % spokes : 0;
    for (int i = 0; i < spokes; ++i) {
        double angle = 2 * std::numbers::pi * i / spokes;
        Path spoke;
        spoke.moveTo({ centre.x + std::cos(angle) * radius * 0.45, centre.y + std::sin(angle) * radius * 0.45 });
        spoke.lineTo({ centre.x + std::cos(angle) * radius * 0.95, centre.y + std::sin(angle) * radius * 0.95 });
        // The leading spoke has fade 0 and full opacity; the one just before it has fade 11/12,
        // giving opacity 1 − 0.8 × 11/12 ≈ 0.27.
        double fade = double((i - lead + spokes) % spokes) / spokes;
        painter.stroke(spoke, colour.withAlpha(1 - 0.8 * fade), radius * 0.18);
    }
}

}
