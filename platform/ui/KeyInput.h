#pragma once

#include <string_view>

namespace platform {

// The keys the on-screen keyboard offers a field.
enum class KeyboardType { Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    NamePhonePad,
    EmailAddress };

// What a view that edits text takes from the keyboard.
class KeyInput {
public:
    virtual ~KeyInput() = default;
    virtual void insertText(std::string_view text) = 0;
    virtual void deleteBackward() = 0;
    virtual void pressReturn() = 0;
    // The title the keyboard gives its return key ("return", "Go", "Search"...).
    virtual std::string_view returnKeyTitle() const { return "return"; }
    virtual KeyboardType keyboardType() const { return KeyboardType::Default; }
    // Whether the text may hold line breaks: a text box's may, a one-line
    // field's never does.
    virtual bool takesLineBreaks() const { return false; }
};

}
