#pragma once

#include "Caret.h"
#include "KeyInput.h"
#include "ScrollView.h"
#include "TextRange.h"

#include "platform/graphics/Font.h"

#include <string>
#include <vector>

namespace platform {

class TextView;

class TextViewDelegate : public ScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) { }
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) { }
    // `range` counts UTF-16 units of the text before the change.
    virtual bool shouldChangeTextInRange(TextView&, TextRange /*range*/, std::string const& /*replacement*/) { return true; }
    virtual void textViewDidChange(TextView&) { }
};

// Several lines of text that scroll, editable or read-only. A read-only view
// can find web addresses in its text; a tap on a view with one address opens
// it outside the app. The view keeps its text whole; what it measures and
// draws is that text as it may be laid out (platform::shownText, through the
// text measurer and the painter), so a bio or a comment of tens of thousands
// of combining marks shows its letters with a few marks each.
class TextView : public ScrollView, public KeyInput {
public:
    TextView();
    explicit TextView(Rect const& frame);

    std::string const& text() const { return m_text; }
    void setText(std::string text);
    Font const& font() const { return m_font; }
    void setFont(Font const& font);
    Color textColor() const { return m_textColor; }
    void setTextColor(Color const& color);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);
    bool detectsLinks() const { return m_detectsLinks; }
    void setDetectsLinks(bool detects) { m_detectsLinks = detects; }

    void setDelegate(std::weak_ptr<TextViewDelegate> delegate);
    std::shared_ptr<TextViewDelegate> delegate() const { return m_delegate.lock(); }

    // The http, https and www. addresses in the text, when links are detected.
    std::vector<std::string> links() const;

    // Room between the edges and the text.
    static constexpr double kPadding = 8;
    // The text's height at the view's width, padding included; the content
    // size follows it.
    double contentHeight() const;
    Size sizeThatFits(Size size) const override;
    // What a text view `width` points wide needs for `text`: the text
    // wrapped where the view wraps it, inside the padding, and the padding.
    // Rows that hold a text view measure with this, so that what they
    // measure is what it draws.
    static Size fittingSize(std::string_view text, Font const& font, double width);

    bool isEditing() const { return m_editing; }
    Caret const& caret() const { return m_caret; }
    // Where the caret's top left stands, in the view's content.
    Point caretOrigin() const;
    bool canBecomeFirstResponder() const override { return m_editable && isUserInteractionEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void insertText(std::string_view text) override;
    void deleteBackward() override;
    // Return is a line break in a text view.
    void pressReturn() override { insertText("\n"); }
    bool takesLineBreaks() const override { return true; }
    bool replaceCharacters(TextRange range, std::string const& replacement);

    void draw(Painter& painter, Rect const& rect) override;
    void layoutSubviews() override;
    void touchesBegan(Touch const&) override { }
    void touchesEnded(Touch const& touch) override;

private:
    void updateContentSize();

    std::string m_text;
    Font m_font { Font::system(17) };
    Color m_textColor { Color::black() };
    TextAlignment m_alignment { TextAlignment::Left };
    bool m_editable { true };
    bool m_detectsLinks { false };
    bool m_editing { false };
    std::weak_ptr<TextViewDelegate> m_delegate;
    Caret m_caret;
};

}
