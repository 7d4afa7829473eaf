/*
 * Lays out, draws and presses the handset-style keyboard. keys() builds the whole layout on every
 * call from the bounds, the layout, shift and the field's keyboard type, so drawing and
 * hit-testing always agree. A touch that ends is mapped by keyAt to a key's value and passed to
 * press. press either changes the keyboard's own state or sends text or a delete to the window.
 * Keys that change the keyboard are told apart by values in angle brackets.
 */
#include "KeyboardView.h"

#include "Keyboard.h"
#include "Window.h"

#include "platform/graphics/Painter.h"

#include <cctype>

namespace platform {

namespace {

// A row of keys of one width, centred, each a UTF-8 character of `keys`
// separated by spaces.
void addRow(std::vector<KeyboardView::Key>& into, std::vector<std::string> const& keys, double left, double width, double top, double height)
{
    // Keys share the row evenly: ten keys over 320 points are 32 wide each, then inset by 2 and 4.
    double const keyWidth = width / double(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        into.push_back({ keys[i], keys[i], Rect { left + keyWidth * double(i), top, keyWidth, height }.insetBy(2, 4) });
}

std::vector<std::string> characters(std::string_view text)
{
    std::vector<std::string> result;
    std::string current;
    for (char c : text) {
        // A byte of the form 10xxxxxx continues a UTF-8 sequence; any other byte starts a new
        // character and closes the one before. For example, "€£" splits into strings of three and
        // two bytes.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && !current.empty()) {
            result.push_back(current);
            current.clear();
        }
        current += c;
    }
    if (!current.empty())
        result.push_back(current);
    return result;
}

bool isSpecial(std::string const& value)
{
    // Needs at least two bytes, so the single "<" and ">" keys on the symbols layout still type.
    return value.size() > 1 && value.front() == '<' && value.back() == '>';
}

}

KeyboardView::KeyboardView()
{
    setBackgroundColor(Color::rgb(0.82, 0.84, 0.87));
}

void KeyboardView::startOver(KeyboardType type)
{
    m_layout = Layout::Letters;
    m_shifted = false;
    m_type = type;
    setNeedsDisplay();
}

std::vector<KeyboardView::Key> KeyboardView::keys() const
{
    std::vector<Key> result;
    double const width = bounds().width();
    // The grid is ten key widths across and four rows down: a 320 by 216 view gives keys 32 wide
    // in rows 54 tall.
    double const keyWidth = width / 10;
    double const rowHeight = bounds().height() / 4;
    auto const wide = [&](std::string value, std::string label, double x, int row, double keys) {
        result.push_back({ std::move(value), std::move(label), Rect { x, rowHeight * row, keyWidth * keys, rowHeight }.insetBy(2, 4) });
    };
    if (m_layout == Layout::Letters) {
        auto letters = [&](std::string_view row) {
            auto keys = characters(row);
            // Shift upper-cases only the first byte of each key, which is enough for these ASCII
            // letters.
            if (m_shifted) {
                for (auto& key : keys)
                    key[0] = char(std::toupper(static_cast<unsigned char>(key[0])));
            }
            return keys;
        };
        addRow(result, letters("qwertyuiop"), 0, width, 0, rowHeight);
        // The second row holds nine keys indented by half a key. The third holds seven keys
        // between shift and delete, which are 1.5 keys wide each.
        addRow(result, letters("asdfghjkl"), keyWidth / 2, keyWidth * 9, rowHeight, rowHeight);
        wide(kShift, "\u21E7", 0, 2, 1.5);
        addRow(result, letters("zxcvbnm"), keyWidth * 1.5, keyWidth * 7, rowHeight * 2, rowHeight);
        wide("\b", "del", width - keyWidth * 1.5, 2, 1.5);
        wide(kNumbers, ".?123", 0, 3, 2);
    } else {
        bool const numbers = m_layout == Layout::Numbers;
        // Numbers and symbols differ only in their first two rows and the change key; they share
        // the punctuation row, delete and "ABC".
        addRow(result, characters(numbers ? "1234567890" : "[]{}#%^*+="), 0, width, 0, rowHeight);
        addRow(result, characters(numbers ? "-/:;()$&@\"" : "_\\|~<>\u20AC\u00A3\u00A5\u2022"), 0, width, rowHeight, rowHeight);
        wide(numbers ? kSymbols : kNumbers, numbers ? "#+=" : "123", 0, 2, 1.5);
        addRow(result, characters(".,?!'"), keyWidth * 1.5, keyWidth * 7, rowHeight * 2, rowHeight);
        wide("\b", "del", width - keyWidth * 1.5, 2, 1.5);
        wide(kLetters, "ABC", 0, 3, 2);
    }
    // For e-mail the space bar shrinks from five keys to three to make room for "@" and "." on
    // every layout. Return always takes the last three key widths.
    if (m_type == KeyboardType::EmailAddress) {
        wide(" ", "space", keyWidth * 2, 3, 3);
        wide("@", "@", keyWidth * 5, 3, 1);
        wide(".", ".", keyWidth * 6, 3, 1);
    } else {
        wide(" ", "space", keyWidth * 2, 3, 5);
    }
    // The label comes from the shared keyboard, which asks the window it serves.
    wide("\n", Keyboard::shared().returnKeyTitle(), keyWidth * 7, 3, 3);
    return result;
}

std::string KeyboardView::keyAt(Point point) const
{
    // Frames are inset, so a tap in a gap between keys matches nothing and answers empty.
    for (auto const& key : keys()) {
        if (key.frame.contains(point))
            return key.value;
    }
    return {};
}

void KeyboardView::press(std::string const& value)
{
    if (value == kShift) {
        m_shifted = !m_shifted;
    } else if (value == kNumbers) {
        m_layout = Layout::Numbers;
    } else if (value == kSymbols) {
        m_layout = Layout::Symbols;
    } else if (value == kLetters) {
        m_layout = Layout::Letters;
    } else if (auto keysGoTo = window(); keysGoTo && !value.empty() && !isSpecial(value)) {
        if (value == "\b")
            keysGoTo->deleteBackward();
        else
            keysGoTo->type(value);
        // A capital is for one letter; a space after digits or marks goes
        // back to the letters, as on the handset.
        if (value != "\b")
            m_shifted = false;
        if (value == " ")
            m_layout = Layout::Letters;
    }
    setNeedsDisplay();
}

void KeyboardView::draw(Painter& painter, Rect const&)
{
    for (auto const& key : keys()) {
        // Lit shift is blue, change keys and delete are grey, and typed keys are white.
        bool const lit = key.value == kShift && m_shifted;
        painter.fill(Path::roundedRect(key.frame, 4), lit ? Color::rgb(0.26, 0.42, 0.95) : isSpecial(key.value) || key.value == "\b" ? Color::rgb(0.67, 0.70, 0.75)
                                                                                                                                     : Color::whiteColor());
        // Labels of more than one UTF-8 character, such as "space" or ".?123", get the smaller
        // font; the one-character shift label counts as one.
        Font font = Font::system(characters(key.label).size() > 1 ? 11 : 16);
        // The text box is 1.4 font sizes tall and centred on the key's middle.
        Rect textRect { key.frame.x(), key.frame.midY() - font.size * 0.7, key.frame.width(), font.size * 1.4 };
        painter.drawText(key.label, font, textRect, lit ? Color::whiteColor() : Color::black(), TextStyle { TextAlignment::Center, LineBreakMode::Clip, 1 });
    }
}

// Nothing happens on touch-down; a key fires only where the touch ends.
void KeyboardView::touchesBegan(Touch const&)
{
}

void KeyboardView::touchesEnded(Touch const& touch)
{
    press(keyAt(locationOf(touch)));
}

}
