/*
 * Builds and lays out one table row. Child views (labels, image, accessory mark, separator, delete
 * button, selected background) are made lazily by their getters or setters, which only store them
 * and call setNeedsLayout. layoutSubviews then inserts each present view at the next stacking
 * index and gives it its frame, so a new view appears only after a layout pass. Selection and
 * highlight share one look, computed in updateSelectedLook. The delete button and the separator
 * are driven by TableView through its friend access.
 */
#include "TableViewCell.h"

#include "Animator.h"
#include "Button.h"
#include "Screen.h"
#include "TableView.h"

#include "platform/graphics/Painter.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// kAccessoryWidth is both the mark's size and the room contentFrame keeps free for it. kMargin
// pads the left and right edges and the gap beside the image.
constexpr double kAccessoryWidth = 20;
constexpr double kDeleteButtonWidth = 64;
constexpr double kMargin = 10;

// The chevron or tick of a standard accessory.
class AccessoryMark final : public View {
public:
    // Touches pass through the mark to the cell because user interaction is off, and it is drawn
    // over the cell's own background because it is not opaque.
    explicit AccessoryMark(TableViewCellAccessoryType type)
        : View(Rect { 0, 0, kAccessoryWidth, kAccessoryWidth })
        , m_type(type)
    {
        setOpaque(false);
        setUserInteractionEnabled(false);
    }

    void draw(Painter& painter, Rect const& rect) override
    {
        Path mark;
        // A tick: a short stroke down from the left middle, then a long one up to the top right.
        if (m_type == TableViewCellAccessoryType::Checkmark) {
            mark.moveTo({ rect.x() + 4, rect.midY() });
            mark.lineTo({ rect.x() + 8, rect.midY() + 5 });
            mark.lineTo({ rect.maxX() - 4, rect.y() + 4 });
            painter.stroke(mark, Color::rgb(0.2, 0.3, 0.5), 2.5);
            return;
        }
        // Otherwise a chevron pointing right, 6 points wide and 12 tall, centred in the rect.
        mark.moveTo({ rect.midX() - 3, rect.midY() - 6 });
        mark.lineTo({ rect.midX() + 3, rect.midY() });
        mark.lineTo({ rect.midX() - 3, rect.midY() + 6 });
        painter.stroke(mark, Color::gray(), 3);
    }

private:
    TableViewCellAccessoryType m_type;
};

}

// Starts screen-wide and 44 tall until the table gives it a frame. The content view is transparent
// so the background and selected-background views show through it.
TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect { 0, 0, Screen::bounds().width(), 44 })
    , m_style(style)
    , m_reuseIdentifier(std::move(reuseIdentifier))
    , m_contentView(std::make_shared<View>(Rect { 0, 0, Screen::bounds().width(), 44 }))
{
    setBackgroundColor(Color::whiteColor());
    m_contentView->setOpaque(false);
    m_contentView->setBackgroundColor(Color::clear());
}

// Subtitle uses an 18-point title, other styles 20. Value2 then replaces that with a small,
// right-aligned coloured title that fits its fixed 67-point column.
std::shared_ptr<Label> const& TableViewCell::textLabel()
{
    if (!m_textLabel) {
        m_textLabel = std::make_shared<Label>();
        m_textLabel->setFont(Font::boldSystem(m_style == TableViewCellStyle::Subtitle ? 18 : 20));
        m_textLabel->setBackgroundColor(Color::clear());
        m_textLabel->setHighlightedTextColor(Color::whiteColor());
        if (m_style == TableViewCellStyle::Value2) {
            m_textLabel->setFont(Font::boldSystem(12));
            m_textLabel->setTextColor(Color::rgb(0.32, 0.4, 0.57));
            m_textLabel->setTextAlignment(TextAlignment::Right);
        }
        m_contentView->addSubview(m_textLabel);
        setNeedsLayout();
    }
    return m_textLabel;
}

