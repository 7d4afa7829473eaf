#pragma once

#include "DesignerPickerUploadDelegate.h"

#include "platform/ui/Button.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>

// The header of the picker's uploads: the Upload button on the right and,
// on the left, a 205-point track that fills from the left with the running
// upload's progress, its percentage written over it. The track shows only
// once an upload has a progress.
class DesignerPickerUploadView : public platform::CollectionViewCell {
public:
    static constexpr double kTrackWidth = 205;
    static constexpr double kProgressDuration = 0.3;

    // Made through make(), which wires the Upload button to the view.
    explicit DesignerPickerUploadView(platform::Rect const& frame);
    static std::shared_ptr<DesignerPickerUploadView> make(platform::Rect const& frame);

    std::shared_ptr<DesignerPickerUploadDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<DesignerPickerUploadDelegate> delegate) { m_delegate = std::move(delegate); }

    void setUploadEnabled(bool enabled);
    // 0 empties the bar and the text at once, animated or not; values
    // outside 0 to 1 are shown as they are.
    void setProgress(float progress, bool animated);
    void uploadPressed();

    platform::Button& uploadButton() const { return *m_uploadButton; }
    platform::View& progressBar() const { return *m_progressBar; }
    platform::View& track() const { return *m_track; }
    platform::Label& progressBarPercent() const { return *m_progressBarPercent; }

private:
    std::weak_ptr<DesignerPickerUploadDelegate> m_delegate;
    std::shared_ptr<platform::Button> m_uploadButton;
    std::shared_ptr<platform::ImageView> m_track;
    std::shared_ptr<platform::View> m_progressBar;
    std::shared_ptr<platform::Label> m_progressBarPercent;
};
