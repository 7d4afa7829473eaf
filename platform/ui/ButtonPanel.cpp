/*
 * Gives alerts and action sheets their common behaviour. open attaches the panel to a window,
 * records it in a static registry that keeps it alive, and builds one Button per title. A tap
 * reaches pressButtonAtIndex, which tells the subclass of the click and then closes the panel.
 * dismissWithClickedButtonIndex closes it without the click. close tells of the coming dismissal,
 * unregisters and detaches the panel, then tells of the finished one. Subclasses supply the tell
 * hooks and hasDelegate.
 */
#include "ButtonPanel.h"

#include "platform/foundation/DisplayText.h"

#include "Screen.h"
#include "Window.h"

#include "platform/foundation/SharedResets.h"

#include <algorithm>

namespace platform {

namespace {

// Holds shared pointers, so a panel stays alive while open even when whoever showed it lets go.
std::vector<std::shared_ptr<ButtonPanel>>& registry()
{
    static std::vector<std::shared_ptr<ButtonPanel>> panels;
    return panels;
}

}

// A dimmed backdrop covering the screen. open resizes it to the window's bounds.
ButtonPanel::ButtonPanel()
    : View(Screen::bounds())
{
    setOpaque(false);
    setBackgroundColor(Color::black().withAlpha(0.4));
}

void ButtonPanel::setTitle(std::string title)
{
    m_title = shownTextWithEllipsis(title, kLongestTitle);
    setNeedsLayout();
}

std::string ButtonPanel::buttonTitleAtIndex(int index) const
{
    if (index < 0 || std::size_t(index) >= m_titles.size())
        return {};
    return m_titles[std::size_t(index)];
}

int ButtonPanel::addButtonWithTitle(std::string title)
{
    m_titles.push_back(std::move(title));
    setNeedsLayout();
    return int(m_titles.size()) - 1;
}

int ButtonPanel::indexOfButton(std::string_view title) const
{
    // With duplicate titles the first match wins.
    auto found = std::find(m_titles.begin(), m_titles.end(), title);
    return found == m_titles.end() ? kNoButton : int(found - m_titles.begin());
}

int ButtonPanel::defaultButtonIndex() const
{
    return m_cancelIndex;
}

int ButtonPanel::returnButtonIndex() const
{
    int const pressed = defaultButtonIndex();
    // With cancel at 1 and a delegate whose cancel does more than close, escape answers kNoButton,
    // so Return answers kNoButton too. Without a delegate it answers 1.
    return !hasDelegate() || pressed == escapeButtonIndex() ? pressed : kNoButton;
}

int ButtonPanel::escapeButtonIndex() const
{
    return m_cancelOnlyCloses || !hasDelegate() ? m_cancelIndex : kNoButton;
}

std::shared_ptr<Button> ButtonPanel::buttonView(int index) const
{
    if (index < 0 || std::size_t(index) >= m_buttonViews.size())
        return nullptr;
    return m_buttonViews[std::size_t(index)];
}

std::vector<std::shared_ptr<ButtonPanel>> ButtonPanel::openPanels()
{
    // Returns a copy, so callers can press or close panels while going through it.
    return registry();
}

void ButtonPanel::resetForTesting()
{
    // The registry is emptied before any panel is detached. The panels are hidden without any tell
    // hook being called.
    auto panels = std::move(registry());
    registry().clear();
    for (auto const& panel : panels) {
        panel->m_visible = false;
        panel->removeFromSuperview();
    }
}

// Rebuilds every button from scratch, so titles added since the last call appear. Each button's
// tag is its index.
void ButtonPanel::makeButtonViews()
{
    for (auto const& button : m_buttonViews)
        button->removeFromSuperview();
    m_buttonViews.clear();
    std::weak_ptr<View> self = weak_from_this();
    for (std::size_t i = 0; i < m_titles.size(); ++i) {
        auto button = std::make_shared<Button>();
        button->setTitle(m_titles[i]);
        button->setTag(int(i));
        // The action holds the panel weakly, so its buttons do not keep it alive; it does nothing
        // once the panel is gone.
        button->addTarget(self, TouchUpInside, [self, i](Control&) {
            if (auto panel = std::static_pointer_cast<ButtonPanel>(self.lock()))
                panel->pressButtonAtIndex(int(i));
        });
        m_buttonViews.push_back(button);
        addSubview(button);
    }
}

void ButtonPanel::open(std::shared_ptr<View> const& host)
{
    // A second open while visible does nothing.
    if (m_visible)
        return;
    m_visible = true;
    auto self = std::static_pointer_cast<ButtonPanel>(shared_from_this());
    registerReset(ResetStage::State, "ButtonPanel", &ButtonPanel::resetForTesting);
    registry().push_back(self);
    // Falls back to the key window. With no window at all, the panel is registered and visible but
    // attached nowhere.
    auto window = host ? host->window() : nullptr;
    if (!window)
        window = Window::keyWindow();
    if (window) {
        setFrame(window->bounds());
        window->addSubview(self);
    }
    makeButtonViews();
    setNeedsLayout();
}

void ButtonPanel::pressButtonAtIndex(int index)
{
    // Presses are ignored while hidden and for indexes out of range.
    if (!m_visible || index < 0 || std::size_t(index) >= m_titles.size())
        return;
    // Holds the panel alive through the callbacks and through its removal from the registry in
    // close.
    auto self = shared_from_this();
    tellClicked(index);
    close(index);
}

bool ButtonPanel::pressButtonWithTitle(std::string_view title)
{
    int index = indexOfButton(title);
    if (index == kNoButton)
        return false;
    pressButtonAtIndex(index);
    return true;
}

void ButtonPanel::dismissWithClickedButtonIndex(int index, bool)
{
    if (!m_visible)
        return;
    auto self = shared_from_this();
    close(index);
}

void ButtonPanel::close(int index)
{
    // Gone from the screen before the delegate hears, so a delegate that
    // shows another panel finds only that one open.
    auto self = shared_from_this();
    tellWillDismiss(index);
    m_visible = false;
    // Matched by address, so only this panel is removed.
    std::erase_if(registry(), [this](auto const& panel) { return panel.get() == this; });
    removeFromSuperview();
    tellDidDismiss(index);
}

}
