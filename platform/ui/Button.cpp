/*
 * Keeps titles, colours and images per control state in maps, and lookup falls back to the Normal
 * entry. layoutSubviews takes the current state's values and places the image view and the title
 * label side by side. It adds a subview only when it has something to show. draw lays out again
 * and then paints the background image. looksDisabled decides the faded look, and darkensImage
 * decides the pressed tint, for both pictures.
 */
#include "Button.h"

#include "platform/graphics/Painter.h"
#include "platform/graphics/TextMeasurer.h"

#include <algorithm>

namespace platform {

// Delegates to the frame constructor with an empty rect.
Button::Button()
    : Button(Rect {})
{
}

Button::Button(Rect const& frame)
    : Control(frame)
    , m_titleLabel(std::make_shared<Label>())
    , m_imageView(std::make_shared<ImageView>())
{
    // draw paints only a background image, if any, so the rest of the bounds must show through.
    setOpaque(false);
    m_titleLabel->setBackgroundColor(Color::clear());
    m_titleLabel->setFont(Font::boldSystem(15));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setLineBreakMode(LineBreakMode::MiddleTruncation);
    // The picture's frame is its own size, or the button's where the picture
    // is larger: filling the frame squeezes only such a picture.
    m_imageView->setContentMode(ContentMode::ScaleToFill);
    // Because Normal has an entry, a lookup for any state without its own colour finds white.
    m_titleColors[Normal] = Color::whiteColor();
}

namespace {

// The pressed look: black at a third opacity, laid over the image view and the background image.
Color const kPressedTint = Color::black().withAlpha(0.33);

}

bool Button::darkensImage(std::map<ControlStates, std::shared_ptr<Image>> const& images) const
{
    // A pressed button darkens its picture unless it has one of its own for
    // being pressed.
    ControlStates current = state();
    // The key must match the whole state. Highlighted|Selected with only a Highlighted image still
    // darkens.
    return m_adjustsImageWhenHighlighted && (current & Highlighted) && !images.contains(current);
}

// The faded alpha of the title and image view is set in layoutSubviews, hence the relayout.
void Button::setAdjustsImageWhenDisabled(bool adjusts)
{
    m_adjustsImageWhenDisabled = adjusts;
    setNeedsLayout();
}

bool Button::looksDisabled() const
{
    // Enabled buttons, and buttons that opted out, never fade.
    if (isEnabled() || !m_adjustsImageWhenDisabled)
        return false;
    // Pictures of its own for being disabled (a segment's chosen look, say)
    // are the button's disabled look.
    auto hasDisabledPicture = [](std::map<ControlStates, std::shared_ptr<Image>> const& images) {
        // Any key that includes the Disabled bit and has an image counts, for example
        // Disabled|Selected.
        return std::any_of(images.begin(), images.end(), [](auto const& entry) { return (entry.first & Disabled) && entry.second; });
    };
    return !hasDisabledPicture(m_backgroundImages) && !hasDisabledPicture(m_images);
}

// The exact state first, then Normal, else nothing. State bits are not matched partly, so
// Highlighted|Selected with only a Highlighted entry gets Normal's value.
template <typename Value>
std::optional<Value> Button::lookup(std::map<ControlStates, Value> const& values, ControlStates state)
{
    if (auto found = values.find(state); found != values.end())
        return found->second;
    if (auto found = values.find(Normal); found != values.end())
        return found->second;
    return std::nullopt;
}

void Button::setTitle(std::string title, ControlStates state)
{
    m_titles[state] = std::move(title);
    setNeedsLayout();
}

std::string Button::title(ControlStates state) const
{
    return lookup(m_titles, state).value_or("");
}

void Button::setTitleColor(Color const& color, ControlStates state)
{
    m_titleColors[state] = color;
    setNeedsLayout();
}

Color Button::titleColor(ControlStates state) const
{
    return lookup(m_titleColors, state).value_or(Color::whiteColor());
}

void Button::setTitleShadowColor(Color const& color, ControlStates state)
{
    m_titleShadowColors[state] = color;
    setNeedsLayout();
}

std::optional<Color> Button::titleShadowColor(ControlStates state) const
{
    // Empty when neither the state nor Normal has a shadow colour, so the label gets none.
    return lookup(m_titleShadowColors, state);
}

void Button::setImage(std::shared_ptr<Image> image, ControlStates state)
{
    m_images[state] = std::move(image);
    setNeedsLayout();
}

std::shared_ptr<Image> Button::image(ControlStates state) const
{
    return lookup(m_images, state).value_or(nullptr);
}

void Button::setBackgroundImage(std::shared_ptr<Image> image, ControlStates state)
{
    m_backgroundImages[state] = std::move(image);
    // The background is painted in draw rather than laid out, so only a redraw is needed.
    setNeedsDisplay();
}

std::shared_ptr<Image> Button::backgroundImage(ControlStates state) const
{
    return lookup(m_backgroundImages, state).value_or(nullptr);
}

void Button::setTitleEdgeInsets(EdgeInsets const& insets)
{
    m_titleInsets = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(EdgeInsets const& insets)
{
    m_imageInsets = insets;
    setNeedsLayout();
}

void Button::setContentEdgeInsets(EdgeInsets const& insets)
{
    m_contentInsets = insets;
    setNeedsLayout();
}

// Ignores the proposed size. For example, an image of 20x20 and a title of 40x18 give 60x20; a
// background of 80x30 raises this to 80x30; insets of 5 on each side give 90x40. The title and
// image insets are not counted.
Size Button::sizeThatFits(Size) const
{
    auto image = currentImage();
    Size imageSize = image ? image->size() : Size {};
    auto& measurer = TextMeasurer::shared();
    std::string title = currentTitle();
    Size titleSize = title.empty() ? Size {} : Size { measurer.widthOf(title, m_titleLabel->font()), measurer.lineHeight(m_titleLabel->font()) };
    Size size { imageSize.width + titleSize.width, std::max(imageSize.height, titleSize.height) };
    if (auto background = currentBackgroundImage()) {
        size.width = std::max(size.width, background->size().width);
        size.height = std::max(size.height, background->size().height);
    }
    return { size.width + m_contentInsets.left + m_contentInsets.right, size.height + m_contentInsets.top + m_contentInsets.bottom };
}

void Button::layoutSubviews()
{
    ControlStates current = state();
    std::string title = this->title(current);
    auto image = this->image(current);

    // Worked out once here and used for the title colour, the image alpha and below.
    bool const faded = looksDisabled();
    Color colour = titleColor(current);
    // A title with no colour of its own for being disabled fades with the
    // pictures.
    if (faded && !m_titleColors.contains(current))
        colour = colour.withAlpha(colour.alpha * kDisabledAlpha);
    m_titleLabel->setText(title);
    m_titleLabel->setTextColor(colour);
    m_titleLabel->setShadowColor(titleShadowColor(current));
    m_imageView->setImage(image);
    m_imageView->setTint(darkensImage(m_images) ? std::optional(kPressedTint) : std::nullopt);
    m_imageView->setAlpha(faded ? kDisabledAlpha : 1);

    // The content rect is the bounds less the content insets; the title and image are placed
    // inside it.
    Rect content = m_contentInsets.apply(bounds());
    // A picture larger than the button is squeezed into it, as the handset's
    // buttons do, rather than spilling over its neighbours.
    Size imageSize = image ? image->size() : Size {};
    // The max with 0 covers insets larger than the bounds. A 100x100 image in 44x44 of content
    // becomes 44x44.
    imageSize = { std::min(imageSize.width, std::max(content.width(), 0.0)), std::min(imageSize.height, std::max(content.height(), 0.0)) };
    auto& measurer = TextMeasurer::shared();
    Font const& font = m_titleLabel->font();
    Rect titleSpace = m_titleInsets.apply(content);
    // The title gets only the room left beside the image. A title measuring 120, with 100 of title
    // space and an image 30 wide, gets 70.
    double titleWidth = title.empty() ? 0 : std::min(measurer.widthOf(title, font), std::max(titleSpace.width() - imageSize.width, 0.0));
    double titleHeight = title.empty() ? 0 : measurer.lineHeight(font);

    // Image and title sit side by side, centred together; each set of insets
    // moves its own part.
    double groupLeft = content.midX() - (imageSize.width + titleWidth) / 2;
    // The group is centred on content. With midX 50, an image 20 wide and a title 40 wide,
    // groupLeft is 20: the image sits at 20 and the title at 40, each before its insets.
    m_imageView->setFrame({ groupLeft + m_imageInsets.left - m_imageInsets.right, content.midY() - imageSize.height / 2 + m_imageInsets.top - m_imageInsets.bottom,
        imageSize.width, imageSize.height });
    m_titleLabel->setFrame({ groupLeft + imageSize.width + m_titleInsets.left - m_titleInsets.right,
        content.midY() - titleHeight / 2 + m_titleInsets.top - m_titleInsets.bottom, titleWidth, titleHeight });

    // The superview checks keep a view that is already a subview from being added again.
    if (image && m_imageView->superview().get() != this)
        addSubview(m_imageView);
    if (!image && m_imageView->superview())
        m_imageView->removeFromSuperview();
    if (!title.empty() && m_titleLabel->superview().get() != this)
        addSubview(m_titleLabel);
    if (title.empty() && m_titleLabel->superview())
        m_titleLabel->removeFromSuperview();
}

void Button::draw(Painter& painter, Rect const& rect)
{
    // The title label's font may have changed behind our back.
    layoutSubviews();
    // Without a background image nothing is painted here; the title and image are subviews.
    auto background = currentBackgroundImage();
    if (!background)
        return;
    // A pressed background is drawn tinted; otherwise it is drawn faded while looksDisabled.
    if (darkensImage(m_backgroundImages))
        painter.drawTintedImage(*background, rect, kPressedTint);
    else
        painter.drawImage(*background, rect, InterpolationQuality::Default, looksDisabled() ? kDisabledAlpha : 1);
}

}
