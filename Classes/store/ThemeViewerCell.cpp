/*
 * Builds the theme page's single reusable cell. The constructor makes every label, picture and
 * button once, adds each one hidden to the content view, and wires the install and like buttons to
 * a weakly held delegate. For each row, the page calls hideAllElements and then shows and fills
 * only the elements that row needs. Highlighting and selection switch the text and icon
 * backgrounds between clear and the cell colour. A like tap changes the button's look, tag and the
 * delegate's theme at once and disables the button. didFinishSettingLike re-enables it;
 * didFailSettingLike flips everything back.
 */
#include "ThemeViewerCell.h"

#include "Classes/core/DataSource.h"
#include "platform/foundation/OutsideNumber.h"
#include "platform/graphics/ImageRegistry.h"

#include <cstdlib>

using namespace platform;

namespace {

// The level is on a 0–255 scale: 197 gives white at about 0.77, 127 about 0.5.
Color grey(int level)
{
    return Color::white(level / 255.0);
}

Color cellBackground()
{
    // The text and icon elements share this opaque colour so they draw over the cell; showPressed
    // swaps it for clear while a row is pressed.
    return Color::rgb(30 / 255.0, 31 / 255.0, 32 / 255.0);
}

std::shared_ptr<Image> named(char const* name)
{
    return ImageRegistry::shared().named(name);
}

// Each label gets a black shadow. The offset comes from the caller: { 0, 1 } puts the shadow below
// the text, { 0, -1 } above it.
std::shared_ptr<Label> cellLabel(Rect const& frame, Font const& font, int level, Point shadow)
{
    auto label = std::make_shared<Label>(frame);
    label->setFont(font);
    label->setTextColor(grey(level));
    label->setShadowColor(Color::black());
    label->setShadowOffset(shadow);
    label->setBackgroundColor(cellBackground());
    return label;
}

std::shared_ptr<Label> countLabel(Rect const& frame)
{
    // The view and download counts start at 12 points and shrink down to 9 to fit large numbers
    // into their 35-point frames.
    auto label = cellLabel(frame, Font::system(12), 127, { 0, -1 });
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumFontSize(9);
    return label;
}

std::shared_ptr<ImageView> pictureView(Rect const& frame, char const* name = nullptr)
{
    auto view = std::make_shared<ImageView>(frame);
    // With no name, the view starts empty and the page sets its picture later.
    if (name)
        view->setImage(named(name));
    return view;
}

}

ThemeViewerCell::ThemeViewerCell(TableViewCellStyle style, std::string reuseIdentifier, std::weak_ptr<ThemeViewerCellDelegate> delegate)
    : TableViewCell(style, std::move(reuseIdentifier))
    , m_delegate(std::move(delegate))
{
    // The cell itself is clear, so the grouped row pictures behind it show through.
    setOpaque(false);
    setBackgroundColor(Color::clear());
    // Elements must exist before wiring, because wireActions targets m_installButton and m_like.
    buildElements();
    wireActions();
}

