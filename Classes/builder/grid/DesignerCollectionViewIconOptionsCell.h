#pragma once

#include "DesignerCollectionViewIconOptionsSlider.h"
#include "DesignerCollectionViewIconOptionsView.h"
#include "DesignerCollectionViewWidgetCellView.h"

#include "platform/foundation/Lifetime.h"
#include "platform/graphics/Color.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Image;
}

// The third card of the builder's Backgrounds tab: three pages, each a
// caption and a slider, for the icons' transparency and the label colours
// outside and inside the dock. A moved slider reports its option's value as
// text; the builder hands stored values back without hearing them again.
class DesignerCollectionViewIconOptionsCell : public platform::CollectionViewCell, public platform::ScrollViewDelegate {
public:
    static constexpr double kPageWidth = 286;
    static constexpr int kPageCount = 3;
    static constexpr char const* kColorStripName = "builderOptionsSliderColors@2x.png";
    // Where a colour is read off the strip, in its pixels.
    static constexpr float kStripSpan = 516;
    static constexpr float kStripStart = 2;
    static constexpr int kStripRow = 10;

    // A card whose page control follows swipes from the start.
    static std::shared_ptr<DesignerCollectionViewIconOptionsCell> make(platform::Rect const& frame);
    explicit DesignerCollectionViewIconOptionsCell(platform::Rect const& frame);

    // The builder's iconOptionSet:value: (tag 1 to 3, the value text). While
    // none is set, moving a slider changes nothing but the slider.
    using IconOptionSet = std::function<void(int tag, std::string const& value)>;
    IconOptionSet const& iconOptionSet() const { return m_iconOptionSet; }
    void setIconOptionSet(IconOptionSet report) { m_iconOptionSet = std::move(report); }

    // Shows a stored value without reporting it: tag 1 moves the first
    // slider, tags 2 and 3 colour their caption; other tags are ignored.
    void setSliderValue(int tag, std::string const& value);

    void changePage(platform::PageControl& pageControl);
    void sliderValueChanged(platform::Slider& slider);
    void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;

    // The colour of one pixel; transparent black outside the image.
    static platform::Color colorOnImage(platform::Image const& image, platform::Point point);
    // The strip's column for a colour slider at `value`.
    static int colorStripColumn(float value);

    std::shared_ptr<DesignerCollectionViewWidgetCellView> const& cellView() const { return m_cellView; }
    std::shared_ptr<DesignerCollectionViewIconOptionsView> const& scrollView() const { return m_scrollView; }
    std::shared_ptr<platform::PageControl> const& pageControl() const { return m_pageControl; }
    std::vector<std::shared_ptr<platform::Label>> const& labels() const { return m_labels; }
    std::vector<std::shared_ptr<DesignerCollectionViewIconOptionsSlider>> const& sliders() const { return m_sliders; }

    void didMoveToSuperview() override;

private:
    void connectPagingView();
    void addOption(int page);
    // The colour and its text for a colour slider at `value`.
    struct LabelColor {
        platform::Color color;
        std::string text;
    };
    static LabelColor labelColor(float value);

    IconOptionSet m_iconOptionSet;
    std::shared_ptr<DesignerCollectionViewWidgetCellView> m_cellView;
    std::shared_ptr<DesignerCollectionViewIconOptionsView> m_scrollView;
    std::shared_ptr<platform::PageControl> m_pageControl;
    std::vector<std::shared_ptr<platform::Label>> m_labels;
    std::vector<std::shared_ptr<DesignerCollectionViewIconOptionsSlider>> m_sliders;
    // The controls' actions run only while this lives, as long as the cell.
    platform::LifetimeToken m_lifetime;
};
