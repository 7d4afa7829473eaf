#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <memory>

namespace platform {

class Painter;
class View;

// The bar where typing goes in a text being edited, one-line or not. It
// blinks as the handset's does, shown then hidden for kBlinkSeconds each,
// and shows at once after each key, so a person typing always sees where the
// text goes. Shots of the screen want the same picture whenever they are
// taken: setBlinks(false) keeps it shown.
class Caret {
public:
    Caret() = default;
    ~Caret();
    Caret(Caret const&) = delete;
    Caret& operator=(Caret const&) = delete;

    // Editing began in `owner`, which is drawn again as the caret blinks.
    void start(std::weak_ptr<View> owner);
    void stop();
    // A key went in: shown, and the blink starts over.
    void restart();
    bool isShown() const { return m_shown; }
    // The bar, its top left at `at`, `height` points tall, when shown.
    void draw(Painter& painter, Point at, double height) const;

    static void setBlinks(bool blinks);
    static bool blinks();

    static constexpr double kBlinkSeconds = 0.5;
    static constexpr double kWidth = 2;
    static Color color() { return Color::rgb(0.26, 0.42, 0.95); }

private:
    void toggle();

    std::weak_ptr<View> m_owner;
    TimerHandle m_timer { 0 };
    bool m_shown { false };
};

}
