/*
 * Runs the caret's blink. start() records the owning view and calls restart(), which shows the
 * bar, asks the owner to redraw and, while blinking is on, toggles it every kBlinkSeconds on the
 * main run loop. stop() cancels that timer.
 */
#include "Caret.h"

#include "View.h"

#include "platform/foundation/SharedResets.h"
#include "platform/graphics/Painter.h"

namespace platform {

namespace {

bool g_blinks = true;

}

Caret::~Caret()
{
    stop();
}

void Caret::setBlinks(bool blinks)
{
    g_blinks = blinks;
    // Each call also registers a reset, at the State stage, that turns blinking back on.
    registerReset(ResetStage::State, "Caret blinks", [] { g_blinks = true; });
}

bool Caret::blinks()
{
    return g_blinks;
}

void Caret::start(std::weak_ptr<View> owner)
{
    m_owner = std::move(owner);
    restart();
}

void Caret::stop()
{
    if (m_timer)
        RunLoop::main().cancel(m_timer);
    m_timer = 0;
    m_shown = false;
    m_owner.reset();
}

void Caret::restart()
{
    auto owner = m_owner.lock();
    if (!owner)
        return;
    if (m_timer)
        RunLoop::main().cancel(m_timer);
    m_timer = 0;
    m_shown = true;
    owner->setNeedsDisplay();
    if (g_blinks)
        m_timer = RunLoop::main().every(kBlinkSeconds, m_owner, [this] { toggle(); });
}

void Caret::toggle()
{
    m_shown = !m_shown;
    if (auto owner = m_owner.lock())
        owner->setNeedsDisplay();
}

void Caret::draw(Painter& painter, Point at, double height) const
{
    if (m_shown)
        painter.fill(Rect { at.x, at.y, kWidth, height }, color());
}

}
