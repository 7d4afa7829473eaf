#pragma once

#include "platform/ui/ImageView.h"

// The picture bar of a transfer row: as wide as the progress makes it out of
// a full width, never clamped, so a progress past 1 runs past the track.
class ProgressView : public platform::ImageView {
public:
    static constexpr double kHeight = 10;
    static constexpr double kAnimationDuration = 0.4;
    static constexpr double kFullWidthAnimationDuration = 0.15;

    using ImageView::ImageView;

    float fullWidth() const { return m_fullWidth; }
    // The frame stays as it is until the next progress.
    void setFullWidth(float width) { m_fullWidth = width; }
    void setFullWidth(float width, bool animated);
    float currentProgress() const { return m_currentProgress; }

    void setProgress(float progress);
    void setProgress(float progress, double duration);
    void setProgressWithoutAnimating(float progress);

    // The bar's width for a progress out of a full width, cut down to
    // hundredths of a point; a progress that is no number draws nothing.
    static float widthFor(float fullWidth, float progress);

private:
    void applyWidth();

    float m_fullWidth { 0 };
    float m_currentProgress { 0 };
};
