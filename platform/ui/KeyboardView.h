#pragma once

#include "View.h"

#include <string>
#include <vector>

namespace platform {

// The keyboard as drawn over the bottom of the window: three rows of
// letters, then space and return. A tap on a key types it.
class KeyboardView final : public View {
public:
    KeyboardView();

    // The key under `point` (bounds coordinates): a letter, " ", "\n" for
    // return, "\b" for delete, or empty.
    std::string keyAt(Point point) const;

    void draw(Painter& painter, Rect const& rect) override;
    void touchesBegan(Touch const& touch) override;
    void touchesEnded(Touch const& touch) override;
    void touchesMoved(Touch const&) override { }
    void touchesCancelled(Touch const&) override { }

private:
    struct Key {
        std::string value;
        std::string label;
        Rect frame;
    };
    std::vector<Key> keys() const;
};

}
