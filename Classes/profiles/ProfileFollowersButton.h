#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <memory>

// The follower and following counts of a profile's header: the count is the
// title, and a small grey caption under it says which count it is. The
// caption is chosen by the tag the button has when it is first laid out
// (1 "Followers", any other "Following") and then kept.
class ProfileFollowersButton : public platform::Button {
public:
    static constexpr int kFollowersTag = 1;

    using platform::Button::Button;

    void layoutSubviews() override;

    // Null until the first layout.
    std::shared_ptr<platform::Label> const& caption() const { return m_caption; }

private:
    std::shared_ptr<platform::Label> m_caption;
};
