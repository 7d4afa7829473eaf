#pragma once

#include "KeyInput.h"
#include "View.h"

#include <string>
#include <vector>

namespace platform {

// The keyboard as drawn over the bottom of the window, laid out as the
// handset's: three rows of letters with shift and delete, then the key to
// the numbers, space and return. The numbers' layout holds the digits and
// the everyday marks ("@", ".", ...), and its "#+=" key the rarer symbols;
// "ABC" goes back to the letters. Shift makes the next letter a capital. A
// tap on a key types it. For an e-mail address "@" and "." stand beside the
// space bar on every layout.
class KeyboardView final : public View {
public:
    enum class Layout { Letters,
        Numbers,
        Symbols };

    struct Key {
        // What the key types: a character, " ", "\n" for return, "\b" for
        // delete; or for a key that changes the keyboard, its kind below.
        std::string value;
        std::string label;
        Rect frame;
    };
    static constexpr char const* kShift = "<shift>";
    static constexpr char const* kNumbers = "<123>";
    static constexpr char const* kSymbols = "<#+=>";
    static constexpr char const* kLetters = "<ABC>";

    KeyboardView();

    Layout layout() const { return m_layout; }
    bool isShifted() const { return m_shifted; }
    KeyboardType keyboardType() const { return m_type; }
    // Lower-case letters, with the keys of the field's type, as the
    // keyboard comes up for each field the focus moves to.
    void startOver(KeyboardType type = KeyboardType::Default);

    // The keys as they stand now, in bounds coordinates.
    std::vector<Key> keys() const;
    // The key under `point` (bounds coordinates), or empty.
    std::string keyAt(Point point) const;
    // Presses a key as a tap on it would.
    void press(std::string const& value);

    void draw(Painter& painter, Rect const& rect) override;
    void touchesBegan(Touch const& touch) override;
    void touchesEnded(Touch const& touch) override;
    void touchesMoved(Touch const&) override { }
    void touchesCancelled(Touch const&) override { }

private:
    Layout m_layout { Layout::Letters };
    bool m_shifted { false };
    KeyboardType m_type { KeyboardType::Default };
};

}
