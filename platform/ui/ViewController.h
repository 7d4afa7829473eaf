#pragma once

#include "NavigationItem.h"
#include "View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class NavigationController;
class TabBarController;

enum class ModalTransitionStyle { CoverVertical,
    FlipHorizontal,
    CrossDissolve,
    PartialCurl };

enum class AppearanceState { Disappeared,
    Appearing,
    Appeared,
    Disappearing };

// One screen: it owns its view, made on first use, and hears when the view
// comes and goes. Containers (navigation, tabs) hold their children and pass
// the appearance calls on to the child they show. Always made with
// std::make_shared.
class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    ViewController();
    virtual ~ViewController();
    ViewController(ViewController const&) = delete;
    ViewController& operator=(ViewController const&) = delete;

    // Loads the view when needed (loadView, then viewDidLoad).
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return m_view != nullptr; }
    void setView(std::shared_ptr<View> view);

    // Makes the view; the default is an empty view the size of the screen.
    virtual void loadView();
    virtual void viewDidLoad() { }
    // The base versions pass the call on to the children on screen; a
    // container's subclass calls them first.
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    // The base version passes the warning on to every child.
    virtual void didReceiveMemoryWarning();

    std::string const& title() const { return m_title; }
    // Also the navigation item's title.
    void setTitle(std::string title);
    NavigationItem& navigationItem() { return *m_navigationItem; }
    std::shared_ptr<NavigationItem> const& navigationItemPointer() const { return m_navigationItem; }

    std::shared_ptr<ViewController> parent() const { return m_parent.lock(); }
    std::vector<std::shared_ptr<ViewController>> const& children() const { return m_children; }
    // The nearest navigation or tab bar controller above this screen.
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // Covers the whole screen with `controller`, from the outermost
    // controller of this screen (or what that already presents).
    void present(std::shared_ptr<ViewController> controller, bool animated, std::function<void()> completion = {});
    // Dismisses what this screen presents, or else the presentation this
    // screen belongs to.
    void dismiss(bool animated, std::function<void()> completion = {});
    std::shared_ptr<ViewController> presentedViewController() const { return m_presented; }
    // The controller that presented this one or one of its parents.
    std::shared_ptr<ViewController> presentingViewController() const;
    // For a window that has just shown this root: the screens presented
    // while it was hidden now cover their hosts, as if presented over shown
    // screens, so that dismissing them brings their hosts back.
    void coverWithPresentedScreens();
    ModalTransitionStyle modalTransitionStyle() const { return m_transitionStyle; }
    void setModalTransitionStyle(ModalTransitionStyle style) { m_transitionStyle = style; }

    // The appearance calls, each made once per change of state: a second
    // "will appear" while appearing or on screen does nothing.
    AppearanceState appearanceState() const { return m_appearance; }
    bool isOnScreen() const { return m_appearance == AppearanceState::Appeared || m_appearance == AppearanceState::Appearing; }
    void callViewWillAppear(bool animated);
    void callViewDidAppear(bool animated);
    void callViewWillDisappear(bool animated);
    void callViewDidDisappear(bool animated);

    // The desktop's Escape on a screen presented over the others; answers
    // whether the key was taken. The base version presses the screen's
    // Cancel bar button, when it shows one, as a tap would: whatever Cancel
    // does, asking first included, Escape does. Where Cancel would drop
    // what the person typed or chose without asking, Escape does nothing
    // (and takes the key, so it does not go back either). A screen whose
    // way out is elsewhere says so.
    virtual bool escapeKeyPressed();
    // Whether the screen's way out (its Cancel, or its own back button)
    // would drop changes the person made, without asking first.
    virtual bool leavingDropsChanges() const { return false; }

    static constexpr double kTransitionDuration = 0.35;

protected:
    void addChild(std::shared_ptr<ViewController> child);
    void removeChild(ViewController const& child);
    // The children whose views are shown now; the appearance calls go to them.
    virtual std::vector<std::shared_ptr<ViewController>> visibleChildren() const { return {}; }

private:
    void finishDismissal(std::shared_ptr<ViewController> const& host, std::shared_ptr<ViewController> const& presented, bool animated,
        std::function<void()> const& completion);

    std::shared_ptr<View> m_view;
    std::string m_title;
    std::shared_ptr<NavigationItem> m_navigationItem;
    std::weak_ptr<ViewController> m_parent;
    std::vector<std::shared_ptr<ViewController>> m_children;
    std::shared_ptr<ViewController> m_presented;
    std::weak_ptr<ViewController> m_presenting;
    // Whether presenting this controller took its host off the screen.
    bool m_hidHost { false };
    // Set from the start of this controller's dismissal to its end, so that
    // a presentation still sliding or fading in does not finish over it.
    bool m_dismissing { false };
    ModalTransitionStyle m_transitionStyle { ModalTransitionStyle::CoverVertical };
    AppearanceState m_appearance { AppearanceState::Disappeared };
    bool m_loading { false };
};

}
