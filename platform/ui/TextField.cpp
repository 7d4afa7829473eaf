/*
 * Implements a single-line text field. Setters store a property and schedule a redraw, editing
 * starts and stops through the first-responder methods, and every keyboard edit goes through
 * replaceCharacters. The delegate is held weakly and locked for each call; it may veto beginning,
 * ending, each change, clearing and return, and allowed steps then send control actions such as
 * EditingDidBegin or EditingChanged. m_editing is set only by the responder methods and decides
 * the caret, the truncation mode, which rect method places the text and, with the clear-button
 * mode, whether the clear button shows. Drawing and touch handling call the same
 * clearButtonRectForBounds, so the button is hit-tested where it is drawn.
 */
#include "TextField.h"

#include "Keyboard.h"

#include "platform/graphics/Painter.h"
#include "platform/graphics/TextMeasurer.h"

namespace platform {

namespace {

// Side of the square clear button in points; textRectForBounds also takes it, plus a 4-point gap,
// off the text's width.
constexpr double kClearButtonSide = 19;

}

// Default frame is 200 by 31 points at the origin.
TextField::TextField()
    : TextField(Rect { 0, 0, 200, 31 })
{
}

TextField::TextField(Rect const& frame)
    : Control(frame)
{
    // draw fills at most a rounded rect, a stroke or an image, so the field is marked non-opaque.
    setOpaque(false);
}

void TextField::setText(std::string text)
{
    m_text = std::move(text);
    // The caret is not restarted here; only a redraw is scheduled.
    setNeedsDisplay();
}

void TextField::setPlaceholder(std::string placeholder)
{
    m_placeholder = std::move(placeholder);
    setNeedsDisplay();
}

void TextField::setFont(Font const& font)
{
    m_font = font;
    setNeedsDisplay();
}

void TextField::setTextColor(Color const& color)
{
    m_textColor = color;
    setNeedsDisplay();
}

void TextField::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle style)
{
    m_borderStyle = style;
    setNeedsDisplay();
}

void TextField::setBackground(std::shared_ptr<Image> image)
{
    m_background = std::move(image);
    setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool secure)
{
    m_secure = secure;
    setNeedsDisplay();
}

void TextField::setClearButtonMode(TextFieldViewMode mode)
{
    m_clearButtonMode = mode;
    setNeedsDisplay();
}

std::string TextField::displayedText() const
{
    if (!m_secure)
        return m_text;
    // One bullet per UTF-16 unit, so a two-unit emoji shows as two bullets; "ab😀" becomes four
    // bullets.
    std::string bullets;
    for (std::size_t i = 0, count = TextRange::utf16Length(m_text); i < count; ++i)
        bullets += "\u25CF";
    return bullets;
}

bool TextField::isClearButtonVisible() const
{
    // Empty text hides the button in every mode, Always included.
    if (m_text.empty())
        return false;
    switch (m_clearButtonMode) {
    case TextFieldViewMode::Never:
        return false;
    case TextFieldViewMode::WhileEditing:
        return m_editing;
    case TextFieldViewMode::UnlessEditing:
        return !m_editing;
    case TextFieldViewMode::Always:
        return true;
    }
    // Reached only by a value outside the four enumerators.
    return false;
}

bool TextField::canBecomeFirstResponder() const
{
    // Disabled or non-interactive fields refuse focus.
    return isEnabled() && isUserInteractionEnabled();
}

bool TextField::becomeFirstResponder()
{
    // A repeat call succeeds without asking the delegate or sending EditingDidBegin again.
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder())
        return false;
    auto delegate = m_delegate.lock();
    // The delegate is asked before the base class takes first responder, so a veto leaves
    // responder state unchanged.
    if (delegate && !delegate->textFieldShouldBeginEditing(*this))
        return false;
    if (!Control::becomeFirstResponder())
        return false;
    m_editing = true;
    // This clearing neither asks textFieldShouldClear nor sends EditingChanged.
    if (m_clearsOnBeginEditing)
        m_text.clear();
    // weak_from_this gives an empty pointer unless the field is owned by a shared_ptr.
    m_caret.start(weak_from_this());
    if (delegate)
        delegate->textFieldDidBeginEditing(*this);
    sendActions(EditingDidBegin);
    return true;
}

