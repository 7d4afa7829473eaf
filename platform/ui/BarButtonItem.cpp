/*
 * An item either wraps a custom view or builds a PlainBarButton for its title on the first call to
 * view. The built button is stored as the custom view, so later calls, customView and setEnabled
 * all reach that same button.
 */
#include "BarButtonItem.h"

#include "Button.h"

#include "platform/graphics/Painter.h"
#include "platform/graphics/TextMeasurer.h"

namespace platform {

namespace {

// The bar's own look for a titled item: a dark rounded button.
class PlainBarButton final : public Button {
public:
    using Button::Button;
    // Darker when highlighted, and faded when looksDisabled. The half-point inset keeps the 1-wide
    // stroke inside rect.
    void draw(Painter& painter, Rect const& rect) override
    {
        Color fill = isHighlighted() ? Color::white(0.15) : Color::white(0.3);
        if (looksDisabled())
            fill = fill.withAlpha(kDisabledAlpha);
        painter.fill(Path::roundedRect(rect.insetBy(0.5, 0.5), 5), fill);
        painter.stroke(Path::roundedRect(rect.insetBy(0.5, 0.5), 5), Color::white(0.1), 1);
        Button::draw(painter, rect);
    }
};

}

BarButtonItem::BarButtonItem(std::shared_ptr<View> customView)
    : m_customView(std::move(customView))
{
}

BarButtonItem::BarButtonItem(std::string title, std::weak_ptr<void> target, Control::Action action)
    : m_title(std::move(title))
    , m_target(std::move(target))
    , m_action(std::move(action))
{
}

void BarButtonItem::setEnabled(bool enabled)
{
    m_enabled = enabled;
    // Reaches a custom view only when it is a Control. After view has built the button, the built
    // button follows too.
    if (auto control = std::dynamic_pointer_cast<Control>(m_customView))
        control->setEnabled(enabled);
}

std::shared_ptr<View> BarButtonItem::view()
{
    if (m_customView)
        return m_customView;
    auto button = std::make_shared<PlainBarButton>();
    button->titleLabel().setFont(Font::boldSystem(12));
    button->setTitle(m_title);
    // The title's width plus 20, at least 50. A title that measures 18 gives 38, which is raised
    // to 50. The height is always 30.
    double width = TextMeasurer::shared().widthOf(m_title, Font::boldSystem(12)) + 20;
    button->setFrame({ 0, 0, std::max(width, 50.0), 30 });
    button->setEnabled(m_enabled);
    // Without an action the button is built but sends nothing.
    if (m_action)
        button->addTarget(m_target, TouchUpInside, m_action);
    m_customView = button;
    return m_customView;
}

}
