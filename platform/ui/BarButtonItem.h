#pragma once

#include "Control.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

// An entry of a navigation bar: a custom view, or a title that the bar shows
// as a plain button sending `action`.
class BarButtonItem {
public:
    explicit BarButtonItem(std::shared_ptr<View> customView);
    BarButtonItem(std::string title, std::weak_ptr<void> target, Control::Action action);

    std::shared_ptr<View> const& customView() const { return m_customView; }
    std::string const& title() const { return m_title; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // What the bar shows: the custom view, or a button made once for the title.
    std::shared_ptr<View> view();

private:
    std::shared_ptr<View> m_customView;
    std::string m_title;
    std::weak_ptr<void> m_target;
    Control::Action m_action;
    bool m_enabled { true };
    int m_tag { 0 };
};

}
