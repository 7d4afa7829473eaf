/*
 * A panel cell for an empty list. A stretched background picture and a centred, wrapping grey
 * label sit in the content view. layoutSubviews resizes both to the content bounds on every pass,
 * so the cell fits whatever size the grid gives it. setEmptyText only replaces the label's text.
 */
#include "DesignerPickerEmptyCell.h"

#include "platform/graphics/ImageRegistry.h"
#include "platform/ui/ImageView.h"

using namespace platform;

DesignerPickerEmptyCell::DesignerPickerEmptyCell(Rect const& frame)
    : CollectionViewCell(frame)
    , m_background(std::make_shared<ImageView>(contentView()->bounds()))
    , m_emptyLabel(std::make_shared<Label>(Rect {}))
{
    if (auto panel = ImageRegistry::shared().named("builderPickerOptionsCell.png"))
        m_background->setImage(panel->stretchable(0, 5));
    contentView()->addSubview(m_background);

    m_emptyLabel->setBackgroundColor(Color::clear());
    m_emptyLabel->setFont(Font::system(14));
    m_emptyLabel->setTextColor(Color::rgb(163 / 255.0, 163 / 255.0, 163 / 255.0));
    m_emptyLabel->setTextAlignment(TextAlignment::Center);
    m_emptyLabel->setShadowColor(Color::black());
    m_emptyLabel->setShadowOffset({ 0, -1 });
    // Zero lines lets a long message wrap onto as many lines as fit.
    m_emptyLabel->setNumberOfLines(0);
    contentView()->addSubview(m_emptyLabel);
    // The label starts with an empty frame, so the first layout runs here to give it a size before
    // the grid lays the cell out.
    layoutSubviews();
}

void DesignerPickerEmptyCell::setEmptyText(std::string text)
{
    m_emptyLabel->setText(std::move(text));
}

void DesignerPickerEmptyCell::layoutSubviews()
{
    CollectionViewCell::layoutSubviews();
    // The grid sizes the cell for each list and kind after making it.
    Rect const content = contentView()->bounds();
    m_background->setFrame(content);
    // The text stays 5 points clear of the panel's bottom. For example, 300x100 content gives a
    // 300x95 label.
    m_emptyLabel->setFrame({ 0, 0, content.width(), content.height() - 5 });
}