void ThemeViewerCell::buildElements()
{
    m_titleLabel = cellLabel({ 54, 0, 100, 40 }, Font::boldSystem(17), 197, { 0, 1 });
    m_detailTitleLabel = cellLabel({ 170, 0, 110, 40 }, Font::system(17), 131, { 0, 1 });
    m_detailTitleLabel->setTextAlignment(TextAlignment::Right);
    m_subtitleLabel = cellLabel({ 54, 3, 210, 44 }, Font::system(14), 197, { 0, 1 });
    m_subtitleLabel->setAdjustsFontSizeToFitWidth(true);
    m_subtitleLabel->setMinimumFontSize(12);
    // Zero lines lets the subtitle wrap over as many lines as fit in its 44-point height.
    m_subtitleLabel->setNumberOfLines(0);

    m_descriptionLabel = std::make_shared<TextView>(Rect { 20, 0, 284, 39 });
    m_descriptionLabel->setFont(Font::system(15));
    m_descriptionLabel->setTextAlignment(TextAlignment::Left);
    m_descriptionLabel->setTextColor(grey(197));
    m_descriptionLabel->setBackgroundColor(cellBackground());
    m_descriptionLabel->setEditable(false);
    // The description cannot be edited, but links in it are detected so they can be tapped.
    m_descriptionLabel->setDetectsLinks(true);

    m_icon = pictureView({ 15, 4, 32, 32 });
    m_icon->setBackgroundColor(cellBackground());
    m_accessory = pictureView({ 286, 14, 11, 15 }, "chevron.png");
    m_accessory->setTint(grey(197));
    m_thumbnail = pictureView({ 17, 12, 57, 57 });
    // The container's 60-point frame surrounds the 57-point thumbnail. It comes after the
    // thumbnail in the element list below, so it is added later and draws over it.
    m_thumbContainer = pictureView({ 16, 10, 60, 60 }, "viewThemeThumbnail.png");
    m_themeTitle = cellLabel({ 85, 8, 125, 26 }, Font::boldSystem(18), 197, { 0, 1 });
    m_themeDate = cellLabel({ 85, 31, 125, 21 }, Font::system(15), 197, { 0, -1 });
    // The longest months ("December 15, 2013") outgrow the frame at 15
    // points; they shrink rather than lose the year.
    m_themeDate->setAdjustsFontSizeToFitWidth(true);
    m_themeDate->setMinimumFontSize(11);
    m_views = pictureView({ 85, 55, 21, 13 }, "viewThemeEye.png");
    m_downloads = pictureView({ 147, 54, 19, 15 }, "viewThemeDownloads.png");
    m_themeViewCount = countLabel({ 108, 54, 35, 15 });
    m_themeDownloadCount = countLabel({ 168, 54, 35, 15 });

    m_installButton = std::make_shared<Button>(Rect { 220, 40, 84, 30 });
    m_installButton->setBackgroundImage(named("viewThemeInstall.png"));
    m_installButton->setBackgroundImage(named("viewThemeInstallPressed.png"), Highlighted);
    m_installButton->setTitle("INSTALL");
    m_installButton->titleLabel().setFont(Font::boldSystem(14));
    m_installButton->setTitleColor(grey(197));
    m_installButton->setTitleShadowColor(Color::black());
    m_installButton->titleLabel().setShadowOffset({ 0, -1 });

    m_like = std::make_shared<Button>(Rect { 220, 10, 84, 24 });
    m_like->setBackgroundImage(named("viewThemeLike.png"));
    m_like->setBackgroundImage(named("viewThemeLikePressed.png"), Highlighted);
    m_like->setImage(named("viewThemeLikeThumb.png"));
    m_like->setImageEdgeInsets({ 1, -4, 0, 0 });
    m_like->setTitleEdgeInsets({ -1, 4, 0, 0 });
    m_like->titleLabel().setFont(Font::boldSystem(13));
    m_like->setTitleColor(Color::rgb(239 / 255.0, 244 / 255.0, 231 / 255.0));
    m_like->setTitleColor(Color::rgb(159 / 255.0, 164 / 255.0, 151 / 255.0), Highlighted);
    m_like->setTitleShadowColor(Color::white(0, 0.6));
    m_like->titleLabel().setShadowOffset({ 0, 1 });
    m_like->setAdjustsImageWhenHighlighted(false);
    // Every new cell starts as not liked; the page's showLike sets the real tag when it fills the
    // header row.
    m_like->setTag(kNotLikedTag);

    m_screenshot = std::make_shared<QVNetworkImageView>(Rect { 46, 8, 240, 360 });
    m_screenshot->setBackgroundColor(Color::black());

    m_badge = std::make_shared<Button>(Rect { 252, 14, 28, 17 });
    // Disabled only so that it takes no touches: it keeps its colours.
    m_badge->setEnabled(false);
    m_badge->setAdjustsImageWhenDisabled(false);
    // Without the badge picture the badge has no background, but its title still shows.
    if (auto badge = named("profileRowBadge.png"))
        m_badge->setBackgroundImage(badge->stretchable(6, 0));
    m_badge->setAdjustsImageWhenHighlighted(false);
    m_badge->setTitleColor(Color::whiteColor());
    // The badge is always disabled, so its disabled title colour is the one that actually shows.
    m_badge->setTitleColor(Color::whiteColor(), Disabled);
    m_badge->titleLabel().setFont(Font::boldSystem(11));
    m_badge->titleLabel().setTextAlignment(TextAlignment::Center);
    m_badge->setTitleEdgeInsets({ 0, 1, 0, 0 });
    m_badge->setTitleShadowColor(Color::black());
    m_badge->titleLabel().setShadowOffset({ 0, 1 });

    // The order of this list is the order the elements are added, so later elements draw over
    // earlier ones.
    std::shared_ptr<View> const elements[] = { m_titleLabel, m_detailTitleLabel, m_subtitleLabel, m_descriptionLabel, m_icon,
        m_accessory, m_thumbnail, m_thumbContainer, m_themeTitle, m_themeDate, m_views, m_downloads, m_themeViewCount,
        m_themeDownloadCount, m_installButton, m_like, m_screenshot, m_badge };
    for (auto const& element : elements) {
        element->setHidden(true);
        contentView()->addSubview(element);
    }
}

// The buttons belong to the cell, but a button can be held past it (by a
// touch under way): their actions run only while the cell lives.
void ThemeViewerCell::wireActions()
{
    // The delegate is weak: if the screen is gone, a tap on install does nothing.
    m_installButton->addTarget(m_lifetime, TouchUpInside, [this](Control&) {
        if (auto delegate = m_delegate.lock())
            delegate->installButtonPressed(*m_installButton);
    });
    // The like tap goes through likePressed, which chooses between Edit and like.
    m_like->addTarget(m_lifetime, TouchUpInside, [this](Control&) { likePressed(); });
}

