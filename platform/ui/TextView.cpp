/*
 * Implements a scrolling multi-line text view whose content size follows the wrapped text's
 * height, as computed by fittingSize. Edits go through replaceCharacters, which asks the delegate,
 * rebuilds the text, recomputes the content size, restarts the caret and reports
 * textViewDidChange; no control actions are sent. The delegate is stored here and also handed to
 * ScrollView, so text and scroll callbacks reach the same object. A read-only view scans its text
 * for address prefixes and opens the address on a tap when exactly one is found.
 */
#include "TextView.h"

#include "URLOpener.h"

#include "platform/graphics/Painter.h"
#include "platform/graphics/TextMeasurer.h"

#include <cctype>

namespace platform {

TextView::TextView()
    : TextView(Rect { 0, 0, 280, 100 })
{
}

TextView::TextView(Rect const& frame)
    : ScrollView(frame)
{
    setBackgroundColor(Color::whiteColor());
    // Empty text still gets one line plus 16 points of padding as its content height.
    updateContentSize();
}

void TextView::setText(std::string text)
{
    m_text = std::move(text);
    // Text and font change the wrapped height, so the content size is recomputed; colour and
    // alignment only redraw.
    updateContentSize();
    setNeedsDisplay();
}

void TextView::setFont(Font const& font)
{
    m_font = font;
    updateContentSize();
    setNeedsDisplay();
}

void TextView::setTextColor(Color const& color)
{
    m_textColor = color;
    setNeedsDisplay();
}

void TextView::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    setNeedsDisplay();
}

void TextView::setEditable(bool editable)
{
    m_editable = editable;
    // Resigning asks the delegate, which may refuse.
    if (!editable)
        resignFirstResponder();
}

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> delegate)
{
    // The base class receives the same delegate for its scroll callbacks.
    ScrollView::setDelegate(delegate);
    m_delegate = std::move(delegate);
}

std::vector<std::string> TextView::links() const
{
    std::vector<std::string> found;
    // Detection off yields an empty list.
    if (!m_detectsLinks)
        return found;
    std::string_view text = m_text;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t start = std::string_view::npos;
        for (std::string_view prefix : { "http://", "https://", "www." }) {
            auto position = text.find(prefix, at);
            if (position != std::string_view::npos && (start == std::string_view::npos || position < start))
                start = position;
        }
        if (start == std::string_view::npos)
            break;
        std::size_t end = start;
        // An address runs to the next whitespace byte.
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
            ++end;
        // A sentence's full stop or closing bracket is no part of the address.
        while (end > start && std::string_view(".,;:!?)\"'").find(text[end - 1]) != std::string_view::npos)
            --end;
        found.emplace_back(text.substr(start, end - start));
        // start + 1 makes sure the scan always moves forward.
        at = std::max(end, start + 1);
    }
    return found;
}

Size TextView::fittingSize(std::string_view text, Font const& font, double width)
{
    auto& measurer = TextMeasurer::shared();
    // The view's width less 8 points of padding on each side, never negative.
    double textWidth = std::max(0.0, width - 2 * kPadding);
    // Empty text still measures one line's height.
    double textHeight = text.empty() ? measurer.lineHeight(font) : measurer.sizeOf(text, font, textWidth).height;
    return { width, textHeight + 2 * kPadding };
}

double TextView::contentHeight() const
{
    return fittingSize(m_text, m_font, bounds().width()).height;
}

Size TextView::sizeThatFits(Size size) const
{
    // A width of zero or less falls back to the view's own width.
    return fittingSize(m_text, m_font, size.width > 0 ? size.width : bounds().width());
}

void TextView::updateContentSize()
{
    setContentSize({ bounds().width(), contentHeight() });
}

void TextView::layoutSubviews()
{
    // The bounds' width sets the wrapping, so layout recomputes the content size.
    updateContentSize();
}

bool TextView::becomeFirstResponder()
{
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder())
        return false;
    auto delegate = m_delegate.lock();
    if (delegate && !delegate->textViewShouldBeginEditing(*this))
        return false;
    // The delegate is asked before the base takes first responder, so a veto changes nothing.
    if (!ScrollView::becomeFirstResponder())
        return false;
    m_editing = true;
    m_caret.start(weak_from_this());
    if (delegate)
        delegate->textViewDidBeginEditing(*this);
    return true;
}

bool TextView::resignFirstResponder()
{
    if (!isFirstResponder())
        return true;
    auto delegate = m_delegate.lock();
    if (delegate && !delegate->textViewShouldEndEditing(*this))
        return false;
    // Keeps the view alive through the base and delegate calls.
    auto self = shared_from_this();
    ScrollView::resignFirstResponder();
    m_editing = false;
    m_caret.stop();
    setNeedsDisplay();
    if (delegate)
        delegate->textViewDidEndEditing(*this);
    return true;
}

bool TextView::replaceCharacters(TextRange range, std::string const& replacement)
{
    std::size_t length = TextRange::utf16Length(m_text);
    if (range.location > length)
        return false;
    // Clamped as in TextField: 5 units of text and {3, 10} become {3, 2}.
    range.length = std::min(range.length, length - range.location);
    auto delegate = m_delegate.lock();
    if (delegate && !delegate->shouldChangeTextInRange(*this, range, replacement))
        return false;
    m_text = TextRange::replacing(m_text, range, replacement);
    updateContentSize();
    setNeedsDisplay();
    m_caret.restart();
    // Called only after an accepted change, with the new text already stored.
    if (delegate)
        delegate->textViewDidChange(*this);
    return true;
}

void TextView::insertText(std::string_view text)
{
    // An empty range at the end, so typing always appends.
    replaceCharacters({ TextRange::utf16Length(m_text), 0 }, std::string(text));
}

void TextView::deleteBackward()
{
    // Removes the whole last character, both units of a surrogate pair.
    if (!m_text.empty())
        replaceCharacters(TextRange::lastCharacter(m_text), {});
}

void TextView::draw(Painter& painter, Rect const& rect)
{
    // Laid out inside the padding, as tall as the larger of the content height and the drawn rect.
    Rect area { kPadding, kPadding, std::max(0.0, bounds().width() - 2 * kPadding), std::max(contentHeight(), rect.height()) };
    painter.drawText(m_text, m_font, area, m_textColor, TextStyle { m_alignment, LineBreakMode::WordWrap, 0 });
    if (m_editing)
        m_caret.draw(painter, caretOrigin(), TextMeasurer::shared().lineHeight(m_font));
    // The base draws after the text, on top of it.
    ScrollView::draw(painter, rect);
}

// Typing goes at the end of the text, so that is where the caret stands.
Point TextView::caretOrigin() const
{
    double const width = std::max(0.0, bounds().width() - 2 * kPadding);
    Point end = TextMeasurer::shared().endOfText(m_text, m_font, width);
    // If the text ends at the right edge, the caret's x is held at the text width less
    // Caret::kWidth so it stays inside.
    return { kPadding + std::min(end.x, std::max(0.0, width - Caret::kWidth)), kPadding + end.y };
}

void TextView::touchesEnded(Touch const& touch)
{
    // Touches ending outside the view are ignored.
    if (!pointInside(locationOf(touch)))
        return;
    if (m_editable) {
        // Editable views take focus on a tap and never open links.
        becomeFirstResponder();
        return;
    }
    auto addresses = links();
    if (addresses.size() == 1)
        URLOpener::shared().open(addresses.front().starts_with("www.") ? "http://" + addresses.front() : addresses.front());
}

}
