#pragma once

#include "ImageView.h"
#include "Label.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

class Button;
class TableView;

enum class TableViewCellStyle { Default,
    Value1,
    Value2,
    Subtitle };
enum class TableViewCellSelectionStyle { None,
    Blue,
    Gray };
enum class TableViewCellAccessoryType { None,
    DisclosureIndicator,
    Checkmark };
enum class TableViewCellEditingStyle { None,
    Delete,
    Insert };
enum class TableViewCellSeparatorStyle { None,
    SingleLine };

// One row of a table. The cell owns a content view where its labels (and
// whatever a subclass adds) live, and optional background and
// selected-background views behind it. A table keeps cells that scrolled
// away under their reuse identifier and hands them out again; a cell hears
// of that in prepareForReuse().
class TableViewCell : public View {
public:
    TableViewCell(TableViewCellStyle style, std::string reuseIdentifier);

    TableViewCellStyle style() const { return m_style; }
    std::string const& reuseIdentifier() const { return m_reuseIdentifier; }

    std::shared_ptr<View> const& contentView() const { return m_contentView; }
    // Made on first use and put in the content view.
    std::shared_ptr<Label> const& textLabel();
    // Absent in the default style.
    std::shared_ptr<Label> const& detailTextLabel();
    std::shared_ptr<ImageView> const& imageView();

    std::shared_ptr<View> const& backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<View> view);
    // Shown while the row is selected or highlighted; a blue or grey one is
    // made for the selection style when none is set.
    std::shared_ptr<View> const& selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);
    TableViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(TableViewCellSelectionStyle style);

    TableViewCellAccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(TableViewCellAccessoryType type);
    // Stands at the right of the row, centred, in place of the accessory type.
    std::shared_ptr<View> const& accessoryView() const { return m_accessoryView; }
    void setAccessoryView(std::shared_ptr<View> view);

    bool isSelected() const { return m_selected; }
    // Animated, the selected look fades out when cleared.
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated = false);

    // The delete button a swipe brought out.
    bool showingDeleteConfirmation() const { return m_deleteButton != nullptr; }
    std::shared_ptr<Button> const& deleteConfirmationButton() const { return m_deleteButton; }

    // The table this cell is in, while it is in one.
    std::shared_ptr<TableView> tableView() const;

    // Before the table hands the cell out again; subclasses reset what the
    // last row left behind and call this first.
    virtual void prepareForReuse();

    void layoutSubviews() override;

protected:
    // The content view's frame within the cell's bounds.
    Rect contentFrame() const;

private:
    friend class TableView;
    void showDeleteConfirmation(std::string const& title, std::function<void()> confirm);
    void hideDeleteConfirmation();
    void setSeparator(TableViewCellSeparatorStyle style, Color const& color);
    void updateSelectedLook(bool animated);
    void layoutLabels(Rect const& content);

    TableViewCellStyle m_style;
    std::string m_reuseIdentifier;
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<Label> m_textLabel;
    std::shared_ptr<Label> m_detailTextLabel;
    std::shared_ptr<ImageView> m_imageView;
    std::shared_ptr<View> m_backgroundView;
    std::shared_ptr<View> m_selectedBackgroundView;
    bool m_ownSelectedBackground { false };
    TableViewCellSelectionStyle m_selectionStyle { TableViewCellSelectionStyle::Blue };
    TableViewCellAccessoryType m_accessoryType { TableViewCellAccessoryType::None };
    std::shared_ptr<View> m_accessoryView;
    std::shared_ptr<View> m_accessoryTypeView;
    std::shared_ptr<View> m_separatorView;
    std::shared_ptr<Button> m_deleteButton;
    bool m_selected { false };
    bool m_highlighted { false };
};

}
