#pragma once

#include "NoResultsLabel.h"

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

// The one row an empty list shows: its text, centred over the whole row
// whatever height the list gives it. The list screens set the label's text.
class NoResultsCell : public platform::TableViewCell {
public:
    static constexpr char const* kReuseIdentifier = "NoResultsCell";

    NoResultsCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
    // The empty row of `table` reading `text`: a free one again, or a new
    // one. An empty list draws no separator lines.
    static std::shared_ptr<NoResultsCell> dequeue(platform::TableView& table, std::string const& text);

    std::shared_ptr<NoResultsLabel> const& noResultsLabel() const { return m_noResultsLabel; }
    void setNoResultsLabel(std::shared_ptr<NoResultsLabel> label);

    void layoutSubviews() override;
    void setNeedsDisplay() override;

private:
    void stretchLabel();

    std::shared_ptr<NoResultsLabel> m_noResultsLabel;
};