bool TextField::resignFirstResponder()
{
    if (!isFirstResponder())
        return true;
    auto delegate = m_delegate.lock();
    if (delegate && !delegate->textFieldShouldEndEditing(*this))
        return false;
    // Keeps a strong reference so the field outlives the calls below; shared_from_this throws if
    // no shared_ptr owns the field.
    auto self = shared_from_this();
    // The base's result is not checked; editing ends either way.
    Control::resignFirstResponder();
    m_editing = false;
    m_caret.stop();
    setNeedsDisplay();
    if (delegate)
        delegate->textFieldDidEndEditing(*this);
    sendActions(EditingDidEnd);
    return true;
}

bool TextField::replaceCharacters(TextRange range, std::string const& replacement)
{
    std::size_t length = TextRange::utf16Length(m_text);
    // Ranges count UTF-16 units; a location equal to the length is an append, and anything beyond
    // is refused.
    if (range.location > length)
        return false;
    // The length is clamped before the delegate sees it: with 5 units of text, {3, 10} becomes {3,
    // 2}.
    range.length = std::min(range.length, length - range.location);
    if (auto delegate = m_delegate.lock(); delegate && !delegate->shouldChangeCharactersInRange(*this, range, replacement))
        return false;
    m_text = TextRange::replacing(m_text, range, replacement);
    setNeedsDisplay();
    m_caret.restart();
    sendActions(EditingChanged);
    return true;
}

void TextField::insertText(std::string_view text)
{
    // An empty range at the current length, so typing always appends; the delegate can still
    // refuse it.
    replaceCharacters({ TextRange::utf16Length(m_text), 0 }, std::string(text));
}

void TextField::deleteBackward()
{
    if (m_text.empty())
        return;
    // lastCharacter spans two units for a four-byte character, so Backspace removes a whole emoji,
    // not half a surrogate pair.
    replaceCharacters(TextRange::lastCharacter(m_text), {});
}

void TextField::pressReturn()
{
    // Holds the field alive while the delegate and action targets run.
    auto self = shared_from_this();
    auto delegate = m_delegate.lock();
    bool allowed = !delegate || delegate->textFieldShouldReturn(*this);
    // Return ends editing only when the delegate allows it and some target listens for
    // EditingDidEndOnExit; otherwise only the delegate is asked.
    if (allowed && hasActions(EditingDidEndOnExit)) {
        sendActions(EditingDidEndOnExit);
        // Runs after the actions are sent, and can still be refused by textFieldShouldEndEditing.
        resignFirstResponder();
    }
}

std::string_view TextField::returnKeyTitle() const
{
    switch (m_returnKeyType) {
    case ReturnKeyType::Go:
        return "Go";
    case ReturnKeyType::Google:
        return "Google";
    case ReturnKeyType::Join:
        return "Join";
    case ReturnKeyType::Next:
        return "Next";
    case ReturnKeyType::Route:
        return "Route";
    case ReturnKeyType::Search:
        return "Search";
    case ReturnKeyType::Send:
        return "Send";
    case ReturnKeyType::Yahoo:
        return "Yahoo";
    case ReturnKeyType::Done:
        return "Done";
    case ReturnKeyType::EmergencyCall:
        return "Emergency Call";
    case ReturnKeyType::Default:
        break;
    }
    // Default falls through to the lowercase title.
    return "return";
}

void TextField::clear()
{
    // A veto leaves the text as it is; unlike replaceCharacters, this does not restart the caret.
    if (auto delegate = m_delegate.lock(); delegate && !delegate->textFieldShouldClear(*this))
        return;
    m_text.clear();
    setNeedsDisplay();
    sendActions(EditingChanged);
}

Rect TextField::textRectForBounds(Rect const& bounds) const
{
    // Any border but None insets 7 points on each side: bounds 200 wide give x 7, width 186.
    Rect inner = m_borderStyle == TextBorderStyle::None ? bounds : bounds.insetBy(7, 0);
    if (isClearButtonVisible())
        inner.size.width = std::max(0.0, inner.width() - kClearButtonSide - 4);
    return inner;
}

Rect TextField::editingRectForBounds(Rect const& bounds) const
{
    return textRectForBounds(bounds);
}

Rect TextField::clearButtonRectForBounds(Rect const& bounds) const
{
    // 6 points in from the right edge and centred vertically: bounds 200×31 at the origin give x
    // 175, y 6.
    return { bounds.maxX() - kClearButtonSide - 6, bounds.midY() - kClearButtonSide / 2, kClearButtonSide, kClearButtonSide };
}

