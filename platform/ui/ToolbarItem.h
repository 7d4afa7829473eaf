#pragma once

#include "Control.h"

#include <memory>

namespace platform {

// One entry of a Toolbar: a space, one of the platform's drawn buttons
// (back and forward arrows, reload, share) or a view of the caller's.
class ToolbarItem {
public:
    enum class Kind { FixedSpace,
        FlexibleSpace,
        Back,
        Forward,
        Refresh,
        Action,
        Custom };

    // The room a drawn button takes on the bar.
    static constexpr double kButtonWidth = 30;

    static std::shared_ptr<ToolbarItem> fixedSpace(double width);
    static std::shared_ptr<ToolbarItem> flexibleSpace();
    // Back, Forward, Refresh or Action: a button that sends `action` to
    // `target` (held weakly) when tapped.
    static std::shared_ptr<ToolbarItem> button(Kind kind, std::weak_ptr<void> target, Control::Action action);
    static std::shared_ptr<ToolbarItem> custom(std::shared_ptr<View> view);

    explicit ToolbarItem(Kind kind);

    Kind kind() const { return m_kind; }
    bool isSpace() const { return m_kind == Kind::FixedSpace || m_kind == Kind::FlexibleSpace; }
    // A fixed space's width, a button's, or a custom view's; 0 for a
    // flexible space, which takes its share of what is left.
    double width() const;

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // What the bar shows; null for a space.
    std::shared_ptr<View> const& view() const { return m_view; }

private:
    Kind m_kind;
    double m_width { 0 };
    bool m_enabled { true };
    std::shared_ptr<View> m_view;
};

}
