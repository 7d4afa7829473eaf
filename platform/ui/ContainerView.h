#pragma once

#include "View.h"

#include <functional>

namespace platform {

// The view of a container controller, which lays out its children for it.
class ContainerView final : public View {
public:
    using View::View;
    std::function<void()> onLayout;

    void layoutSubviews() override
    {
        if (onLayout)
            onLayout();
    }
};

}
