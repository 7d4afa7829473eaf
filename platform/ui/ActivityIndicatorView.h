#pragma once

#include "View.h"

namespace platform {

// The spinning wheel. It turns with the main run loop's clock while
// animating and, by default, hides while stopped. Shots of the screen want
// the same picture whenever they are taken: setTurns(false) shows every
// animating wheel at one fixed frame.
class ActivityIndicatorView : public View {
public:
    enum class Style { WhiteLarge,
        White,
        Gray };

    explicit ActivityIndicatorView(Style style = Style::White);

    Style style() const { return m_style; }
    void setStyle(Style style);
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }

    void draw(Painter& painter, Rect const& rect) override;

    static void setTurns(bool turns);
    static bool turns();

private:
    Style m_style;
    bool m_hidesWhenStopped { true };
    bool m_animating { false };
};

}
