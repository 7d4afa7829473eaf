/*
 * Builds the rename cell's panel, title, separator and field, and keeps the field's text in step
 * with two values: the default title and the user's own, which wins while it is set. Edits are
 * capped by length as they are typed. When editing ends, a blank title is put back to the default
 * before the delegate hears the value. make() must be used, because the field's delegate is the
 * cell itself, held weakly through the shared_ptr that owns it.
 */
#include "DesignerPickerOptionCell.h"

#include "platform/graphics/ImageRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>

using namespace platform;

DesignerPickerOptionCell::DesignerPickerOptionCell(Rect const& frame)
    : CollectionViewCell(frame)
{
    auto& content = *contentView();
    double const width = content.bounds().width();
    double const height = content.bounds().height();

    auto background = std::make_shared<ImageView>(Rect { 0, 0, width, height });
    // If the panel picture is missing, the background view is left with no image.
    if (auto panel = ImageRegistry::shared().named("builderPickerOptionsCell.png"))
        background->setImage(panel->stretchable(0, 5));
    content.addSubview(background);

    auto title = std::make_shared<Label>(Rect { 12, 8, 130, 20 });
    title->setText("Rename Icon");
    title->setTextColor(Color::white(0.5));
    title->setFont(Font::boldSystem(14));
    title->setShadowColor(Color::black());
    title->setShadowOffset({ 0, 1 });
    title->setBackgroundColor(Color::rgb(32 / 255.0, 34 / 255.0, 38 / 255.0));
    content.addSubview(title);

    auto separator = std::make_shared<ImageView>(Rect { 1, 35, width - 2, 2 });
    separator->setImage(ImageRegistry::shared().named("profileSeparator.png"));
    content.addSubview(separator);

    // The field is 25 points narrower than the cell: 12 on the left and 13 on the right.
    m_textField = std::make_shared<DesignerPickerTextField>(Rect { 12, 48, width - 25, 33 });
    m_textField->setReturnKeyType(ReturnKeyType::Done);
    m_textField->setTextColor(Color::whiteColor());
    m_textField->setBorderStyle(TextBorderStyle::None);
    m_textField->setBackgroundColor(Color::rgb(30 / 255.0, 31 / 255.0, 32 / 255.0));
    if (auto field = ImageRegistry::shared().named("profileGrayField.png"))
        m_textField->setBackground(field->stretchable(6, 6));
    m_textField->setClearButtonMode(TextFieldViewMode::Always);
    content.addSubview(m_textField);
}

std::shared_ptr<DesignerPickerOptionCell> DesignerPickerOptionCell::make(Rect const& frame)
{
    auto cell = std::make_shared<DesignerPickerOptionCell>(frame);
    // This cannot be done in the constructor, because the weak pointer needs the shared_ptr that
    // already owns the cell.
    cell->m_textField->setDelegate(std::weak_ptr<TextFieldDelegate>(cell));
    return cell;
}

void DesignerPickerOptionCell::setDefaultOptionValue(std::string value)
{
    m_defaultOptionValue = std::move(value);
    // Once the user has set a title, it stays in the field when the default changes.
    if (m_optionType == 0 && !m_userDefinedOptionValue)
        m_textField->setText(m_defaultOptionValue);
}

void DesignerPickerOptionCell::setUserDefinedOptionValue(std::optional<std::string> value)
{
    m_userDefinedOptionValue = std::move(value);
    // A nullopt leaves the field's text as it was; the default is not put back here.
    if (m_optionType == 0 && m_userDefinedOptionValue)
        m_textField->setText(*m_userDefinedOptionValue);
}

bool DesignerPickerOptionCell::shouldChangeCharactersInRange(TextField& field, TextRange range, std::string const& replacement)
{
    // A change that would go past the limit is refused whole, never cut.
    std::size_t const current = TextRange::utf16Length(field.text());
    // Clamped so that a range past the end cannot make the unsigned subtraction wrap. For example,
    // with 38 units, replacing 2 with 4 gives 40 and is allowed; replacing 2 with 5 gives 41 and
    // is refused.
    std::size_t const replaced = std::min(range.length, current);
    return current - replaced + TextRange::utf16Length(replacement) <= kMaximumLength;
}

bool DesignerPickerOptionCell::textFieldShouldReturn(TextField& field)
{
    field.resignFirstResponder();
    return true;
}

void DesignerPickerOptionCell::textFieldDidEndEditing(TextField& field)
{
    // Only plain spaces count as blank here; a title of other white space
    // is the user's to keep.
    std::string withoutSpaces = field.text();
    std::erase(withoutSpaces, ' ');
    if (withoutSpaces.empty())
        field.setText(m_defaultOptionValue);
    // The delegate hears the final text, including a restored default, even when nothing was
    // changed.
    if (auto delegate = m_delegate.lock())
        delegate->optionUpdated(m_optionType, field.text());
}
