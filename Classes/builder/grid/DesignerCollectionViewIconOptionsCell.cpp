/*
 * Builds the icon options card: a widget face, a paging scroll view with one caption and one
 * slider per page, and a page control below it. Taps on the page control scroll the view, and
 * swipes that settle on a page update the control through the scroll delegate. Slider moves are
 * turned into option text and sent through m_iconOptionSet, while setSliderValue shows stored
 * values without reporting them. Sliders are tagged page plus one, so tag 1 is transparency and
 * tags 2 and 3 are colour sliders whose caption is m_labels[tag - 1].
 */
#include "DesignerCollectionViewIconOptionsCell.h"

#include "Classes/builder/ThemeEditsDocument.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageRegistry.h"

#include <charconv>
#include <cmath>

using namespace platform;

namespace {

// Indexed by page, in the same order as the slider tags.
constexpr char const* kCaptions[] = { "Icon Transparency", "Undocked Label Color", "Docked Label Color" };
constexpr int kTransparencyTag = 1;

Color cardColor() { return Color::rgb(61 / 255.0, 63 / 255.0, 65 / 255.0); }
Color captionColor() { return Color::rgb(158 / 255.0, 162 / 255.0, 168 / 255.0); }

// The number at the start of a stored text, as the handset reads one: no
// number reads as 0.
float leadingNumber(std::string const& text)
{
    auto start = text.find_first_not_of(" \t\n");
    if (start == std::string::npos)
        return 0;
    double value = 0;
    char const* first = text.data() + start;
    // from_chars rejects a leading plus sign, so one is stepped over here; a second plus then
    // fails and reads as 0.
    if (*first == '+')
        ++first;
    auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    // An out-of-range number, or an "inf" or "nan" that from_chars accepts, reads as 0. Example: "
    // 0.5px" reads 0.5, and "abc" reads 0.
    if (error != std::errc() || !std::isfinite(value))
        return 0;
    return float(value);
}

}

std::shared_ptr<DesignerCollectionViewIconOptionsCell> DesignerCollectionViewIconOptionsCell::make(Rect const& frame)
{
    auto card = std::make_shared<DesignerCollectionViewIconOptionsCell>(frame);
    // This must run after the card is owned by a shared_ptr: inside the constructor,
    // weak_from_this cannot lock.
    card->connectPagingView();
    return card;
}

DesignerCollectionViewIconOptionsCell::DesignerCollectionViewIconOptionsCell(Rect const& frame)
    : CollectionViewCell(frame)
{
    auto const& content = *contentView();
    m_cellView = std::make_shared<DesignerCollectionViewWidgetCellView>(content.bounds());
    m_cellView->setWidgetType(DesignerCollectionViewWidgetCellView::IconOptions);
    contentView()->addSubview(m_cellView);

    // The view is one page wide. With paging on and content three page widths wide, each swipe
    // stops on a whole page.
    m_scrollView = std::make_shared<DesignerCollectionViewIconOptionsView>(Rect { 2, 36, kPageWidth, 100 });
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setContentSize({ kPageCount * kPageWidth, 100 });
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setOpaque(true);
    m_scrollView->setBackgroundColor(cardColor());
    contentView()->addSubview(m_scrollView);

    // The control sits 35 points above the bottom of the content view.
    m_pageControl = std::make_shared<PageControl>(Rect { 2, content.bounds().height() - 35, kPageWidth, 10 });
    m_pageControl->setNumberOfPages(kPageCount);
    m_pageControl->setOpaque(true);
    m_pageControl->setBackgroundColor(cardColor());
    // The card owns its controls; a control held past it (by a touch under
    // way) calls nothing, as its actions run only while the card lives.
    m_pageControl->addTarget(m_lifetime, ValueChanged, [this](Control& sender) { changePage(static_cast<PageControl&>(sender)); });
    contentView()->addSubview(m_pageControl);

    // Pages are added in order, so m_labels and m_sliders are indexed by page, as setSliderValue
    // and sliderValueChanged expect.
    for (int page = 0; page < kPageCount; ++page)
        addOption(page);
}

void DesignerCollectionViewIconOptionsCell::addOption(int page)
{
    // Each page's controls sit at page * kPageWidth within the scroll content; for example, page 2
    // starts at x 572.
    auto caption = std::make_shared<Label>(Rect { page * kPageWidth, 15, kPageWidth, 15 });
    caption->setFont(Font::system(14));
    caption->setTextColor(captionColor());
    caption->setShadowColor(Color::black());
    caption->setShadowOffset({ 0, -1 });
    caption->setTextAlignment(TextAlignment::Center);
    caption->setBackgroundColor(cardColor());
    caption->setText(kCaptions[page]);
    m_scrollView->addSubview(caption);
    m_labels.push_back(caption);

    auto slider = std::make_shared<DesignerCollectionViewIconOptionsSlider>(Rect { page * kPageWidth + 12, 40, 260, 30 });
    slider->setBackgroundColor(cardColor());
    // Tags start at 1, and the handlers subtract one to find the page.
    slider->setTag(page + 1);
    slider->setMinimumValue(0);
    slider->setMaximumValue(1);
    // Every slider starts at 1, which labelColor maps to white.
    slider->setValue(1);
    auto& pictures = ImageRegistry::shared();
    slider->setThumbImage(pictures.named("builderOptionsSliderKnob.png"), Normal);
    slider->setThumbImage(pictures.named("builderOptionsSliderKnobPressed.png"), Highlighted);
    // Only the transparency slider gets the progress track, stretched with caps of 15 and 0.
    if (page + 1 == kTransparencyTag) {
        if (auto progress = pictures.named("builderOptionsSliderProgress.png"))
            slider->setMinimumTrackImage(progress->stretchable(15, 0), Normal);
        slider->setMaximumTrackImage(pictures.named("builderOptionsSlider.png"), Normal);
    } else if (auto strip = pictures.named("builderOptionsSliderColors.png")) {
        // The one spectrum on both sides, drawn whole across the thumb's
        // travel: stretched at a cap it showed a seam, and its white end
        // peeked out past the thumb.
        slider->setMinimumTrackImage(strip, Normal);
        slider->setMaximumTrackImage(strip, Normal);
    }
    slider->addTarget(m_lifetime, ValueChanged, [this](Control& sender) { sliderValueChanged(static_cast<Slider&>(sender)); });
    m_scrollView->addSubview(slider);
    m_sliders.push_back(slider);
}

