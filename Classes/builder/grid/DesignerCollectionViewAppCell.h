#pragma once

#include "Classes/shell/LMNetworkImageView.h"
#include "Classes/shell/QVDarkeningNetworkImageView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

// One application of the builder's Icons tab: its icon, its name under it
// and a line under the cell. An application that brings no icon shows the
// handset's blank one. A touched or selected application shows its icon
// darkened.
class DesignerCollectionViewAppCell : public platform::CollectionViewCell, public LMNetworkImageViewDelegate {
public:
    static constexpr double kIconWidth = 59;
    static constexpr double kIconHeight = 60;
    // Room left free at each side of the name, which is shortened in the
    // middle to fit the rest.
    static constexpr double kNameMargin = 6;
    // The corners of an icon with an opaque first pixel.
    static constexpr double kIconCornerRadius = 10;
    static constexpr char const* kBlankIcon = "builderDefaultAppIcon.png";

    explicit DesignerCollectionViewAppCell(platform::Rect const& frame);

    void setDisplayName(std::string name);
    // A picture shows at once; a null one changes nothing. Either way a load
    // still running for the application this cell showed before is dropped.
    void setIconImage(std::shared_ptr<platform::Image> picture);
    // Loads the icon at an address; an empty address changes nothing.
    void setIconImage(std::string const& address);
    void setShowsSeparator(bool shows);

    void setHighlighted(bool highlighted) override;
    void setSelected(bool selected) override;
    void prepareForReuse() override;

    // The corner rule: square corners for an icon whose first pixel is
    // fully transparent (it brings its own shape), rounded ones otherwise.
    void networkImageView(LMNetworkImageView& view, std::shared_ptr<platform::Image> const& image) override;

    QVDarkeningNetworkImageView& imageView() const { return *m_imageView; }
    platform::Label& displayNameLabel() const { return *m_displayNameLabel; }
    platform::ImageView& separator() const { return *m_separator; }

private:
    std::shared_ptr<QVDarkeningNetworkImageView> m_imageView;
    std::shared_ptr<platform::Label> m_displayNameLabel;
    std::shared_ptr<platform::ImageView> m_separator;
};
