#pragma once

#include "QVNetworkImageView.h"

#include "platform/ui/Button.h"

// A spinner image view that can be darkened: the builder's grid cells switch
// the look on and off. It never takes touches from the views under it.
class QVDarkeningNetworkImageView : public QVNetworkImageView {
public:
    QVDarkeningNetworkImageView();
    explicit QVDarkeningNetworkImageView(platform::Rect const& frame);

    void setFrame(platform::Rect const& frame) override;
    // A snapshot: the picture shown now is laid darkened over the view; a
    // picture loaded later stays under it until the next call.
    void setDarkened(bool darkened);
    platform::Button& button() const { return *m_button; }

private:
    std::shared_ptr<platform::Button> m_button;
};
