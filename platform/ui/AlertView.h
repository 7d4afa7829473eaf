#pragma once

#include "ButtonPanel.h"

namespace platform {

class AlertView;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButton(AlertView&, int /*index*/) { }
    virtual void alertViewWillDismiss(AlertView&, int /*index*/) { }
    virtual void alertViewDidDismiss(AlertView&, int /*index*/) { }
};

// A message box in the middle of the screen. The cancel button, when there is
// one, has index 0; the other buttons follow in the order given.
class AlertView final : public ButtonPanel {
public:
    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate, std::string cancelButtonTitle = {},
        std::vector<std::string> otherButtonTitles = {});

    std::string const& message() const { return m_message; }
    void setMessage(std::string message);
    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { m_delegate = std::move(delegate); }
    int firstOtherButtonIndex() const { return m_firstOther; }

    void show();

    // The alerts open now, oldest first.
    static std::vector<std::shared_ptr<AlertView>> visibleAlerts();

    int defaultButtonIndex() const override;
    void layoutSubviews() override;

protected:
    void draw(Painter& painter, Rect const& rect) override;
    void tellClicked(int index) override;
    void tellWillDismiss(int index) override;
    void tellDidDismiss(int index) override;

private:
    Rect boxFrame() const;

    std::string m_message;
    std::weak_ptr<AlertViewDelegate> m_delegate;
    int m_firstOther { ButtonPanel::kNoButton };
};

}
