/*
 * Builds toolbar entries and the drawn buttons they carry. The factory functions set each item's
 * kind, width and view. button() pairs an item with a glyph control that draws its shape from the
 * kind and sends the given action on touch-up inside. Toolbar reads width() and view() to lay
 * items out, and setEnabled passes the flag on to the view when that view is a control.
 */
#include "ToolbarItem.h"

#include "platform/graphics/Painter.h"
#include "platform/graphics/Path.h"

#include <cmath>
#include <numbers>

namespace platform {

namespace {

// The platform's drawn bar buttons: a white glyph that dims while the
// button is disabled and darkens while pressed.
class ToolbarGlyphButton final : public Control {
public:
    ToolbarGlyphButton(ToolbarItem::Kind kind)
        : Control(Rect { 0, 0, ToolbarItem::kButtonWidth, 30 })
        , m_kind(kind)
    {
    }

    void draw(Painter& painter, Rect const&) override
    {
        // A disabled state wins over a highlighted one, so a disabled button never shows the
        // pressed shade.
        Color const colour = !isEnabled() ? Color::white(1, 0.35) : isHighlighted() ? Color::white(0.7)
                                                                                    : Color::whiteColor();
        // Every glyph is drawn in points relative to this centre, so it stays centred whatever
        // frame the layout gives the button.
        Point const c { bounds().width() / 2, bounds().height() / 2 };
        Path path;
        switch (m_kind) {
        case ToolbarItem::Kind::Back:
            path.moveTo({ c.x - 8, c.y });
            path.lineTo({ c.x + 7, c.y - 9 });
            path.lineTo({ c.x + 7, c.y + 9 });
            path.close();
            painter.fill(path, colour);
            return;
        case ToolbarItem::Kind::Forward:
            path.moveTo({ c.x + 8, c.y });
            path.lineTo({ c.x - 7, c.y - 9 });
            path.lineTo({ c.x - 7, c.y + 9 });
            path.close();
            painter.fill(path, colour);
            return;
        // An open ring of radius 8 is stroked around the centre, with a filled triangle near its
        // top as the arrow head.
        case ToolbarItem::Kind::Refresh: {
            double const pi = std::numbers::pi;
            path.arc(c, 8, -pi / 2 + 0.5, pi * 1.5 - 0.2);
            painter.stroke(path, colour, 2.5);
            Path head;
            head.moveTo({ c.x - 1, c.y - 13 });
            head.lineTo({ c.x + 6, c.y - 8 });
            head.lineTo({ c.x - 1, c.y - 3 });
            head.close();
            painter.fill(head, colour);
            return;
        }
        // An open box with a gap in its top edge, with an arrow rising out of the gap.
        case ToolbarItem::Kind::Action: {
            Path box;
            box.moveTo({ c.x - 4, c.y - 3 });
            box.lineTo({ c.x - 9, c.y - 3 });
            box.lineTo({ c.x - 9, c.y + 9 });
            box.lineTo({ c.x + 9, c.y + 9 });
            box.lineTo({ c.x + 9, c.y - 3 });
            box.lineTo({ c.x + 4, c.y - 3 });
            painter.stroke(box, colour, 2);
            Path arrow;
            arrow.moveTo({ c.x, c.y + 4 });
            arrow.lineTo({ c.x, c.y - 10 });
            arrow.moveTo({ c.x - 4, c.y - 6 });
            arrow.lineTo({ c.x, c.y - 10 });
            arrow.lineTo({ c.x + 4, c.y - 6 });
            painter.stroke(arrow, colour, 2);
            return;
        }
        // Kinds without a drawing case leave the button blank.
        default:
            return;
        }
    }

private:
    ToolbarItem::Kind m_kind;
};

}

ToolbarItem::ToolbarItem(Kind kind)
    : m_kind(kind)
{
}

std::shared_ptr<ToolbarItem> ToolbarItem::fixedSpace(double width)
{
    auto item = std::make_shared<ToolbarItem>(Kind::FixedSpace);
    item->m_width = width;
    return item;
}

std::shared_ptr<ToolbarItem> ToolbarItem::flexibleSpace()
{
    return std::make_shared<ToolbarItem>(Kind::FlexibleSpace);
}

// The glyph's frame and the item's width are both kButtonWidth, so the bar reserves exactly the
// room the button draws in.
std::shared_ptr<ToolbarItem> ToolbarItem::button(Kind kind, std::weak_ptr<void> target, Control::Action action)
{
    auto item = std::make_shared<ToolbarItem>(kind);
    auto glyph = std::make_shared<ToolbarGlyphButton>(kind);
    glyph->addTarget(std::move(target), TouchUpInside, std::move(action));
    item->m_view = glyph;
    item->m_width = kButtonWidth;
    return item;
}

std::shared_ptr<ToolbarItem> ToolbarItem::custom(std::shared_ptr<View> view)
{
    auto item = std::make_shared<ToolbarItem>(Kind::Custom);
    item->m_view = std::move(view);
    return item;
}

double ToolbarItem::width() const
{
    // A custom item's width is read from its view's current frame each time, so resizing the view
    // changes the bar's next layout. With no view, the item takes no room.
    if (m_kind == Kind::Custom)
        return m_view ? m_view->frame().width() : 0;
    return m_width;
}

void ToolbarItem::setEnabled(bool enabled)
{
    m_enabled = enabled;
    // The flag is always stored, but only a view that is a Control is told; spaces and plain
    // custom views just keep the flag.
    if (auto control = std::dynamic_pointer_cast<Control>(m_view))
        control->setEnabled(enabled);
}

}