std::shared_ptr<Label> const& TableViewCell::detailTextLabel()
{
    // Stays null in the Default style, so callers get a reference to a null pointer there.
    if (!m_detailTextLabel && m_style != TableViewCellStyle::Default) {
        m_detailTextLabel = std::make_shared<Label>();
        m_detailTextLabel->setBackgroundColor(Color::clear());
        m_detailTextLabel->setHighlightedTextColor(Color::whiteColor());
        switch (m_style) {
        case TableViewCellStyle::Value1:
            m_detailTextLabel->setFont(Font::system(17));
            m_detailTextLabel->setTextColor(Color::rgb(0.22, 0.33, 0.53));
            m_detailTextLabel->setTextAlignment(TextAlignment::Right);
            break;
        case TableViewCellStyle::Value2:
            m_detailTextLabel->setFont(Font::boldSystem(15));
            break;
        default:
            m_detailTextLabel->setFont(Font::system(14));
            m_detailTextLabel->setTextColor(Color::gray());
            break;
        }
        m_contentView->addSubview(m_detailTextLabel);
        setNeedsLayout();
    }
    return m_detailTextLabel;
}

std::shared_ptr<ImageView> const& TableViewCell::imageView()
{
    if (!m_imageView) {
        m_imageView = std::make_shared<ImageView>();
        m_contentView->addSubview(m_imageView);
        setNeedsLayout();
    }
    return m_imageView;
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view)
{
    if (m_backgroundView)
        m_backgroundView->removeFromSuperview();
    m_backgroundView = std::move(view);
    setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view)
{
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->removeFromSuperview();
    m_selectedBackgroundView = std::move(view);
    // A view set here is the caller's, so setSelectionStyle will not recolour it. Passing null
    // lets updateSelectedLook make an owned one again.
    m_ownSelectedBackground = false;
    setNeedsLayout();
    updateSelectedLook(false);
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style)
{
    m_selectionStyle = style;
    // Only an owned background follows the selection style; a caller's view keeps its own colour.
    if (m_ownSelectedBackground)
        m_selectedBackgroundView->setBackgroundColor(style == TableViewCellSelectionStyle::Gray ? Color::gray() : Color::rgb(0.02, 0.45, 0.93));
    updateSelectedLook(false);
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type)
{
    m_accessoryType = type;
    if (m_accessoryTypeView)
        m_accessoryTypeView->removeFromSuperview();
    m_accessoryTypeView = type == TableViewCellAccessoryType::None ? nullptr : std::make_shared<AccessoryMark>(type);
    setNeedsLayout();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view)
{
    if (m_accessoryView)
        m_accessoryView->removeFromSuperview();
    m_accessoryView = std::move(view);
    setNeedsLayout();
}

void TableViewCell::setSelected(bool selected, bool animated)
{
    m_selected = selected;
    updateSelectedLook(animated);
}

void TableViewCell::setHighlighted(bool highlighted, bool animated)
{
    m_highlighted = highlighted;
    updateSelectedLook(animated);
}

