#pragma once

#include <string_view>

namespace platform {

// What a view that edits text takes from the keyboard.
class KeyInput {
public:
    virtual ~KeyInput() = default;
    virtual void insertText(std::string_view text) = 0;
    virtual void deleteBackward() = 0;
    virtual void pressReturn() = 0;
    // The title the keyboard gives its return key ("return", "Go", "Search"...).
    virtual std::string_view returnKeyTitle() const { return "return"; }
};

}
