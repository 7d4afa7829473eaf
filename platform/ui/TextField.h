#pragma once

#include "Caret.h"
#include "Control.h"
#include "KeyInput.h"
#include "TextRange.h"

#include "platform/graphics/Font.h"

#include <memory>
#include <string>

namespace platform {

class TextField;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) { }
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) { }
    // `range` counts UTF-16 units of the text before the change.
    virtual bool shouldChangeCharactersInRange(TextField&, TextRange /*range*/, std::string const& /*replacement*/) { return true; }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

enum class ReturnKeyType { Default,
    Go,
    Google,
    Join,
    Next,
    Route,
    Search,
    Send,
    Yahoo,
    Done,
    EmergencyCall };
enum class TextFieldViewMode { Never,
    WhileEditing,
    UnlessEditing,
    Always };
enum class TextBorderStyle { None,
    Line,
    Bezel,
    RoundedRect };
enum class TextAutocapitalization { None,
    Words,
    Sentences,
    AllCharacters };

// One line of editable text. A tap makes it first responder and brings the
// keyboard; typing always goes at the end of the text. Every change the
// delegate allows sends EditingChanged; editing sends EditingDidBegin and
// EditingDidEnd.
class TextField : public Control, public KeyInput {
public:
    TextField();
    explicit TextField(Rect const& frame);

    std::string const& text() const { return m_text; }
    // From code: no delegate question, no action.
    void setText(std::string text);
    std::string const& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::string placeholder);
    Font const& font() const { return m_font; }
    void setFont(Font const& font);
    Color textColor() const { return m_textColor; }
    void setTextColor(Color const& color);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    TextBorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(TextBorderStyle style);
    std::shared_ptr<Image> const& background() const { return m_background; }
    void setBackground(std::shared_ptr<Image> image);

    bool isSecureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool secure);
    ReturnKeyType returnKeyType() const { return m_returnKeyType; }
    void setReturnKeyType(ReturnKeyType type) { m_returnKeyType = type; }
    KeyboardType keyboardType() const override { return m_keyboardType; }
    void setKeyboardType(KeyboardType type) { m_keyboardType = type; }
    TextAutocapitalization autocapitalizationType() const { return m_autocapitalization; }
    void setAutocapitalizationType(TextAutocapitalization type) { m_autocapitalization = type; }
    bool autocorrection() const { return m_autocorrection; }
    void setAutocorrection(bool on) { m_autocorrection = on; }
    TextFieldViewMode clearButtonMode() const { return m_clearButtonMode; }
    void setClearButtonMode(TextFieldViewMode mode);
    bool clearsOnBeginEditing() const { return m_clearsOnBeginEditing; }
    void setClearsOnBeginEditing(bool clears) { m_clearsOnBeginEditing = clears; }

    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<TextFieldDelegate> delegate() const { return m_delegate.lock(); }

    bool isEditing() const { return m_editing; }
    Caret const& caret() const { return m_caret; }
    // The text as drawn: bullets for secure entry.
    std::string displayedText() const;
    bool isClearButtonVisible() const;

    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // Keys, as the keyboard sends them; each asks the delegate first.
    void insertText(std::string_view text) override;
    void deleteBackward() override;
    void pressReturn() override;
    std::string_view returnKeyTitle() const override;
    // Replaces `range` (UTF-16 units) as a key or a paste would.
    bool replaceCharacters(TextRange range, std::string const& replacement);
    // The clear button's tap.
    void clear();

    // Where the text goes within `bounds`; subclasses move it.
    virtual Rect textRectForBounds(Rect const& bounds) const;
    virtual Rect editingRectForBounds(Rect const& bounds) const;
    virtual Rect placeholderRectForBounds(Rect const& bounds) const { return textRectForBounds(bounds); }
    virtual Rect clearButtonRectForBounds(Rect const& bounds) const;
    // Subclasses draw their own placeholder or text.
    virtual void drawPlaceholderInRect(Painter& painter, Rect const& rect);
    // The line of `font` centred in `rect`: the typed text's line, which a
    // placeholder shares so that both stand on one baseline.
    static Rect lineInRect(Rect const& rect, Font const& font);
    virtual void drawTextInRect(Painter& painter, Rect const& rect);

    void draw(Painter& painter, Rect const& rect) override;
    void touchesBegan(Touch const& touch) override;
    void touchesEnded(Touch const& touch) override;

private:
    std::string m_text;
    std::string m_placeholder;
    Font m_font { Font::system(17) };
    Color m_textColor { Color::black() };
    TextAlignment m_alignment { TextAlignment::Left };
    TextBorderStyle m_borderStyle { TextBorderStyle::None };
    std::shared_ptr<Image> m_background;
    bool m_secure { false };
    ReturnKeyType m_returnKeyType { ReturnKeyType::Default };
    KeyboardType m_keyboardType { KeyboardType::Default };
    TextAutocapitalization m_autocapitalization { TextAutocapitalization::Sentences };
    bool m_autocorrection { true };
    TextFieldViewMode m_clearButtonMode { TextFieldViewMode::Never };
    bool m_clearsOnBeginEditing { false };
    std::weak_ptr<TextFieldDelegate> m_delegate;
    bool m_editing { false };
    Caret m_caret;
};

}
