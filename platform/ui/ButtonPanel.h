#pragma once

#include "Button.h"
#include "Label.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What alerts and action sheets share: a title, buttons in index order, and
// the visible life between show and dismissal. Open panels are kept (and
// kept alive) in the order they were shown, so a test or the touch driver
// can find and press them; several may be open at once.
class ButtonPanel : public View {
public:
    static constexpr int kNoButton = -1;
    // A panel's title, and an alert's message, can carry a text from outside
    // (a theme's name): they are cut to these many UTF-16 units with an
    // ellipsis, so that no text makes a panel that cannot be read or closed.
    static constexpr std::size_t kLongestTitle = 200;
    static constexpr std::size_t kLongestMessage = 2000;

    std::string const& title() const { return m_title; }
    void setTitle(std::string title);

    std::size_t numberOfButtons() const { return m_titles.size(); }
    std::vector<std::string> const& buttonTitles() const { return m_titles; }
    std::string buttonTitleAtIndex(int index) const;
    // Answers the index of the new button.
    int addButtonWithTitle(std::string title);
    int cancelButtonIndex() const { return m_cancelIndex; }
    void setCancelButtonIndex(int index) { m_cancelIndex = index; }
    // Whoever shows a panel whose delegate hears its cancel button says
    // whether that button only closes it ("Cancel" that keeps everything
    // as it was). A panel nobody listens to can do nothing but close.
    void setCancelButtonOnlyCloses(bool onlyCloses) { m_cancelOnlyCloses = onlyCloses; }
    // What the desktop's Escape presses: the cancel button when it only
    // closes the panel, else none. A key never picks a choice with a
    // lasting effect ("Don't Show Again", "Don't Allow").
    int escapeButtonIndex() const;
    int indexOfButton(std::string_view title) const;
    // The panel's default button: an alert's first button besides its
    // cancel button (its only button when that is all it has); a sheet's
    // cancel button, since each of its other choices is a step of its own.
    virtual int defaultButtonIndex() const;
    // What the desktop's Return presses: the default button when pressing
    // it changes nothing (it is the cancel button that only closes, or
    // nobody listens to the panel), else none, so that no key applies a
    // theme or retries a transfer that a tap did not choose.
    int returnButtonIndex() const;

    bool isVisible() const { return m_visible; }
    // The button drawn for `index`, once the panel is shown.
    std::shared_ptr<Button> buttonView(int index) const;

    // As a person's tap: the delegate hears of the click, then of the
    // dismissal with the same index. Out-of-range indexes do nothing.
    void pressButtonAtIndex(int index);
    // Answers false when no button has that title.
    bool pressButtonWithTitle(std::string_view title);
    // Closes from code: the delegate hears of the dismissal only.
    void dismissWithClickedButtonIndex(int index, bool animated);

    static std::vector<std::shared_ptr<ButtonPanel>> openPanels();
    // Test-only: closes every panel without telling anyone.
    static void resetForTesting();

protected:
    ButtonPanel();
    // Shows the panel over `host`'s window (or the key window).
    void open(std::shared_ptr<View> const& host);
    virtual void tellClicked(int index) = 0;
    virtual void tellWillDismiss(int index) = 0;
    virtual void tellDidDismiss(int index) = 0;
    virtual bool hasDelegate() const = 0;
    std::vector<std::shared_ptr<Button>> const& buttonViews() const { return m_buttonViews; }
    void makeButtonViews();

    std::vector<std::string> m_titles;
    std::string m_title;
    int m_cancelIndex { kNoButton };

private:
    bool m_cancelOnlyCloses { false };
    void close(int index);

    bool m_visible { false };
    std::vector<std::shared_ptr<Button>> m_buttonViews;
};

}
