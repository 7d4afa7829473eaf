#pragma once

#include "platform/ui/ScrollView.h"

// The icon options card's paging view. A drag across the pages takes the
// touch even from a slider, unless the touch holds the slider's thumb.
class DesignerCollectionViewIconOptionsView : public platform::ScrollView {
public:
    using platform::ScrollView::ScrollView;

    bool touchesShouldCancelInContentView(platform::View& view) override;
};