void TableViewCell::updateSelectedLook(bool animated)
{
    // Selected and highlighted share one look, and the None style suppresses it entirely.
    bool lit = (m_selected || m_highlighted) && m_selectionStyle != TableViewCellSelectionStyle::None;
    for (auto const& label : { m_textLabel, m_detailTextLabel }) {
        if (label)
            label->setHighlighted(lit);
    }
    // The owned background is made here but only enters the view tree in layoutSubviews, which the
    // lit branch below requests.
    if (lit && !m_selectedBackgroundView) {
        m_selectedBackgroundView = std::make_shared<View>();
        m_ownSelectedBackground = true;
        m_selectedBackgroundView->setBackgroundColor(m_selectionStyle == TableViewCellSelectionStyle::Gray ? Color::gray() : Color::rgb(0.02, 0.45, 0.93));
    }
    if (!m_selectedBackgroundView)
        return;
    auto shade = m_selectedBackgroundView;
    // Removing running animations first keeps a fade started by an earlier deselect from dimming
    // the view again.
    if (lit) {
        shade->layer().removeAllAnimations();
        shade->setAlpha(1);
        shade->setHidden(false);
        setNeedsLayout();
        return;
    }
    // With no animation, or nothing visible to fade, the view is simply hidden.
    if (!animated || shade->isHidden()) {
        shade->setHidden(true);
        return;
    }
    // The completion keeps only weak pointers. If the cell or view is gone, or the row was lit
    // again during the 0.3-second fade, it leaves the view alone. Otherwise it hides the view and
    // restores alpha to 1 for the next time it shows.
    std::weak_ptr<View> weakShade = shade;
    std::weak_ptr<View> weakSelf = weak_from_this();
    Animator::animate(
        0.3, [shade] { shade->setAlpha(0); }, [weakShade, weakSelf](bool) {
        auto view = weakShade.lock();
        auto self = std::static_pointer_cast<TableViewCell>(weakSelf.lock());
        if (!view || !self || self->m_selected || self->m_highlighted)
            return;
        view->setHidden(true);
        view->setAlpha(1); });
}

std::shared_ptr<TableView> TableViewCell::tableView() const
{
    // Null when the cell has no superview or its superview is not a TableView.
    return std::dynamic_pointer_cast<TableView>(superview());
}

void TableViewCell::prepareForReuse()
{
    hideDeleteConfirmation();
    m_highlighted = false;
    m_selected = false;
    // Called after both flags are cleared, so the reused cell shows no selected look and no fade.
    updateSelectedLook(false);
    setAlpha(1);
    // Drops any animation still running on the cell itself before it is handed out again.
    layer().removeAllAnimations();
}

void TableViewCell::showDeleteConfirmation(std::string const& title, std::function<void()> confirm)
{
    // A second call while a button shows is ignored, so the first title and confirm action stay.
    if (m_deleteButton)
        return;
    m_deleteButton = std::make_shared<Button>();
    m_deleteButton->setTitle(title);
    m_deleteButton->setTitleColor(Color::whiteColor());
    m_deleteButton->titleLabel().setFont(Font::boldSystem(14));
    m_deleteButton->setBackgroundColor(Color::rgb(0.8, 0.1, 0.1));
    m_deleteButton->setCornerRadius(5);
    // The action owns the confirm callback and runs it on a touch-up inside the button.
    m_deleteButton->addTarget(weak_from_this(), TouchUpInside, [confirm = std::move(confirm)](Control&) { confirm(); });
    addSubview(m_deleteButton);
    setNeedsLayout();
    // Laying out at once narrows the content view and hides the accessory before the next frame.
    layoutIfNeeded();
}

void TableViewCell::hideDeleteConfirmation()
{
    if (!m_deleteButton)
        return;
    m_deleteButton->removeFromSuperview();
    m_deleteButton = nullptr;
    setNeedsLayout();
}

void TableViewCell::setSeparator(TableViewCellSeparatorStyle style, Color const& color)
{
    // Either no style or a clear colour removes the separator rather than drawing it invisibly.
    if (style == TableViewCellSeparatorStyle::None || color.isClear()) {
        if (m_separatorView)
            m_separatorView->removeFromSuperview();
        m_separatorView = nullptr;
        return;
    }
    if (!m_separatorView) {
        m_separatorView = std::make_shared<View>();
        m_separatorView->setUserInteractionEnabled(false);
    }
    m_separatorView->setBackgroundColor(color);
    setNeedsLayout();
}

Rect TableViewCell::contentFrame() const
{
    Rect area = bounds();
    area.origin = {};
    double right = 0;
    // An accessory view's width takes precedence over the standard mark. For example, a 320-wide
    // cell with a mark reserves 30, leaving content 290 wide.
    if (m_accessoryView)
        right = m_accessoryView->frame().width() + kMargin;
    else if (m_accessoryTypeView)
        right = kAccessoryWidth + kMargin;
    // The delete button replaces any accessory's room: 320 − 74 gives 246, and the result is
    // clamped at 0.
    if (m_deleteButton)
        right = kDeleteButtonWidth + kMargin;
    return { 0, 0, std::max(0.0, area.width() - right), area.height() };
}

