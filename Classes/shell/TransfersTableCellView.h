#pragma once

#include "ProgressView.h"
#include "QVNetworkImageView.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

// One queued install on the Transfers screen: thumbnail, name, a spinner and
// the progress bar on its track. The views sit on the cell itself, outside
// the content view, so the delete button does not push them aside; the
// screen narrows them itself while the button shows.
class TransfersTableCellView : public platform::TableViewCell {
public:
    static constexpr double kRowHeight = 60;
    static constexpr float kFullWidth = 214;
    static constexpr float kNarrowFullWidth = 150;
    static constexpr char const* kWaitingForSignInText = "Waiting for sign-in";

    TransfersTableCellView(platform::TableViewCellStyle style, std::string reuseIdentifier);

    std::shared_ptr<platform::ImageView> const& rowBG() const { return m_rowBG; }
    std::shared_ptr<platform::ImageView> const& thumbnailImageView() const { return m_thumbnailImageView; }
    std::shared_ptr<QVNetworkImageView> const& themeImageView() const { return m_themeImageView; }
    std::shared_ptr<platform::Label> const& themeNameLabel() const { return m_themeNameLabel; }
    std::shared_ptr<platform::ActivityIndicatorView> const& downloadIndicator() const { return m_downloadIndicator; }
    std::shared_ptr<platform::ImageView> const& progressBG() const { return m_progressBG; }
    std::shared_ptr<ProgressView> const& progressBar() const { return m_progressBar; }
    // Says so in place of the track, with the spinner stopped, while the
    // transfer waits for somebody to sign in.
    std::shared_ptr<platform::Label> const& waitingLabel() const { return m_waitingLabel; }
    void showWaitingForSignIn(bool waiting);

    // The name, spinner and track where they rest, or drawn in to leave room
    // for the delete button.
    void showRestingLayout();
    void showNarrowedLayout();

    void layoutSubviews() override;

private:
    std::shared_ptr<platform::ImageView> m_rowBG;
    std::shared_ptr<platform::ImageView> m_thumbnailImageView;
    std::shared_ptr<QVNetworkImageView> m_themeImageView;
    std::shared_ptr<platform::Label> m_themeNameLabel;
    std::shared_ptr<platform::ActivityIndicatorView> m_downloadIndicator;
    std::shared_ptr<platform::ImageView> m_progressBG;
    std::shared_ptr<ProgressView> m_progressBar;
    std::shared_ptr<platform::Label> m_waitingLabel;
};
