#pragma once

#include "ButtonPanel.h"
#include "ScrollView.h"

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
// one, has index 0; the other buttons follow in the order given. A message
// taller than the screen leaves scrolls in its place, so the buttons stay on
// the screen.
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
    // The scrolling message, while the message is too tall to show whole;
    // null otherwise.
    std::shared_ptr<ScrollView> const& messageScroller() const { return m_messageScroller; }

protected:
    void draw(Painter& painter, Rect const& rect) override;
    void tellClicked(int index) override;
    void tellWillDismiss(int index) override;
    void tellDidDismiss(int index) override;
    bool hasDelegate() const override { return !m_delegate.expired(); }

private:
    struct Layout {
        Rect box;
        Rect message;
        // The message's whole height, more than `message` holds when it
        // scrolls.
        double messageHeight { 0 };
        bool scrolls { false };
    };
    Layout layout() const;

    std::string m_message;
    std::weak_ptr<AlertViewDelegate> m_delegate;
    int m_firstOther { ButtonPanel::kNoButton };
    std::shared_ptr<ScrollView> m_messageScroller;
    std::shared_ptr<Label> m_messageLabel;
};

}
