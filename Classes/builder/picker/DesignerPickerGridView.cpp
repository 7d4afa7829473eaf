/*
 * A collection view that also detects a held finger. touchesBegan records where the finger came
 * down and starts a timer if the gestures object allows a long press there. Moving beyond the
 * allowance, lifting or cancelling stops the timer. When the timer fires, pressLasted asks again,
 * cancels the base's handling of the touch and reports the long press. From then on m_pressed
 * swallows the touch's moves and its ending. Any other ending reports gridWasTapped before the
 * base handles it.
 */
#include "DesignerPickerGridView.h"

#include <cmath>

using namespace platform;

void DesignerPickerGridView::touchesBegan(Touch const& touch)
{
    // Drops any timer left from an earlier touch, so it can't fire for this one.
    stopWaiting();
    m_pressed = false;
    m_pressStart = locationOf(touch);
    CollectionView::touchesBegan(touch);
    auto gestures = m_gestures.lock();
    // With no gestures object, or a refusal, the touch stays an ordinary one and no timer starts.
    if (!gestures || !gestures->longPressShouldReceiveTouch(m_pressStart))
        return;
    // The timer holds the grid weakly. shared_from_this needs the grid to be owned by a
    // shared_ptr.
    std::weak_ptr<DesignerPickerGridView> self = std::static_pointer_cast<DesignerPickerGridView>(shared_from_this());
    m_pressTimer = RunLoop::main().after(kMinimumPressDuration, self, [self] {
        if (auto grid = self.lock())
            grid->pressLasted();
    });
}

void DesignerPickerGridView::touchesMoved(Touch const& touch)
{
    Point const location = locationOf(touch);
    // For example, a move of (6, 8) is exactly 10 and keeps waiting, while (7, 8) is about 10.6
    // and stops the wait.
    if (std::hypot(location.x - m_pressStart.x, location.y - m_pressStart.y) > kAllowableMovement)
        stopWaiting();
    // Once a long press owns the touch, the base sees no more moves, so the grid doesn't scroll.
    if (!m_pressed)
        CollectionView::touchesMoved(touch);
}

void DesignerPickerGridView::touchesEnded(Touch const& touch)
{
    stopWaiting();
    // The long press took the touch: lifting the finger chooses nothing.
    if (m_pressed) {
        m_pressed = false;
        return;
    }
    if (auto gestures = m_gestures.lock())
        gestures->gridWasTapped();
    CollectionView::touchesEnded(touch);
}

void DesignerPickerGridView::touchesCancelled(Touch const& touch)
{
    stopWaiting();
    m_pressed = false;
    CollectionView::touchesCancelled(touch);
}

void DesignerPickerGridView::stopWaiting()
{
    // A handle of 0 means no timer is pending.
    if (m_pressTimer)
        RunLoop::main().cancel(m_pressTimer);
    m_pressTimer = 0;
}

void DesignerPickerGridView::pressLasted()
{
    // The timer has already fired, so its handle is cleared and a later stopWaiting doesn't cancel
    // a spent timer.
    m_pressTimer = 0;
    auto gestures = m_gestures.lock();
    if (!gestures || !gestures->longPressShouldBegin())
        return;
    m_pressed = true;
    // The item under the finger is neither highlighted nor chosen any more.
    CollectionView::touchesCancelled(Touch { .location = convertPoint(m_pressStart, nullptr) });
    gestures->handleLongPress(m_pressStart);
}
