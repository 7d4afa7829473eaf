/*
 * Builds the row an empty list shows and keeps its label covering the whole cell. The constructor
 * makes the label and `dequeue` only sets its text, so a reused row keeps the label's look. Both
 * layout and a redisplay stretch the label over the cell's bounds.
 */
#include "NoResultsCell.h"

using namespace platform;

NoResultsCell::NoResultsCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier))
{
    setBackgroundColor(Color::clear());
    setSelectionStyle(TableViewCellSelectionStyle::None);
    // The first frame only fills the content view as it is now; stretchLabel sets the real one
    // later.
    auto label = std::make_shared<NoResultsLabel>(Rect { { 0, 0 }, contentView()->bounds().size });
    label->setFont(Font::system(15));
    label->setTextColor(Color::white(165.0 / 255.0));
    // No line limit, so a long message wraps instead of being cut off.
    label->setNumberOfLines(0);
    label->setBackgroundColor(Color::clear());
    label->setTextAlignment(TextAlignment::Center);
    setNoResultsLabel(std::move(label));
}

std::shared_ptr<NoResultsCell> NoResultsCell::dequeue(TableView& table, std::string const& text)
{
    // A reused cell of another class under this identifier casts to null and a new cell is made
    // instead.
    auto cell = std::dynamic_pointer_cast<NoResultsCell>(table.dequeueReusableCellWithIdentifier(kReuseIdentifier));
    if (!cell)
        cell = std::make_shared<NoResultsCell>(TableViewCellStyle::Default, kReuseIdentifier);
    // Set on the whole table, not on this row.
    table.setSeparatorColor(Color::clear());
    cell->noResultsLabel()->setText(text);
    // Goes through the override below, so the label is stretched over the row's current bounds
    // before the new text draws.
    cell->setNeedsDisplay();
    return cell;
}

void NoResultsCell::setNoResultsLabel(std::shared_ptr<NoResultsLabel> label)
{
    // Takes the old label out of the content view so two labels never overlap; a null label leaves
    // the row empty.
    if (m_noResultsLabel)
        m_noResultsLabel->removeFromSuperview();
    m_noResultsLabel = std::move(label);
    if (m_noResultsLabel)
        contentView()->addSubview(m_noResultsLabel);
}

void NoResultsCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    stretchLabel();
}

void NoResultsCell::setNeedsDisplay()
{
    TableViewCell::setNeedsDisplay();
    stretchLabel();
}

void NoResultsCell::stretchLabel()
{
    // Uses the cell's bounds, not the content view's, so the label fills the row at any height.
    if (m_noResultsLabel)
        m_noResultsLabel->setFrame({ 0, 0, bounds().width(), bounds().height() });
}
