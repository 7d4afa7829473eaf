/*
 * Builds one row of the save form and keeps its text within a length limit. setCellType() picks
 * what shows: the title field and description for type 0, the category label for 1, the public
 * switch for 2. Edits to either text go through acceptsChange(). The description holds grey
 * placeholder text while empty, and the form hears through its delegate when the keyboard comes
 * and goes. Cells come from make(), which wires the text delegates.
 */
#include "DesignerSaveTableViewCell.h"

#include "platform/ui/TextRange.h"

using namespace platform;

namespace {

Color fieldColor() { return Color::rgb(30 / 255.0, 31 / 255.0, 32 / 255.0); }
// Typed text has the title's light grey; the description's placeholder is
// darker.
Color const kTypedTextColor = Color::rgb(193 / 255.0, 194 / 255.0, 196 / 255.0);
Color const kPlaceholderColor = Color::white(106 / 255.0);

// The title field and the description text keep to one rule.
template <typename Editable>
bool keepsToLengthRule(Editable& editable)
{
    // The text as it stands before this edit is measured; the incoming replacement is not looked
    // at.
    std::string text = editable.text();
    if (DesignerSaveTableViewCell::acceptsChange(text))
        return true;
    // Text that was too long has already been cut by acceptsChange() and is written back, and the
    // edit itself is refused.
    editable.setText(std::move(text));
    return false;
}

}

std::shared_ptr<DesignerSaveTableViewCell> DesignerSaveTableViewCell::make(std::string reuseIdentifier)
{
    // The delegates are set here and not in the constructor, because a weak_ptr to the cell needs
    // the shared_ptr that make_shared returns.
    auto cell = std::make_shared<DesignerSaveTableViewCell>(std::move(reuseIdentifier));
    cell->m_titleTextField->setDelegate(std::weak_ptr<TextFieldDelegate>(cell));
    cell->m_descriptionTextView->setDelegate(std::weak_ptr<TextViewDelegate>(cell));
    return cell;
}

DesignerSaveTableViewCell::DesignerSaveTableViewCell(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier))
{
    setBackgroundColor(Color::clear());
    setOpaque(false);
    setSelectionStyle(TableViewCellSelectionStyle::None);
    // Every frame below is placed from this width once; layoutSubviews() later resizes only
    // m_cellView.
    double const width = contentView()->bounds().width();

    m_cellView = std::make_shared<DesignerSaveTableViewCellView>(contentView()->bounds());
    m_cellView->setBackgroundColor(Color::clear());
    m_cellView->setOpaque(false);
    contentView()->addSubview(m_cellView);

    m_titleTextField = std::make_shared<DesignerSaveTextField>(Rect { 10, 15, width - 20, 35 });
    m_titleTextField->setFont(Font::boldSystem(16));
    m_titleTextField->setTextColor(kTypedTextColor);
    m_titleTextField->setPlaceholder("Title");
    m_titleTextField->setBackgroundColor(fieldColor());
    m_titleTextField->setReturnKeyType(ReturnKeyType::Next);
    contentView()->addSubview(m_titleTextField);

    m_descriptionTextView = std::make_shared<TextView>(Rect { 11, 54, width - 22, 116 });
    m_descriptionTextView->setFont(Font::system(14));
    m_descriptionTextView->setTextAlignment(TextAlignment::Left);
    m_descriptionTextView->setBackgroundColor(fieldColor());
    // The placeholder is real text in a darker colour, which textViewDidBeginEditing() clears.
    m_descriptionTextView->setText(kDescriptionPlaceholder);
    m_descriptionTextView->setTextColor(kPlaceholderColor);
    contentView()->addSubview(m_descriptionTextView);

    m_category = std::make_shared<Label>(Rect { width - 179, 21, 155, 25 });
    m_category->setBackgroundColor(Color::clear());
    m_category->setOpaque(false);
    m_category->setFont(Font::boldSystem(16));
    m_category->setTextColor(Color::rgb(90 / 255.0, 92 / 255.0, 96 / 255.0));
    m_category->setHighlightedTextColor(Color::whiteColor());
    m_category->setShadowColor(Color::black());
    m_category->setShadowOffset({ 0, -1 });
    m_category->setTextAlignment(TextAlignment::Right);
    m_category->setText(kNoCategoryText);
    contentView()->addSubview(m_category);

    m_publicSwitch = std::make_shared<Switch>();
    Rect switchFrame = m_publicSwitch->frame();
    m_publicSwitch->setFrame({ width - 100, 21, switchFrame.width(), switchFrame.height() });
    m_publicSwitch->setOn(true);
    contentView()->addSubview(m_publicSwitch);

    // Type 0 by default: title and description shown, category and switch hidden.
    setCellType(0);
}

