#pragma once

#include "DesignerSaveCellDelegate.h"
#include "DesignerSaveTableViewCellView.h"
#include "DesignerSaveTextField.h"

#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextView.h"

#include <memory>
#include <string>

// One row of the New Theme form. Every row holds all the entries; its type
// shows those of its row: 0 the title and the description, 1 the chosen
// category, 2 the Public switch. It keeps both texts to the length rule and
// tells its form when a keyboard comes and goes.
class DesignerSaveTableViewCell : public platform::TableViewCell,
                                  public platform::TextFieldDelegate,
                                  public platform::TextViewDelegate {
public:
    static constexpr char const* kDescriptionPlaceholder = "Description of your theme...";
    static constexpr char const* kNoCategoryText = "Choose";
    // A text holding more than this refuses every change and is cut short.
    static constexpr std::size_t kLengthLimit = 100;
    static constexpr std::size_t kCutLength = 99;

    static std::shared_ptr<DesignerSaveTableViewCell> make(std::string reuseIdentifier);
    explicit DesignerSaveTableViewCell(std::string reuseIdentifier);

    int cellType() const { return m_cellType; }
    void setCellType(int cellType);
    void setCategory(std::string text);
    std::string const& categoryText() const { return m_category->text(); }
    std::shared_ptr<platform::Label> const& categoryLabel() const { return m_category; }
    void setNeedsDisplay() override;
    void setFrame(platform::Rect const& frame) override;
    void layoutSubviews() override;
    void setSelected(bool selected, bool animated = false) override;
    void setHighlighted(bool highlighted, bool animated = false) override;

    std::shared_ptr<DesignerSaveCellDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<DesignerSaveCellDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<DesignerSaveTextField> const& titleTextField() const { return m_titleTextField; }
    std::shared_ptr<platform::TextView> const& descriptionTextView() const { return m_descriptionTextView; }
    std::shared_ptr<platform::Switch> const& publicSwitch() const { return m_publicSwitch; }
    std::shared_ptr<DesignerSaveTableViewCellView> const& cellView() const { return m_cellView; }

    // Both texts give up the keyboard.
    void dismissKeyboard();

    // The length rule: false refuses the change, after `text` was cut to
    // its first 99 characters (never inside one).
    static bool acceptsChange(std::string& text);

    // Title field.
    bool shouldChangeCharactersInRange(platform::TextField& field, platform::TextRange range, std::string const& replacement) override;
    bool textFieldShouldReturn(platform::TextField& field) override;
    void textFieldDidBeginEditing(platform::TextField& field) override;
    // Description text.
    bool shouldChangeTextInRange(platform::TextView& view, platform::TextRange range, std::string const& replacement) override;
    void textViewDidBeginEditing(platform::TextView& view) override;
    void textViewDidEndEditing(platform::TextView& view) override;

private:
    void followSelection(bool selected);

    std::weak_ptr<DesignerSaveCellDelegate> m_delegate;
    std::shared_ptr<DesignerSaveTableViewCellView> m_cellView;
    int m_cellType { 0 };
    std::shared_ptr<DesignerSaveTextField> m_titleTextField;
    std::shared_ptr<platform::TextView> m_descriptionTextView;
    std::shared_ptr<platform::Label> m_category;
    std::shared_ptr<platform::Switch> m_publicSwitch;
};
