#pragma once

#include "DesignerPickerOptionDelegate.h"
#include "DesignerPickerTextField.h"

#include "platform/ui/CollectionViewCell.h"

#include <memory>
#include <optional>
#include <string>

// The rename cell ("Rename Icon"): a field holding the icon's title, at
// most 40 UTF-16 units long, that falls back to the application's own title
// when it is left blank. Option type 0, the icon's title, is the only one.
class DesignerPickerOptionCell : public platform::CollectionViewCell, public platform::TextFieldDelegate {
public:
    static constexpr std::size_t kMaximumLength = 40;

    // Made through make(), which makes the cell its field's delegate.
    explicit DesignerPickerOptionCell(platform::Rect const& frame);
    static std::shared_ptr<DesignerPickerOptionCell> make(platform::Rect const& frame);

    std::shared_ptr<DesignerPickerOptionDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<DesignerPickerOptionDelegate> delegate) { m_delegate = std::move(delegate); }
    int optionType() const { return m_optionType; }
    void setOptionType(int optionType) { m_optionType = optionType; }
    void setDefaultOptionValue(std::string value);
    void setUserDefinedOptionValue(std::optional<std::string> value);

    DesignerPickerTextField& textField() const { return *m_textField; }

    bool shouldChangeCharactersInRange(platform::TextField& field, platform::TextRange range, std::string const& replacement) override;
    bool textFieldShouldReturn(platform::TextField& field) override;
    void textFieldDidEndEditing(platform::TextField& field) override;

private:
    std::weak_ptr<DesignerPickerOptionDelegate> m_delegate;
    int m_optionType { 0 };
    std::shared_ptr<DesignerPickerTextField> m_textField;
    std::string m_defaultOptionValue;
    std::optional<std::string> m_userDefinedOptionValue;
};