void DesignerSaveTableViewCell::setCellType(int cellType)
{
    m_cellType = cellType;
    m_cellView->setCellType(cellType);
    // Any type other than 0, 1 or 2 hides every control.
    m_titleTextField->setHidden(cellType != 0);
    m_descriptionTextView->setHidden(cellType != 0);
    m_category->setHidden(cellType != 1);
    m_publicSwitch->setHidden(cellType != 2);
}

void DesignerSaveTableViewCell::setCategory(std::string text) { m_category->setText(std::move(text)); }

// Both may run while the base cell is still being made.
void DesignerSaveTableViewCell::setNeedsDisplay()
{
    TableViewCell::setNeedsDisplay();
    if (m_cellView)
        m_cellView->setNeedsDisplay();
}

void DesignerSaveTableViewCell::setFrame(Rect const& frame)
{
    TableViewCell::setFrame(frame);
    // Each new frame forces a layout pass, so m_cellView follows the content view's size.
    setNeedsLayout();
}

void DesignerSaveTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    if (m_cellView)
        m_cellView->setFrame(contentView()->bounds());
}

void DesignerSaveTableViewCell::setSelected(bool selected, bool animated)
{
    TableViewCell::setSelected(selected, animated);
    // Selection and highlight share followSelection(), so the category row looks pressed while it
    // is touched as well as when it is selected.
    followSelection(selected);
}

void DesignerSaveTableViewCell::setHighlighted(bool highlighted, bool animated)
{
    TableViewCell::setHighlighted(highlighted, animated);
    followSelection(highlighted);
}

void DesignerSaveTableViewCell::followSelection(bool selected)
{
    // Only the category row looks pressed: the others are entries, not buttons.
    if (m_cellType != 1)
        return;
    m_cellView->setSelected(selected);
    m_cellView->setNeedsDisplay();
    // The chosen category's dark grey would be lost on the pressed blue.
    m_category->setHighlighted(selected);
}

void DesignerSaveTableViewCell::dismissKeyboard()
{
    // Both are resigned, whichever of them holds the keyboard.
    m_titleTextField->resignFirstResponder();
    m_descriptionTextView->resignFirstResponder();
}

bool DesignerSaveTableViewCell::acceptsChange(std::string& text)
{
    // Length counts UTF-16 units, so an emoji of four UTF-8 bytes counts as two; over the limit,
    // the text is cut at the byte offset TextRange gives for kCutLength units.
    if (TextRange::utf16Length(text) <= kLengthLimit)
        return true;
    text.resize(TextRange::fittingByteOffset(text, kCutLength));
    return false;
}

bool DesignerSaveTableViewCell::shouldChangeCharactersInRange(TextField& field, TextRange, std::string const&)
{
    return keepsToLengthRule(field);
}

bool DesignerSaveTableViewCell::textFieldShouldReturn(TextField&)
{
    m_titleTextField->resignFirstResponder();
    // Return, labelled Next, hands focus from the title to the description, whose begin-editing
    // reports the keyboard as visible again.
    m_descriptionTextView->becomeFirstResponder();
    return true;
}

void DesignerSaveTableViewCell::textFieldDidBeginEditing(TextField&)
{
    if (auto form = delegate())
        form->setKeyboardVisible(true);
}

bool DesignerSaveTableViewCell::shouldChangeTextInRange(TextView& view, TextRange, std::string const&)
{
    return keepsToLengthRule(view);
}

void DesignerSaveTableViewCell::textViewDidBeginEditing(TextView& view)
{
    // Cleared only on an exact match, so a description the user typed identical to the placeholder
    // is emptied too.
    if (view.text() == kDescriptionPlaceholder)
        view.setText({});
    // What a person types reads as text, not as the placeholder's grey.
    view.setTextColor(kTypedTextColor);
    if (auto form = delegate())
        form->setKeyboardVisible(true);
}

void DesignerSaveTableViewCell::textViewDidEndEditing(TextView& view)
{
    // An empty description gets the placeholder back, so text() then returns
    // kDescriptionPlaceholder, and whoever reads it must take that as no description.
    if (view.text().empty()) {
        view.setText(kDescriptionPlaceholder);
        view.setTextColor(kPlaceholderColor);
    }
    // Only the description reports the keyboard gone; the title field tells the form only when
    // editing starts.
    if (auto form = delegate())
        form->setKeyboardVisible(false);
}
