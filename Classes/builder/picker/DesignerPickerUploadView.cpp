/*
 * Builds the uploads header and shows an upload's state on it: whether the button is enabled, and
 * the progress. Progress widens a clipping view over a fill picture as wide as the track, either
 * animated linearly or at once, and writes the rounded percentage in a label over the track. A
 * press on the button reaches the delegate through uploadPressed, which make() wires up.
 */
#include "DesignerPickerUploadView.h"

#include "platform/graphics/ImageRegistry.h"
#include "platform/ui/Animator.h"
#include "platform/ui/ImageView.h"

#include <cmath>
#include <cstdio>

using namespace platform;

namespace {

std::shared_ptr<Image> named(char const* name)
{
    return ImageRegistry::shared().named(name);
}

}

DesignerPickerUploadView::DesignerPickerUploadView(Rect const& frame)
    : CollectionViewCell(frame)
    , m_uploadButton(std::make_shared<Button>(Rect { frame.width() - 89, 15, 74, 27 }))
    , m_track(std::make_shared<ImageView>(Rect { 15, 18, kTrackWidth, 22 }))
    , m_progressBar(std::make_shared<View>(Rect { 15, 18, 0, 22 }))
    , m_progressBarPercent(std::make_shared<Label>(Rect { 90, 18, 55, 20 }))
{
    m_uploadButton->setTitle("Upload", Normal);
    m_uploadButton->setTitleColor(Color::whiteColor(), Normal);
    m_uploadButton->setBackgroundImage(named("builderPickerUpload.png"), Normal);
    m_uploadButton->setBackgroundImage(named("builderPickerUploadPressed.png"), Highlighted);
    m_uploadButton->setTitleShadowColor(Color::black(), Normal);
    m_uploadButton->titleLabel().setFont(Font::boldSystem(12));
    m_uploadButton->titleLabel().setShadowOffset({ 0, -1 });
    addSubview(m_uploadButton);

    // An empty track beside the button, with no upload running, looked
    // like a control that did nothing: it shows with an upload's progress.
    m_track->setImage(named("builderPickerUploadProgress.png"));
    m_track->setHidden(true);
    addSubview(m_track);

    // Widening the bar uncovers the fill from the left.
    m_progressBar->setClipsToBounds(true);
    // The fill stays full-width and never moves; only its clipping parent's width changes.
    auto fill = std::make_shared<ImageView>(Rect { 0, 0, kTrackWidth, 22 });
    fill->setImage(named("builderPickerUploadProgressFill.png"));
    m_progressBar->addSubview(fill);
    addSubview(m_progressBar);

    m_progressBarPercent->setBackgroundColor(Color::clear());
    m_progressBarPercent->setTextColor(Color::whiteColor());
    m_progressBarPercent->setFont(Font::boldSystem(12));
    m_progressBarPercent->setTextAlignment(TextAlignment::Center);
    m_progressBarPercent->setShadowColor(Color::white(0, 0.5));
    m_progressBarPercent->setShadowOffset({ 0, -1 });
    addSubview(m_progressBarPercent);
}

std::shared_ptr<DesignerPickerUploadView> DesignerPickerUploadView::make(Rect const& frame)
{
    auto view = std::make_shared<DesignerPickerUploadView>(frame);
    std::weak_ptr<DesignerPickerUploadView> weakView = view;
    // Weak, so the button's target never keeps the view alive.
    view->m_uploadButton->addTarget(weakView, TouchUpInside, [weakView](Control&) {
        if (auto shown = weakView.lock())
            shown->uploadPressed();
    });
    return view;
}

void DesignerPickerUploadView::setUploadEnabled(bool enabled)
{
    m_uploadButton->setEnabled(enabled);
}

void DesignerPickerUploadView::setProgress(float progress, bool animated)
{
    // The comparison is exact: any nonzero progress, however small, shows the track.
    m_track->setHidden(progress == 0);
    if (progress == 0) {
        m_progressBar->setFrame({ 15, 18, 0, 22 });
        m_progressBarPercent->setText("");
        return;
    }
    // Single precision and halves away from zero, so that the bar and the
    // text agree with each other at every step.
    float const width = std::round(progress * float(kTrackWidth));
    Rect const bar { 15, 18, double(width), 22 };
    // Animated moves last kProgressDuration on a linear curve; the percentage text changes at once
    // either way.
    if (animated) {
        AnimationOptions options;
        options.duration = kProgressDuration;
        options.curve = TimingFunction::linear();
        Animator::animate(options, [this, bar] { m_progressBar->setFrame(bar); });
    } else {
        m_progressBar->setFrame(bar);
    }
    char percent[32];
    // The value is rounded before "%.0f" formats it, so 0.996 shows as "100%".
    std::snprintf(percent, sizeof percent, "%.0f%%", double(std::round(progress * 100.0f)));
    m_progressBarPercent->setText(percent);
}

void DesignerPickerUploadView::uploadPressed()
{
    // With no delegate set, a press does nothing.
    if (auto delegate = m_delegate.lock())
        delegate->uploadImage();
}
