/*
 * A search bar view that owns a search field and a private delegate object, through which the
 * field's editing events reach the bar's own delegate, held weakly. The constructor builds and
 * configures the field, makes the delegate object its delegate, and turns each EditingChanged into
 * textDidChange. A Cancel button is made the first time it is shown, gets the shared button
 * appearance each time it is shown, and is only hidden afterwards. layoutSubviews keeps 70 points
 * at the right for it, and draw paints the bar's picture or tint.
 */
#include "SearchBar.h"

#include "Button.h"
#include "SearchBarButtonAppearance.h"

#include "platform/graphics/Painter.h"

namespace platform {

// Passes the field's events on as the search bar's. The bar owns it and
// outlives it, so the plain pointer back is safe.
class SearchBar::FieldDelegate final : public TextFieldDelegate {
public:
    explicit FieldDelegate(SearchBar& bar)
        : m_bar(bar)
    {
    }

    // With no delegate, editing may begin; otherwise the delegate's answer decides.
    bool textFieldShouldBeginEditing(TextField&) override
    {
        auto delegate = m_bar.delegate();
        return !delegate || delegate->searchBarShouldBeginEditing(m_bar);
    }
    void textFieldDidBeginEditing(TextField&) override
    {
        if (auto delegate = m_bar.delegate())
            delegate->searchBarTextDidBeginEditing(m_bar);
    }
    void textFieldDidEndEditing(TextField&) override
    {
        if (auto delegate = m_bar.delegate())
            delegate->searchBarTextDidEndEditing(m_bar);
    }
    // The return key reports a click on the search button and answers false whether or not a
    // delegate is set.
    bool textFieldShouldReturn(TextField&) override
    {
        if (auto delegate = m_bar.delegate())
            delegate->searchBarSearchButtonClicked(m_bar);
        return false;
    }
    // The clear button always clears; the bar's delegate is not asked.
    bool textFieldShouldClear(TextField&) override { return true; }

private:
    SearchBar& m_bar;
};

// The bar's field, with room for the search icon at its left.
class SearchBar::SearchField final : public TextField {
public:
    static constexpr double kIconRoom = 26;

    std::shared_ptr<Image> icon;

    Rect textRectForBounds(Rect const& bounds) const override
    {
        Rect text = TextField::textRectForBounds(bounds);
        if (!icon)
            return text;
        // Pushes the text to at least kIconRoom from the left edge. Bounds at x 0 with text at 8
        // gives a shift of 18, so the text starts at 26; text already at 30 gives no shift. The
        // width shrinks by the shift, but never below zero.
        double shift = std::max(0.0, bounds.x() + kIconRoom - text.x());
        return { text.x() + shift, text.y(), std::max(0.0, text.width() - shift), text.height() };
    }

