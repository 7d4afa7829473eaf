#pragma once

#include "platform/ui/Label.h"

// The empty-list text, drawn with a soft dark shadow under it so that it
// reads as pressed into the patterned background.
class NoResultsLabel : public platform::Label {
public:
    using platform::Label::Label;

protected:
    void drawText(platform::Painter& painter, platform::Rect const& rect) override;
};