void TableViewCell::layoutLabels(Rect const& content)
{
    double left = kMargin;
    // The image keeps its natural size, sits at the content's left edge and is centred vertically;
    // the labels start 10 points past it.
    if (m_imageView && m_imageView->image()) {
        Size size = m_imageView->sizeThatFits({});
        m_imageView->setFrame({ 0, (content.height() - size.height) / 2, size.width, size.height });
        left = size.width + kMargin;
    }
    // Example: content 290 wide with no image gives left 10 and a label width of 270.
    double width = std::max(0.0, content.width() - left - kMargin);
    switch (m_style) {
    case TableViewCellStyle::Default:
        if (m_textLabel)
            m_textLabel->setFrame({ left, 0, width, content.height() });
        break;
    case TableViewCellStyle::Value1: {
        // The title takes the room its text needs; the detail the rest.
        double titleWidth = 0;
        if (m_textLabel) {
            // The title is rounded up to whole points and capped at the full width, so the
            // detail's share never goes negative.
            titleWidth = std::min(width, std::ceil(m_textLabel->sizeThatFits({ width, content.height() }).width));
            m_textLabel->setFrame({ left, 0, titleWidth, content.height() });
        }
        if (m_detailTextLabel)
            m_detailTextLabel->setFrame({ left + titleWidth, 0, std::max(0.0, width - titleWidth), content.height() });
        break;
    }
    // Value2 uses fixed columns: a 67-point title, a 6-point gap, then the detail from left + 73.
    case TableViewCellStyle::Value2:
        if (m_textLabel)
            m_textLabel->setFrame({ left, 0, 67, content.height() });
        if (m_detailTextLabel)
            m_detailTextLabel->setFrame({ left + 73, 0, std::max(0.0, width - 73), content.height() });
        break;
    // The title fills the top half from y 2 and the detail the bottom half, ending 2 points above
    // the bottom.
    case TableViewCellStyle::Subtitle:
        if (m_textLabel)
            m_textLabel->setFrame({ left, 2, width, content.height() / 2 });
        if (m_detailTextLabel)
            m_detailTextLabel->setFrame({ left, content.height() / 2, width, content.height() / 2 - 2 });
        break;
    }
}

void TableViewCell::layoutSubviews()
{
    Rect area { 0, 0, bounds().width(), bounds().height() };
    // Back to front: background, selected background, content, accessory,
    // separator, delete button.
    std::size_t index = 0;
    // Each present view is inserted at the next index, so stacking follows the order of the calls
    // below, whatever order the views were added in.
    auto place = [&](std::shared_ptr<View> const& view, Rect const& frame) {
        if (!view)
            return;
        view->setFrame(frame);
        insertSubview(view, index++);
    };
    place(m_backgroundView, area);
    place(m_selectedBackgroundView, area);
    Rect content = contentFrame();
    place(m_contentView, content);
    layoutLabels(content);
    auto accessory = m_accessoryView ? m_accessoryView : m_accessoryTypeView;
    // While the delete button shows, the accessory is taken out. It returns on the first layout
    // after the button is hidden.
    if (accessory && !m_deleteButton) {
        Size size = accessory->frame().size;
        place(accessory, { area.width() - kMargin - size.width, (area.height() - size.height) / 2, size.width, size.height });
    } else if (accessory) {
        accessory->removeFromSuperview();
    }
    // One device pixel: 0.5 points tall on a scale-2 screen, along the bottom edge.
    double hairline = 1 / Screen::scale();
    place(m_separatorView, { 0, area.height() - hairline, area.width(), hairline });
    if (m_deleteButton)
        place(m_deleteButton, { area.width() - kDeleteButtonWidth - kMargin / 2, (area.height() - 30) / 2, kDeleteButtonWidth, 30 });
}

}
