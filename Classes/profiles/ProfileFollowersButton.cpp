/*
 * Adds the grey caption under the count title on the first layout only.
 */
#include "ProfileFollowersButton.h"

using namespace platform;

void ProfileFollowersButton::layoutSubviews()
{
    Button::layoutSubviews();
    // Every later layout returns here, so the caption's text stays as first chosen.
    if (m_caption)
        return;
    m_caption = std::make_shared<Label>(Rect { 0, 19, 60, 12 });
    m_caption->setTextColor(Color::gray());
    m_caption->setTextAlignment(TextAlignment::Center);
    m_caption->setFont(Font::system(10));
    m_caption->setBackgroundColor(Color::clear());
    m_caption->setText(tag() == kFollowersTag ? "Followers" : "Following");
    addSubview(m_caption);
}
