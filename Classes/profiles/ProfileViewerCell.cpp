/*
 * Builds every element of the profile page's shared cell once, and puts back their starting state
 * each time the page reuses it. Labels share the dark row background and a black shadow; the badge
 * and the two count buttons share a white bold title. The count buttons pass their taps to the
 * cell's weakly held delegate, the followers one tagged 1 so its caption reads Followers and the
 * other tagged 0.
 */
#include "ProfileViewerCell.h"

#include "platform/graphics/ImageRegistry.h"

using namespace platform;

namespace {

// level runs from 0 to 255: 197 gives a white of about 0.77, 131 about 0.51.
Color grey(int level)
{
    return Color::white(level / 255.0);
}

std::shared_ptr<Label> rowLabel(Rect const& frame, Font const& font, Color const& text, Point shadow)
{
    auto label = std::make_shared<Label>(frame);
    label->setFont(font);
    label->setTextColor(text);
    label->setShadowColor(Color::black());
    label->setShadowOffset(shadow);
    // Each label paints the row's own colour, so it blends into the cell.
    label->setBackgroundColor(ProfileViewerCell::cellBackgroundColor());
    return label;
}

std::shared_ptr<Image> named(char const* name)
{
    return ImageRegistry::shared().named(name);
}

// The white bold title with its black shadow that the badge and the count
// buttons share.
void giveCountTitleLook(Button& button, EdgeInsets const& insets)
{
    button.titleLabel().setFont(Font::boldSystem(11));
    button.setTitleColor(Color::whiteColor());
    button.setTitleShadowColor(Color::black());
    button.titleLabel().setShadowOffset({ 0, 1 });
    button.titleLabel().setTextAlignment(TextAlignment::Center);
    button.setTitleEdgeInsets(insets);
}

}

ProfileViewerCell::ProfileViewerCell(TableViewCellStyle style, std::string reuseIdentifier, std::weak_ptr<ProfileViewerCellDelegate> delegate)
    : TableViewCell(style, std::move(reuseIdentifier))
    , m_delegate(std::move(delegate))
{
    setOpaque(false);
    setBackgroundColor(Color::clear());
    buildElements();
}

Color ProfileViewerCell::cellBackgroundColor()
{
    return Color::rgb(30 / 255.0, 31 / 255.0, 32 / 255.0);
}

void ProfileViewerCell::buildElements()
{
    m_titleLabel = rowLabel({ 54, 0, 100, 40 }, Font::boldSystem(17), grey(197), { 0, 1 });
    m_detailTitleLabel = rowLabel({ 20, 3, 284, 35 }, Font::system(15), grey(131), { 0, 1 });
    m_detailTitleLabel->setTextAlignment(TextAlignment::Center);

    // The description reads only: it cannot be edited, but links in it are detected.
    m_descriptionLabel = std::make_shared<TextView>(Rect { 20, 0, 284, 39 });
    m_descriptionLabel->setBackgroundColor(cellBackgroundColor());
    m_descriptionLabel->setTextAlignment(TextAlignment::Left);
    m_descriptionLabel->setFont(Font::system(15));
    m_descriptionLabel->setTextColor(grey(197));
    m_descriptionLabel->setDetectsLinks(true);
    m_descriptionLabel->setEditable(false);

    m_icon = std::make_shared<ImageView>(Rect { 15, 4, 32, 32 });
    m_icon->setBackgroundColor(cellBackgroundColor());
    m_accessory = std::make_shared<ImageView>(Rect { 286, 14, 11, 15 });
    m_accessory->setImage(named("chevron.png"));
    // The 56-point thumbnail sits 2 points inside the 60-point container picture, which frames it.
    m_thumbnail = std::make_shared<QVNetworkImageView>(Rect { 18, 12, 56, 56 });
    m_thumbnail->setBorderRadius(8);
    m_thumbContainer = std::make_shared<ImageView>(Rect { 16, 10, 60, 60 });
    m_thumbContainer->setImage(named("viewThemeThumbnail.png"));

    m_userTitle = rowLabel({ 86, 14, 200, 26 }, Font::boldSystem(17), grey(197), { 0, 1 });
    m_userLocation = rowLabel({ 86, 37, 90, 21 }, Font::system(13), Color::gray(), { 0, -1 });

    m_badge = std::make_shared<Button>(Rect { 252, 14, 28, 17 });
    // Disabled only so that it takes no touches: it keeps its colours.
    m_badge->setEnabled(false);
    m_badge->setAdjustsImageWhenDisabled(false);
    m_badge->setAdjustsImageWhenHighlighted(false);
    giveCountTitleLook(*m_badge, { 0, 1, 0, 0 });
    // The badge is always disabled, so its title colour is set for that state too.
    m_badge->setTitleColor(Color::whiteColor(), Disabled);
    // Without the picture the badge shows its title alone.
    if (auto badge = named("profileRowBadge.png"))
        m_badge->setBackgroundImage(badge->stretchable(6, 0));

    m_followersButton = makeCountButton({ 182, 25, 60, 36 }, ProfileFollowersButton::kFollowersTag);
    m_followingButton = makeCountButton({ 245, 25, 60, 36 }, 0);

    std::shared_ptr<View> const elements[] = { m_titleLabel, m_detailTitleLabel, m_descriptionLabel, m_icon, m_accessory, m_thumbnail,
        m_thumbContainer, m_userTitle, m_userLocation, m_badge, m_followersButton, m_followingButton };
    for (auto const& element : elements) {
        // At first only the description is visible; the page shows the rest as each row needs.
        element->setHidden(element != m_descriptionLabel);
        addSubview(element);
    }
}

// The buttons belong to the cell and die with it, so their actions may reach
// it directly.
std::shared_ptr<ProfileFollowersButton> ProfileViewerCell::makeCountButton(Rect const& frame, int tag)
{
    auto button = std::make_shared<ProfileFollowersButton>(frame);
    button->setTag(tag);
    giveCountTitleLook(*button, { 0, 0, 10, 0 });
    button->setBackgroundImage(named("profileFollowers.png"));
    // The action runs only while the lifetime token lives, and does nothing once the delegate is
    // gone.
    button->addTarget(m_lifetime, TouchUpInside, [this](Control& sender) {
        if (auto delegate = m_delegate.lock())
            delegate->viewFollowers(static_cast<Button&>(sender));
    });
    return button;
}

void ProfileViewerCell::resetElements()
{
    std::shared_ptr<View> const elements[] = { m_accessory, m_thumbnail, m_thumbContainer, m_icon, m_badge, m_followersButton,
        m_followingButton, m_userLocation, m_userTitle, m_detailTitleLabel, m_titleLabel, m_descriptionLabel };
    for (auto const& element : elements)
        element->setHidden(true);
    // The icon is emptied so a row with no icon of its own shows none from an earlier use.
    m_icon->setImage(nullptr);
    // These frames are the ones buildElements gave, restored because the page moves these elements
    // for some rows.
    m_titleLabel->setFrame({ 54, 0, 100, 40 });
    m_icon->setFrame({ 15, 4, 32, 32 });
    m_accessory->setFrame({ 286, 14, 11, 15 });
    m_detailTitleLabel->setFrame({ 20, 3, 284, 35 });
}
