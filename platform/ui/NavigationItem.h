#pragma once

#include "BarButtonItem.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

// What a screen shows in the navigation bar while it is on top.
class NavigationItem {
public:
    std::string const& title() const { return m_title; }
    void setTitle(std::string title);
    std::shared_ptr<View> const& titleView() const { return m_titleView; }
    void setTitleView(std::shared_ptr<View> view);
    std::shared_ptr<BarButtonItem> const& leftBarButtonItem() const { return m_left; }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item);
    std::shared_ptr<BarButtonItem> const& rightBarButtonItem() const { return m_right; }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item);
    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides);

    // The bar showing this item asks to hear of changes.
    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

private:
    void changed();

    std::string m_title;
    std::shared_ptr<View> m_titleView;
    std::shared_ptr<BarButtonItem> m_left;
    std::shared_ptr<BarButtonItem> m_right;
    bool m_hidesBackButton { false };
    std::function<void()> m_changed;
};

}
