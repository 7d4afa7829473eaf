/*
 * Lays out a navigation bar from its stack of items. Each layout drops the views placed before,
 * then places the top item's left view or a back button, its right view, and its own title view or
 * the shared title label, each centred vertically. setItems gives every item a change handler that
 * re-lays the bar, and lays it out at once. Drawing uses the background image, else the
 * process-wide own drawing, else the tint, then puts the shadow image below the bar.
 */
#include "NavigationBar.h"

#include "platform/graphics/Painter.h"
#include "platform/graphics/TextMeasurer.h"

#include <algorithm>
#include <cmath>

namespace platform {

NavigationBar::NavigationBar()
    : View(Rect { 0, 0, 320, kHeight })
    , m_titleLabel(std::make_shared<Label>())
{
    // The title label is styled once: clear background, bold 20-point white centred text with a
    // half-black shadow.
    m_titleLabel->setBackgroundColor(Color::clear());
    m_titleLabel->setFont(Font::boldSystem(20));
    m_titleLabel->setTextColor(Color::whiteColor());
    m_titleLabel->setShadowColor(Color::black().withAlpha(0.5));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
}

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items)
{
    // Old items lose their handlers, so an item no longer on the bar cannot re-lay it.
    for (auto const& item : m_items)
        item->setChangeHandler(nullptr);
    m_items = std::move(items);
    // Weak, so the items' handlers do not keep the bar alive.
    std::weak_ptr<View> self = weak_from_this();
    for (auto const& item : m_items) {
        item->setChangeHandler([self] {
            if (auto bar = self.lock())
                bar->setNeedsLayout();
        });
    }
    setNeedsLayout();
    // Laid out at once, so leftView(), titleView() and the rest reflect the new items as soon as
    // this returns.
    layoutIfNeeded();
}

void NavigationBar::setBackgroundImage(std::shared_ptr<Image> image)
{
    m_backgroundImage = std::move(image);
    setNeedsDisplay();
}

void NavigationBar::setShadowImage(std::shared_ptr<Image> image)
{
    m_shadowImage = std::move(image);
    setNeedsDisplay();
}

void NavigationBar::setTintColor(Color const& color)
{
    m_tint = color;
    setNeedsDisplay();
}

void NavigationBar::place(std::shared_ptr<View> const& view, double x)
{
    Rect frame = view->frame();
    // Centred vertically and rounded to a whole point: a 30-high view in a 44-high bar gets y = 7.
    view->setFrame({ x, std::round((bounds().height() - frame.height()) / 2), frame.width(), frame.height() });
    addSubview(view);
}

void NavigationBar::layoutSubviews()
{
    for (auto* slot : { &m_leftView, &m_rightView, &m_titleView }) {
        // Only removed while it is still this bar's subview; a view moved elsewhere is left where
        // it is.
        if (*slot && (*slot)->superview().get() == this)
            (*slot)->removeFromSuperview();
        slot->reset();
    }
    auto top = topItem();
    if (!top)
        return;

    double width = bounds().width();
    if (auto left = top->leftBarButtonItem()) {
        m_leftView = left->view();
    } else if (m_items.size() > 1 && !top->hidesBackButton()) {
        // The back button is built once and reused; its handler reaches the bar weakly.
        if (!m_backButton) {
            m_backButton = std::make_shared<Button>();
            m_backButton->titleLabel().setFont(Font::boldSystem(12));
            m_backButton->setBackgroundColor(Color::white(0.25));
            m_backButton->setCornerRadius(5);
            std::weak_ptr<View> self = weak_from_this();
            m_backButton->addTarget(self, TouchUpInside, [self](Control&) {
                auto bar = std::static_pointer_cast<NavigationBar>(self.lock());
                if (bar && bar->onBack)
                    bar->onBack();
            });
        }
        // Titled after the item beneath the top one, or "Back" when that title is empty.
        std::string title = m_items[m_items.size() - 2]->title();
        if (title.empty())
            title = "Back";
        m_backButton->setTitle(title);
        // Text width plus 20, at most 100: a 50-wide title gives a 70-wide button.
        double buttonWidth = std::min(TextMeasurer::shared().widthOf(title, Font::boldSystem(12)) + 20, 100.0);
        m_backButton->setFrame({ 0, 0, buttonWidth, 30 });
        m_leftView = m_backButton;
    }
    if (auto right = top->rightBarButtonItem())
        m_rightView = right->view();

    double leftEdge = 5;
    double rightEdge = width - 5;
    if (m_leftView) {
        place(m_leftView, 5);
        leftEdge = m_leftView->frame().maxX() + 5;
    }
    if (m_rightView) {
        place(m_rightView, width - 5 - m_rightView->frame().width());
        rightEdge = m_rightView->frame().x() - 5;
    }
    if (auto custom = top->titleView()) {
        m_titleView = custom;
        // A custom title view is centred on the whole bar, whatever the side views take.
        place(custom, std::round((width - custom->frame().width()) / 2));
        return;
    }
    if (top->title().empty())
        return;
    // Centred on the bar when the side views leave room, else between them.
    double room = std::max(rightEdge - leftEdge, 0.0);
    double textWidth = std::min(TextMeasurer::shared().widthOf(top->title(), m_titleLabel->font()), room);
    // With width 320, a left view ending at 75 (leftEdge 80), rightEdge 315 and textWidth 200, the
    // centred x of 60 is clamped up to 80.
    double x = std::clamp((width - textWidth) / 2, leftEdge, std::max(rightEdge - textWidth, leftEdge));
    m_titleLabel->setText(top->title());
    m_titleLabel->setFrame({ x, 0, textWidth, bounds().height() });
    m_titleView = m_titleLabel;
    addSubview(m_titleLabel);
}

namespace {

NavigationBar::OwnDrawing& ownDrawing()
{
    // One drawing shared by every bar, held for the life of the process.
    static NavigationBar::OwnDrawing drawing;
    return drawing;
}

}

void NavigationBar::setOwnDrawing(OwnDrawing drawing)
{
    ownDrawing() = std::move(drawing);
}

void NavigationBar::draw(Painter& painter, Rect const& rect)
{
    if (m_backgroundImage)
        painter.drawImage(*m_backgroundImage, rect);
    else if (ownDrawing())
        ownDrawing()(*this, painter);
    else
        painter.fill(rect, m_tint);
    if (m_shadowImage)
        painter.drawImage(*m_shadowImage, { rect.x(), rect.maxY(), rect.width(), m_shadowImage->size().height });
}

}
