/*
 * Builds every subview of a comment row once, in the constructor, at fixed frames, and leaves
 * their contents to whoever configures the cell. Only the "no comments" label gets its text here,
 * and it starts hidden. The avatar lies under a frame image that is 2 points larger on each side,
 * and a transparent button with the frame's rectangle sits on top. The button forwards taps
 * through viewProfile to the weakly held delegate.
 */
#include "CommentsTableViewCell.h"

#include "platform/graphics/ImageRegistry.h"

using namespace platform;

namespace {

// The small labels' look: bold, grey, with a dark shadow under the text.
std::shared_ptr<Label> makeShadowedLabel(Rect const& frame, double fontSize, double grey)
{
    auto label = std::make_shared<Label>(frame);
    label->setFont(Font::boldSystem(fontSize));
    // The grey is given on the 0–255 scale: 238 becomes about 0.93 white, 145 about 0.57.
    label->setTextColor(Color::white(grey / 255));
    label->setShadowColor(Color::black());
    label->setShadowOffset({ 0, 1 });
    label->setBackgroundColor(Color::clear());
    return label;
}

}

CommentsTableViewCell::CommentsTableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier))
{
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setOpaque(false);
    setBackgroundColor(Color::clear());

    m_icon = std::make_shared<QVNetworkImageView>(Rect { 17, 9, 34, 34 });
    m_icon->setBorderRadius(3);
    m_icon->setBackgroundColor(Color::clear());
    addSubview(m_icon);

    // Added after the icon, the 38-point frame image draws over the 34-point avatar, which is
    // inset by 2 points on every side (15 + 2 = 17, 7 + 2 = 9).
    m_iconContainer = std::make_shared<ImageView>(Rect { 15, 7, 38, 38 });
    m_iconContainer->setImage(ImageRegistry::shared().named("viewThemeCommentThumb.png"));
    m_iconContainer->setBackgroundColor(Color::clear());
    addSubview(m_iconContainer);

    // The button shares the frame's rectangle and is added after it, so it lies topmost and
    // receives the taps on the avatar.
    m_viewProfile = std::make_shared<Button>(Rect { 15, 7, 38, 38 });
    // The button lives inside the cell, so it never outlives it.
    m_viewProfile->addTarget(m_lifetime, TouchUpInside, [this](Control& sender) { viewProfile(static_cast<Button&>(sender)); });
    addSubview(m_viewProfile);

    m_user = makeShadowedLabel({ 65, 6, 120, 20 }, 15, 238);
    addSubview(m_user);

    m_date = makeShadowedLabel({ 210, 6, 90, 15 }, 11, 145);
    m_date->setTextAlignment(TextAlignment::Right);
    addSubview(m_date);

    m_post = std::make_shared<TextView>(Rect { 65, 26, 240, 30 });
    m_post->setFont(Font::system(13));
    m_post->setTextColor(Color::white(154.0 / 255));
    m_post->setDetectsLinks(true);
    m_post->setEditable(false);
    m_post->setBackgroundColor(Color::clear());
    // Sized to its text, it has nothing to scroll: a drag on it scrolls the list.
    m_post->setScrollEnabled(false);
    addSubview(m_post);

    m_nocomments = makeShadowedLabel({ 15, 14, 290, 15 }, 11, 145);
    m_nocomments->setTextAlignment(TextAlignment::Center);
    m_nocomments->setText(kNoCommentsText);
    m_nocomments->setHidden(true);
    addSubview(m_nocomments);
}

void CommentsTableViewCell::viewProfile(Button& sender)
{
    // With no delegate set, or once it is gone, the tap does nothing.
    if (auto listener = delegate())
        listener->viewProfile(sender);
}
