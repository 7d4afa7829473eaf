#include "KeyboardView.h"

#include "Keyboard.h"
#include "Window.h"

#include "platform/graphics/Painter.h"

namespace platform {

KeyboardView::KeyboardView()
{
    setBackgroundColor(Color::rgb(0.82, 0.84, 0.87));
}

std::vector<KeyboardView::Key> KeyboardView::keys() const
{
    std::vector<Key> result;
    double width = bounds().width();
    double keyWidth = width / 10;
    double rowHeight = bounds().height() / 4;
    char const* rows[] = { "qwertyuiop", "asdfghjkl", "zxcvbnm" };
    for (int row = 0; row < 3; ++row) {
        std::string letters = rows[row];
        double left = (width - keyWidth * double(letters.size())) / 2;
        for (std::size_t i = 0; i < letters.size(); ++i) {
            std::string letter(1, letters[i]);
            result.push_back({ letter, letter, Rect { left + keyWidth * double(i), rowHeight * row, keyWidth, rowHeight }.insetBy(2, 4) });
        }
    }
    result.push_back({ "\b", "del", Rect { width - keyWidth * 1.5, rowHeight * 2, keyWidth * 1.5, rowHeight }.insetBy(2, 4) });
    result.push_back({ " ", "space", Rect { keyWidth * 2, rowHeight * 3, keyWidth * 5, rowHeight }.insetBy(2, 4) });
    result.push_back({ "\n", Keyboard::shared().returnKeyTitle(), Rect { keyWidth * 7, rowHeight * 3, keyWidth * 3, rowHeight }.insetBy(2, 4) });
    return result;
}

std::string KeyboardView::keyAt(Point point) const
{
    for (auto const& key : keys()) {
        if (key.frame.contains(point))
            return key.value;
    }
    return {};
}

void KeyboardView::draw(Painter& painter, Rect const&)
{
    for (auto const& key : keys()) {
        painter.fill(Path::roundedRect(key.frame, 4), Color::whiteColor());
        Font font = Font::system(key.label.size() > 1 ? 11 : 16);
        Rect textRect { key.frame.x(), key.frame.midY() - font.size * 0.7, key.frame.width(), font.size * 1.4 };
        painter.drawText(key.label, font, textRect, Color::black(), TextStyle { TextAlignment::Center, LineBreakMode::Clip, 1 });
    }
}

void KeyboardView::touchesBegan(Touch const&)
{
}

void KeyboardView::touchesEnded(Touch const& touch)
{
    auto key = keyAt(locationOf(touch));
    auto keysGoTo = window();
    if (key.empty() || !keysGoTo)
        return;
    if (key == "\b")
        keysGoTo->deleteBackward();
    else
        keysGoTo->type(key);
}

}