void ThemeViewerCell::hideAllElements()
{
    // This loops over all of the content view's subviews, so any view added there is hidden too.
    // Clearing the icon keeps a reused row from showing its last row's icon.
    for (auto const& element : contentView()->subviews())
        element->setHidden(true);
    m_icon->setImage(nullptr);
}

void ThemeViewerCell::setHighlighted(bool highlighted, bool animated)
{
    // The base call comes first, so showPressed reads the new highlight state.
    TableViewCell::setHighlighted(highlighted, animated);
    showPressed();
}

void ThemeViewerCell::setSelected(bool selected, bool animated)
{
    TableViewCell::setSelected(selected, animated);
    showPressed();
}

void ThemeViewerCell::showPressed()
{
    // The base cell may call in while it is being made.
    if (!m_titleLabel)
        return;
    // A row whose selection style is None (the page's header row) never counts as pressed, so its
    // elements keep the cell colour even while touched.
    bool const pressed = (isHighlighted() || isSelected()) && selectionStyle() != TableViewCellSelectionStyle::None;
    Color const background = pressed ? Color::clear() : cellBackground();
    // Only these nine elements carry the cell colour; the buttons, the pictures and the screenshot
    // are left as they are.
    std::shared_ptr<View> const onCellBackground[] = { m_titleLabel, m_detailTitleLabel, m_subtitleLabel, m_descriptionLabel, m_icon,
        m_themeTitle, m_themeDate, m_themeViewCount, m_themeDownloadCount };
    for (auto const& element : onCellBackground)
        element->setBackgroundColor(background);
}

void ThemeViewerCell::likePressed()
{
    // On the user's own theme the button reads Edit: the tap opens the editor and sends no like.
    if (m_editInstead) {
        if (auto delegate = m_delegate.lock())
            delegate->editTheme();
        return;
    }
    // The tag holds the current state: kNotLikedTag means this tap likes the theme.
    bool const liking = m_like->tag() == kNotLikedTag;
    auto self = asSender(*this);
    // The cell is made the data source's delegate before the request, so the answer reaches
    // didFinishSettingLike or didFailSettingLike here.
    auto& source = DataSource::sharedDataSource();
    source.setDelegate(self);
    bool const sent = source.setLiked(liking, m_themeID, self);
    // The new look shows at once, before the service has answered.
    if (liking)
        showLiked();
    else
        showNotLiked();
    // The button stays disabled until the answer comes, so a second tap cannot cross the first.
    m_like->setEnabled(false);
    // The tag now matches the new look; didFailSettingLike reads it to know which way to undo.
    toggleTag();
    // A like that never left (nobody signed in) gets no answer: undo it now
    // rather than leave the button dead.
    if (!sent)
        didFailSettingLike();
}

void ThemeViewerCell::didFinishSettingLike()
{
    // On success only the button comes back; its look and tag already match the new state.
    m_like->setEnabled(true);
}

void ThemeViewerCell::didFailSettingLike()
{
    // For example, a theme that was not liked (tag 1) is tapped: the tag becomes 2 and the button
    // shows liked. If the like then fails, tag 2 leads to showNotLiked and toggleTag sets 1 again.
    if (m_like->tag() == kLikedTag)
        showNotLiked();
    else
        showLiked();
    toggleTag();
    m_like->setEnabled(true);
}

void ThemeViewerCell::showLiked()
{
    m_like->setBackgroundImage(named("viewThemeLikePressed.png"));
    showLikes(true);
}

void ThemeViewerCell::showNotLiked()
{
    m_like->setBackgroundImage(named("viewThemeLike.png"));
    showLikes(false);
}

void ThemeViewerCell::showLikes(bool liked)
{
    // Without a delegate or a theme only the background changes, and the title keeps its old
    // count.
    auto delegate = m_delegate.lock();
    Theme* theme = delegate ? delegate->themeData() : nullptr;
    if (!theme)
        return;
    theme->setLiked(liked);
    // The title is read after setLiked, so it shows whatever count the theme holds once the change
    // is made.
    m_like->setTitle(likeTitle(theme->likes));
}

std::string ThemeViewerCell::likeTitle(long likes)
{
    // For example, 0 gives "Like" and 12 gives "12".
    return likes == 0 ? "Like" : std::to_string(likes);
}

void ThemeViewerCell::toggleTag()
{
    // Tag 1 becomes 2; tag 2, or any other value, becomes 1.
    m_like->setTag(m_like->tag() == kNotLikedTag ? kLikedTag : kNotLikedTag);
}
