#include "ProgressView.h"

#include "platform/ui/Animator.h"

#include <cmath>

using namespace platform;

void ProgressView::setFullWidth(float width, bool animated)
{
    m_fullWidth = width;
    if (animated)
        setProgress(m_currentProgress, kFullWidthAnimationDuration);
    else
        setProgressWithoutAnimating(m_currentProgress);
}

void ProgressView::setProgress(float progress)
{
    setProgress(progress, kAnimationDuration);
}

void ProgressView::setProgress(float progress, double duration)
{
    m_currentProgress = progress;
    AnimationOptions options;
    options.duration = duration;
    options.curve = TimingFunction::easeInEaseOut();
    Animator::animate(options, [this] { applyWidth(); });
}

void ProgressView::setProgressWithoutAnimating(float progress)
{
    m_currentProgress = progress;
    applyWidth();
}

// The products are taken in single precision and the cut in double, which
// is what makes 214 x 0.333 come out at 71.26 rather than 71.27.
float ProgressView::widthFor(float fullWidth, float progress)
{
    float const product = fullWidth * progress * 100.0f;
    // A frame of no number, or of no end, cannot be drawn.
    if (!std::isfinite(product))
        return 0;
    return float(std::floor(double(product)) / 100.0);
}

void ProgressView::applyWidth()
{
    Rect const current = frame();
    setFrame({ current.x(), current.y(), widthFor(m_fullWidth, m_currentProgress), kHeight });
}