Rect TextField::lineInRect(Rect const& rect, Font const& font)
{
    double const lineHeight = TextMeasurer::shared().lineHeight(font);
    // Full width of `rect`, one line of `font` tall, centred vertically.
    return { rect.x(), rect.midY() - lineHeight / 2, rect.width(), lineHeight };
}

void TextField::drawPlaceholderInRect(Painter& painter, Rect const& rect)
{
    // The placeholder is drawn in a fixed grey on one line, truncated at the tail.
    painter.drawText(m_placeholder, m_font, lineInRect(rect, m_font), Color::white(0.7), TextStyle { m_alignment, LineBreakMode::TailTruncation, 1 });
}

void TextField::drawTextInRect(Painter& painter, Rect const& rect)
{
    Rect const line = lineInRect(rect, m_font);
    // While editing, the end of a long text stays in sight.
    LineBreakMode mode = m_editing ? LineBreakMode::HeadTruncation : LineBreakMode::TailTruncation;
    // Secure entry draws bullets; a disabled field draws its colour at alpha 0.5.
    painter.drawText(displayedText(), m_font, line, isEnabled() ? m_textColor : m_textColor.withAlpha(0.5), TextStyle { m_alignment, mode, 1 });
}

void TextField::draw(Painter& painter, Rect const& rect)
{
    // A background image takes the place of any border style.
    if (m_background) {
        painter.drawImage(*m_background, rect);
    } else if (m_borderStyle == TextBorderStyle::RoundedRect) {
        painter.fill(Path::roundedRect(rect.insetBy(0.5, 0.5), 6), Color::whiteColor());
        painter.stroke(Path::roundedRect(rect.insetBy(0.5, 0.5), 6), Color::white(0.6), 1);
    } else if (m_borderStyle == TextBorderStyle::Line || m_borderStyle == TextBorderStyle::Bezel) {
        painter.stroke(Path::roundedRect(rect.insetBy(0.5, 0.5), 0), Color::white(0.3), 1);
    }
    // editingRectForBounds lets subclasses place the text differently while editing.
    Rect textRect = m_editing ? editingRectForBounds(rect) : textRectForBounds(rect);
    // An empty placeholder means empty text still goes through drawTextInRect.
    if (m_text.empty() && !m_placeholder.empty())
        drawPlaceholderInRect(painter, placeholderRectForBounds(rect));
    else
        drawTextInRect(painter, textRect);
    if (m_editing) {
        // The caret follows the drawn text's width, capped at the text rect so it never leaves it.
        double width = std::min(TextMeasurer::shared().widthOf(displayedText(), m_font), textRect.width());
        double lineHeight = TextMeasurer::shared().lineHeight(m_font);
        // Left alignment puts the caret after the text, e.g. x 7 + width 40 = 47, drawn at 48; any
        // other alignment uses the end of the centred text.
        double x = m_alignment == TextAlignment::Left ? textRect.x() + width : textRect.midX() + width / 2;
        m_caret.draw(painter, { x + 1, textRect.midY() - lineHeight / 2 }, lineHeight);
    }
    if (isClearButtonVisible()) {
        Rect button = clearButtonRectForBounds(rect);
        // A corner radius of half the side makes the button round.
        painter.fill(Path::roundedRect(button, button.width() / 2), Color::white(0.7));
        Path cross;
        // The cross's strokes stop 6 points in from each corner of the 19-point button.
        cross.moveTo({ button.x() + 6, button.y() + 6 });
        cross.lineTo({ button.maxX() - 6, button.maxY() - 6 });
        cross.moveTo({ button.maxX() - 6, button.y() + 6 });
        cross.lineTo({ button.x() + 6, button.maxY() - 6 });
        painter.stroke(cross, Color::whiteColor(), 2);
    }
}

// Taps are handled only when they end.
void TextField::touchesBegan(Touch const&)
{
}

void TextField::touchesEnded(Touch const& touch)
{
    // Disabled fields ignore taps, the clear button included.
    if (!isEnabled())
        return;
    Point location = locationOf(touch);
    // The hit area grows 6 points on every side, 31 points square, and is measured against
    // bounds() in the field's own coordinates.
    if (isClearButtonVisible() && clearButtonRectForBounds(bounds()).insetBy(-6, -6).contains(location)) {
        clear();
        return;
    }
    // A touch that ends outside the field, for instance after sliding off, does not focus it.
    if (pointInside(location))
        becomeFirstResponder();
}

}
