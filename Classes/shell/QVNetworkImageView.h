#pragma once

#include "LMNetworkImageView.h"

#include "platform/ui/ActivityIndicatorView.h"

// The network image view placed almost everywhere: a small white spinner in
// its middle turns while a request of the view runs.
class QVNetworkImageView : public LMNetworkImageView {
public:
    QVNetworkImageView();
    explicit QVNetworkImageView(platform::Rect const& frame);

    void setFrame(platform::Rect const& frame) override;
    platform::ActivityIndicatorView& activityIndicator() const { return *m_activityIndicator; }

protected:
    // Subclasses that override these call them first.
    void networkImageViewDidStartLoading() override;
    void networkImageViewDidLoadImage(std::shared_ptr<platform::Image> const& image) override;
    void networkImageViewDidFailToLoad(platform::HttpError const& error) override;
    void networkImageViewDidCancelLoading() override;

private:
    void centreActivityIndicator();

    std::shared_ptr<platform::ActivityIndicatorView> m_activityIndicator;
};
