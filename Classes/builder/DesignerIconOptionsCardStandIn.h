#pragma once

#include "DesignerCollectionViewWidgetCellView.h"
#include "DesignerCollectionViewWidgetDelegate.h"

#include "platform/ui/CollectionViewCell.h"

#include <map>
#include <memory>
#include <string>

// Holds the icon options card's place in the Backgrounds tab: the drawn
// card titled "Icon Options", remembering the values the builder gives it.
class DesignerIconOptionsCardStandIn final : public platform::CollectionViewCell {
public:
    explicit DesignerIconOptionsCardStandIn(platform::Rect const& frame);

    void setDelegate(std::weak_ptr<DesignerCollectionViewWidgetDelegate> delegate) { m_delegate = std::move(delegate); }
    // An option's stored value, by its tag (1 to 3).
    void setSliderValue(int tag, std::string value) { m_values[tag] = std::move(value); }
    std::map<int, std::string> const& values() const { return m_values; }
    void prepareForReuse() override;

private:
    std::shared_ptr<DesignerCollectionViewWidgetCellView> m_cellView;
    std::weak_ptr<DesignerCollectionViewWidgetDelegate> m_delegate;
    std::map<int, std::string> m_values;
};