    void draw(Painter& painter, Rect const& rect) override
    {
        TextField::draw(painter, rect);
        if (!icon)
            return;
        Size size = icon->size();
        Rect area = bounds();
        // Centres the icon in the 26-point room, 2 points further right, and centres it
        // vertically. A 16-wide icon lands at x 0 + 5 + 2 = 7.
        painter.drawImage(*icon, { area.x() + (kIconRoom - size.width) / 2 + 2, area.y() + (area.height() - size.height) / 2, size.width, size.height });
    }
};

SearchBar::SearchBar()
    : SearchBar(Rect { 0, 0, 320, 44 })
{
}

// The field delegate object is built before the body runs, so it can be both the field's delegate
// and the owner of the EditingChanged target. The lambda locks the weak delegate on each change,
// so a delegate that has gone is skipped.
SearchBar::SearchBar(Rect const& frame)
    : View(frame)
    , m_field(std::make_shared<SearchField>())
    , m_fieldDelegate(std::make_shared<FieldDelegate>(*this))
{
    m_field->setBorderStyle(TextBorderStyle::RoundedRect);
    m_field->setFont(Font::system(14));
    m_field->setReturnKeyType(ReturnKeyType::Search);
    m_field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    m_field->setAutocorrection(false);
    m_field->setDelegate(m_fieldDelegate);
    m_field->addTarget(m_fieldDelegate, EditingChanged, [this](Control&) {
        if (auto delegate = m_delegate.lock())
            delegate->textDidChange(*this, m_field->text());
    });
    addSubview(m_field);
}

// m_field is always made as a SearchField in the constructor, so this downcast holds.
SearchBar::SearchField& SearchBar::iconField() const
{
    // Made as one in the constructor.
    return static_cast<SearchField&>(*m_field);
}

std::string const& SearchBar::text() const
{
    return m_field->text();
}

void SearchBar::setText(std::string text)
{
    m_field->setText(std::move(text));
}

std::string const& SearchBar::placeholder() const
{
    return m_field->placeholder();
}

void SearchBar::setPlaceholder(std::string placeholder)
{
    m_field->setPlaceholder(std::move(placeholder));
}

void SearchBar::setTintColor(Color const& color)
{
    m_tint = color;
    setNeedsDisplay();
}

void SearchBar::setBackgroundImage(std::shared_ptr<Image> image)
{
    m_backgroundImage = std::move(image);
    setNeedsDisplay();
}

std::shared_ptr<Image> const& SearchBar::searchFieldBackgroundImage() const
{
    return m_field->background();
}

void SearchBar::setSearchFieldBackgroundImage(std::shared_ptr<Image> image)
{
    // A picture drops the rounded border; a null picture brings that border back.
    m_field->setBorderStyle(image ? TextBorderStyle::None : TextBorderStyle::RoundedRect);
    m_field->setBackground(std::move(image));
}

std::shared_ptr<Image> const& SearchBar::searchIconImage() const
{
    return iconField().icon;
}

void SearchBar::setSearchIconImage(std::shared_ptr<Image> image)
{
    iconField().icon = std::move(image);
    m_field->setNeedsDisplay();
}

void SearchBar::setShowsCancelButton(bool shows)
{
    m_showsCancel = shows;
    // The first show builds the button with the tint as it is now; setTintColor does not restyle
    // it later.
    if (shows && !m_cancelButton) {
        m_cancelButton = std::make_shared<Button>();
        m_cancelButton->setTitle("Cancel");
        m_cancelButton->setTitleColor(Color::whiteColor());
        m_cancelButton->titleLabel().setFont(Font::boldSystem(12));
        m_cancelButton->setBackgroundColor(m_tint);
        m_cancelButton->setCornerRadius(5);
        // The target's owner is the same field delegate object used for EditingChanged.
        m_cancelButton->addTarget(m_fieldDelegate, TouchUpInside, [this](Control&) { pressCancel(); });
        addSubview(m_cancelButton);
    }
    // The shared appearance is applied on every show, after the defaults above, so anything set
    // there overrides them.
    if (shows)
        SearchBarButtonAppearance::shared().applyTo(*m_cancelButton);
    if (m_cancelButton)
        m_cancelButton->setHidden(!shows);
    // The field's width depends on m_showsCancel, so the layout must run again.
    setNeedsLayout();
}

bool SearchBar::becomeFirstResponder()
{
    return m_field->becomeFirstResponder();
}

bool SearchBar::resignFirstResponder()
{
    return m_field->resignFirstResponder();
}

bool SearchBar::isFirstResponder() const
{
    return m_field->isFirstResponder();
}

void SearchBar::pressCancel()
{
    if (auto delegate = m_delegate.lock())
        delegate->searchBarCancelButtonClicked(*this);
}

void SearchBar::layoutSubviews()
{
    Rect area = bounds();
    // With the button shown on a 320-wide bar, the field spans 8 to 242 (width 320 − 16 − 70 =
    // 234). The button spans 250 to 312 (width 62), leaving 8 points on each side.
    double right = m_showsCancel ? 70 : 0;
    // The field is 31 points high and centred vertically: on a 44-point bar its y is 6.5.
    m_field->setFrame({ 8, (area.height() - 31) / 2, std::max(0.0, area.width() - 16 - right), 31 });
    if (m_cancelButton)
        m_cancelButton->setFrame({ area.width() - right, (area.height() - 30) / 2, right - 8, 30 });
}

void SearchBar::draw(Painter& painter, Rect const& rect)
{
    // The picture is stretched over the bounds and nothing else is drawn.
    if (m_backgroundImage) {
        painter.drawImage(*m_backgroundImage, bounds());
        return;
    }
    // A background colour or pattern set on the bar takes the tint's place, so nothing is drawn
    // here.
    if (backgroundPattern() || !backgroundColor().isClear())
        return;
    painter.fill(rect, m_tint);
    // A one-point line of 30% black along the bottom of the redrawn rect.
    painter.fill(Rect { rect.x(), rect.maxY() - 1, rect.width(), 1 }, Color::black().withAlpha(0.3));
}

}
