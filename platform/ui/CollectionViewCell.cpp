/*
 * The cell owns a clear content view sized to its frame and keeps optional background and
 * selected-background views stacked behind it. Selection and highlight share one rule for showing
 * the selected background. Reuse resets both flags, and layout stretches all three views to the
 * cell's bounds.
 */
#include "CollectionViewCell.h"

namespace platform {

CollectionViewCell::CollectionViewCell()
    : CollectionViewCell(Rect {})
{
}

CollectionViewCell::CollectionViewCell(Rect const& frame)
    : CollectionReusableView(frame)
    , m_contentView(std::make_shared<View>(Rect { {}, frame.size }))
{
    m_contentView->setBackgroundColor(Color::clear());
    addSubview(m_contentView);
}

void CollectionViewCell::setBackgroundView(std::shared_ptr<View> view)
{
    if (m_backgroundView)
        m_backgroundView->removeFromSuperview();
    m_backgroundView = std::move(view);
    if (m_backgroundView)
        insertSubview(m_backgroundView, 0);
    setNeedsLayout();
}

void CollectionViewCell::setSelectedBackgroundView(std::shared_ptr<View> view)
{
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->removeFromSuperview();
    m_selectedBackgroundView = std::move(view);
    if (m_selectedBackgroundView)
        insertSubviewBelow(m_selectedBackgroundView, *m_contentView);
    updateSelectedLook();
    setNeedsLayout();
}

void CollectionViewCell::setSelected(bool selected)
{
    m_selected = selected;
    updateSelectedLook();
}

void CollectionViewCell::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    updateSelectedLook();
}

void CollectionViewCell::updateSelectedLook()
{
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->setHidden(!m_selected && !m_highlighted);
    setNeedsDisplay();
}

void CollectionViewCell::prepareForReuse()
{
    CollectionReusableView::prepareForReuse();
    // Each setter calls updateSelectedLook, so the selected background ends up hidden.
    setHighlighted(false);
    setSelected(false);
}

void CollectionViewCell::layoutSubviews()
{
    Rect area = bounds();
    m_contentView->setFrame(area);
    if (m_backgroundView)
        m_backgroundView->setFrame(area);
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->setFrame(area);
}

}