void DesignerCollectionViewIconOptionsCell::didMoveToSuperview()
{
    CollectionViewCell::didMoveToSuperview();
    connectPagingView();
}

void DesignerCollectionViewIconOptionsCell::connectPagingView()
{
    // didMoveToSuperview calls this on every move, so a delegate that is already set is left
    // alone.
    if (m_scrollView->delegate())
        return;
    // While the card is not yet owned by a shared_ptr, this gives null and the delegate stays
    // unset until a later call.
    auto self = std::dynamic_pointer_cast<DesignerCollectionViewIconOptionsCell>(weak_from_this().lock());
    if (self)
        m_scrollView->setDelegate(std::weak_ptr<ScrollViewDelegate>(self));
}

void DesignerCollectionViewIconOptionsCell::setSliderValue(int tag, std::string const& value)
{
    if (tag == kTransparencyTag) {
        // Text without a leading number moves the slider to 0.
        m_sliders[0]->setValue(leadingNumber(value));
        return;
    }
    // Any tag other than 2 or 3 is ignored.
    if (tag < 2 || tag > kPageCount)
        return;
    // A stored colour that cannot be read leaves the caption as it was.
    if (auto color = Color::fromHex(value))
        m_labels[tag - 1]->setTextColor(*color);
}

void DesignerCollectionViewIconOptionsCell::changePage(PageControl& pageControl)
{
    // Animates to page index times the view's width; for example, page 2 at width 286 scrolls to x
    // 572.
    m_scrollView->setContentOffset({ pageControl.currentPage() * m_scrollView->bounds().width(), 0 }, true);
}

void DesignerCollectionViewIconOptionsCell::scrollViewDidEndDecelerating(ScrollView& scrollView)
{
    double const width = scrollView.bounds().width();
    // A zero width would make the division below meaningless.
    if (width <= 0)
        return;
    // Rounds to the nearest page; for example, an offset of 300 at width 286 gives 1.05, which is
    // page 1.
    m_pageControl->setCurrentPage(int(std::round(scrollView.contentOffset().x / width)));
}

void DesignerCollectionViewIconOptionsCell::sliderValueChanged(Slider& slider)
{
    // With no reporter set, the caption colour and shadow stay unchanged too.
    if (!m_iconOptionSet)
        return;
    int const tag = slider.tag();
    float const value = float(slider.value());
    if (tag == kTransparencyTag) {
        // The transparency value goes out as text made by ThemeEditsDocument::transparencyText.
        m_iconOptionSet(tag, ThemeEditsDocument::transparencyText(value));
        return;
    }
    if (tag < 2 || tag > kPageCount)
        return;
    auto const chosen = labelColor(value);
    auto& caption = *m_labels[tag - 1];
    caption.setTextColor(chosen.color);
    // This is the same threshold below which labelColor returns black.
    bool const dark = value < 0.05f;
    // A black caption keeps a lighter edge below it so it stays readable.
    caption.setShadowColor(dark ? Color::darkGray() : Color::black());
    caption.setShadowOffset({ 0, dark ? 1.0 : -1.0 });
    m_iconOptionSet(tag, chosen.text);
}

DesignerCollectionViewIconOptionsCell::LabelColor DesignerCollectionViewIconOptionsCell::labelColor(float value)
{
    // Exactly 1 gives white without sampling the strip.
    if (value == 1.0f)
        return { Color::whiteColor(), "#FFFFFF" };
    if (value < 0.05f)
        return { Color::black(), "#000000" };
    Color sampled = Color::black();
    // If the strip picture is missing, the colour stays black and its text is built from that
    // black. Example: value 0.5 samples column 260, row 10.
    if (auto strip = ImageRegistry::shared().named(kColorStripName))
        sampled = colorOnImage(*strip, { double(colorStripColumn(value)), double(kStripRow) });
    std::string hex = "#";
    hex += sampled.hexText();
    return { sampled, hex };
}

int DesignerCollectionViewIconOptionsCell::colorStripColumn(float value)
{
    // Single precision throughout, as the slider gives its value: the
    // largest value below 1 lands on column 518.
    float const product = value * kStripSpan;
    // Example: 0.5 gives 258 plus 2, which is column 260; 0.05 gives 25.8 plus 2, which rounds to
    // column 28.
    float const sum = product + kStripStart;
    return int(std::round(sum));
}

Color DesignerCollectionViewIconOptionsCell::colorOnImage(Image const& image, Point point)
{
    // Every picture is held as 8-bit red, green, blue and alpha whatever its
    // file held, and a point off the picture reads as transparent black.
    Pixel const pixel = image.pixelAt(int(point.x), int(point.y));
    // Each channel, alpha included, is scaled from 0 to 255 down to 0 to 1.
    return Color::rgb(pixel.red / 255.0, pixel.green / 255.0, pixel.blue / 255.0, pixel.alpha / 255.0);
}
