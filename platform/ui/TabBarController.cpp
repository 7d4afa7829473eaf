/*
 * Holds the tab screens as child controllers and shows the one at m_selected in its view, above
 * the bar along the bottom. Every change of selection goes through show. It swaps the child views
 * and, only while this controller has appeared, wraps the swap in will and did appearance calls.
 * Choices made on the bar pass through userSelected, where the delegate may refuse them.
 */
#include "TabBarController.h"

#include "ContainerView.h"
#include "Screen.h"

namespace platform {

TabBarController::TabBarController()
    : m_tabBar(std::make_shared<TabBar>())
{
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const
{
    return m_selected < children().size() ? children()[m_selected] : nullptr;
}

std::vector<std::shared_ptr<ViewController>> TabBarController::visibleChildren() const
{
    if (auto selected = selectedViewController())
        return { selected };
    return {};
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers)
{
    auto old = selectedViewController();
    // Walks a copy, since removeChild changes the list being walked.
    for (auto const& child : std::vector(children()))
        removeChild(*child);
    std::vector<std::string> titles;
    for (auto const& controller : controllers) {
        // Titles are read once here, so a later title change does not reach the bar.
        titles.push_back(controller->title());
        addChild(controller);
    }
    m_tabBar->setTitles(std::move(titles));
    // The old index is kept when still in range, else the first tab is chosen; show does nothing
    // if the same controller stays selected.
    if (m_selected >= children().size())
        m_selected = 0;
    m_tabBar->setSelectedIndex(m_selected);
    show(old, selectedViewController());
}

void TabBarController::setSelectedIndex(std::size_t index)
{
    // Out-of-range or unchanged indexes are ignored.
    if (index >= children().size() || index == m_selected)
        return;
    auto old = selectedViewController();
    m_selected = index;
    m_tabBar->setSelectedIndex(index);
    show(old, selectedViewController());
}

void TabBarController::userSelected(std::size_t index)
{
    if (index >= children().size())
        return;
    auto chosen = children()[index];
    auto delegate = m_delegate.lock();
    // The delegate may veto the user's choice; didSelect is sent only on this path, after the
    // switch.
    if (delegate && !delegate->shouldSelectViewController(*this, chosen))
        return;
    setSelectedIndex(index);
    if (delegate)
        delegate->didSelectViewController(*this, chosen);
}

Rect TabBarController::contentFrame() const
{
    Rect bounds = const_cast<TabBarController*>(this)->view()->bounds();
    // The area above the bar's default place, whatever the bar's current frame; for example, a
    // view 460 points high leaves 411 for the screen.
    return { 0, 0, bounds.width(), bounds.height() - TabBar::kHeight };
}

void TabBarController::loadView()
{
    auto view = std::make_shared<ContainerView>(Rect { {}, Screen::applicationFrame().size });
    // Weak captures keep the view and the bar, both owned through this controller, from holding it
    // in a cycle.
    std::weak_ptr<TabBarController> self = std::static_pointer_cast<TabBarController>(shared_from_this());
    view->onLayout = [self] {
        auto tabs = self.lock();
        if (!tabs)
            return;
        if (auto selected = tabs->selectedViewController(); selected && selected->isViewLoaded())
            selected->view()->setFrame(tabs->contentFrame());
    };
    setView(view);
    Rect bounds = view->bounds();
    m_tabBar->setFrame({ 0, bounds.height() - TabBar::kHeight, bounds.width(), TabBar::kHeight });
    m_tabBar->onSelect = [self](std::size_t index) {
        if (auto tabs = self.lock())
            tabs->userSelected(index);
    };
    view->addSubview(m_tabBar);
    if (auto selected = selectedViewController()) {
        selected->view()->setFrame(contentFrame());
        // Index 0 puts the screen beneath the bar.
        view->insertSubview(selected->view(), 0);
    }
}

void TabBarController::show(std::shared_ptr<ViewController> const& from, std::shared_ptr<ViewController> const& to)
{
    // Before the view is loaded nothing is swapped; loadView inserts the selected screen itself.
    if (from == to || !isViewLoaded())
        return;
    bool shown = appearanceState() == AppearanceState::Appeared;
    if (shown) {
        if (from)
            from->callViewWillDisappear(false);
        if (to)
            to->callViewWillAppear(false);
    }
    // The old screen is removed only while it still sits in this view.
    if (from && from->isViewLoaded() && from->view()->superview() == view())
        from->view()->removeFromSuperview();
    if (to) {
        to->view()->setFrame(contentFrame());
        view()->insertSubview(to->view(), 0);
    }
    if (shown) {
        if (from)
            from->callViewDidDisappear(false);
        if (to)
            to->callViewDidAppear(false);
    }
}

}
