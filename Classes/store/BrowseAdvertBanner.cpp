/*
 * Builds the Featured list's banner cell: a reused cell is returned as it is, and a new one gets
 * the strip background, then two slots of picture, caption and clear button placed at the x
 * positions in kLefts. A slot with no advert (fewer than two adverts) keeps an empty picture and
 * caption but still gets its button, whose tag is the slot index handed to `pressed`.
 */
#include "BrowseAdvertBanner.h"

#include "BrowseAdvertImageView.h"

#include "platform/foundation/DisplayText.h"
#include "platform/graphics/ImageRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

using namespace platform;

namespace {

constexpr char const* kAdvertCell = "AdvertCell";
// Left edges of the two slots, in points; the loops below only read indexes 0 and 1.
constexpr double kLefts[] = { 24, 175 };

}

std::shared_ptr<TableViewCell> BrowseAdvertBanner::dequeue(TableView& table, std::vector<Theme> const& adverts, std::weak_ptr<void> owner,
    std::function<void(int index)> pressed)
{
    if (auto reused = table.dequeueReusableCellWithIdentifier(kAdvertCell))
        return reused;
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kAdvertCell);
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(Color::clear());
    auto& images = ImageRegistry::shared();
    auto const& content = cell->contentView();

    auto background = std::make_shared<ImageView>(Rect { 0, 0, Screen::bounds().width(), kRowHeight });
    background->setImage(images.named("browseFeaturedThumbs.png"));
    background->setOpaque(false);
    background->setBackgroundColor(Color::clear());
    content->addSubview(background);

    for (std::size_t index = 0; index < 2; ++index) {
        auto image = std::make_shared<BrowseAdvertImageView>(Rect { kLefts[index], 17, 120, 80 });
        image->setBackgroundColor(Color::clear());
        image->setClipsToBounds(true);
        image->setUserInteractionEnabled(false);
        image->setCornerRadius(5);
        if (index < adverts.size())
            image->setPathToNetworkImage(adverts[index].thumb);
        content->addSubview(image);
    }
    for (std::size_t index = 0; index < 2; ++index) {
        // The caption's top at 75 with height 22 reaches 97, the same bottom as the picture (17 +
        // 80), so its translucent black band lies over the picture's lower edge.
        auto caption = std::make_shared<Label>(Rect { kLefts[index], 75, 120, 22 });
        caption->setBackgroundColor(Color::black().withAlpha(0.6));
        caption->setFont(Font::boldSystem(11));
        caption->setTextColor(Color::whiteColor());
        caption->setShadowColor(Color::black());
        caption->setShadowOffset({ 0, -1 });
        if (index < adverts.size())
            caption->setText("  " + decodingHTMLEntities(adverts[index].name));
        content->addSubview(caption);
    }
    for (int index = 0; index < 2; ++index) {
        // Each button starts 2 points further left and higher than its picture and is 5 points
        // larger each way, so its highlight image covers the picture with a margin.
        auto button = std::make_shared<Button>(Rect { kLefts[index] - 2, 15, 125, 85 });
        button->setBackgroundColor(Color::clear());
        button->setBackgroundImage(images.named("thumbnailBigHighlight.png"), Highlighted);
        button->setTag(index);
        // `pressed` receives the slot index 0 or 1, even when that slot shows no advert.
        button->addTarget(owner, TouchUpInside, [pressed](Control& sender) { pressed(sender.tag()); });
        content->addSubview(button);
    }
    return cell;
}
