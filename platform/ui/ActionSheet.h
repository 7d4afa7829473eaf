#pragma once

#include "ButtonPanel.h"

namespace platform {

class ActionSheet;

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButton(ActionSheet&, int /*index*/) { }
    virtual void actionSheetWillDismiss(ActionSheet&, int /*index*/) { }
    virtual void actionSheetDidDismiss(ActionSheet&, int /*index*/) { }
};

// A list of choices rising from the bottom of the screen. Indexes: the
// destructive button first (when there is one), then the other buttons in
// the order given, then the cancel button last.
class ActionSheet final : public ButtonPanel {
public:
    ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate, std::string cancelButtonTitle = {},
        std::string destructiveButtonTitle = {}, std::vector<std::string> otherButtonTitles = {});

    void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) { m_delegate = std::move(delegate); }
    int destructiveButtonIndex() const { return m_destructiveIndex; }
    int firstOtherButtonIndex() const { return m_firstOther; }

    void showInView(std::shared_ptr<View> const& view);
    // The tab bar (or any view standing in for it) it rises over.
    void showFromTabBar(std::shared_ptr<View> const& tabBar);
    // The view it was shown from, while it is open.
    std::shared_ptr<View> shownFrom() const { return m_shownFrom.lock(); }

    // The sheets open now, oldest first.
    static std::vector<std::shared_ptr<ActionSheet>> visibleSheets();

    void layoutSubviews() override;

protected:
    void draw(Painter& painter, Rect const& rect) override;
    void tellClicked(int index) override;
    void tellWillDismiss(int index) override;
    void tellDidDismiss(int index) override;
    bool hasDelegate() const override { return !m_delegate.expired(); }

private:
    Rect sheetFrame() const;

    std::weak_ptr<ActionSheetDelegate> m_delegate;
    std::weak_ptr<View> m_shownFrom;
    int m_destructiveIndex { ButtonPanel::kNoButton };
    int m_firstOther { ButtonPanel::kNoButton };
};

}
