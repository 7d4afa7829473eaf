#pragma once

#include "platform/ui/ScrollView.h"

// The icon options card's paging view. A drag across the pages takes the
// touch even from a slider that already follows it.
class DesignerCollectionViewIconOptionsView : public platform::ScrollView {
public:
    using platform::ScrollView::ScrollView;

    bool touchesShouldCancelInContentView(platform::View& view) override;
};
