#pragma once

#include "TextField.h"

#include <memory>
#include <string>

namespace platform {

class Button;
class SearchBar;

class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar&) { }
    virtual void searchBarTextDidEndEditing(SearchBar&) { }
    virtual void textDidChange(SearchBar&, std::string const& /*searchText*/) { }
    virtual void searchBarSearchButtonClicked(SearchBar&) { }
    virtual void searchBarCancelButtonClicked(SearchBar&) { }
};

// A search field on a tinted bar, 44 points high; a background colour,
// pattern or picture set on the bar replaces the tint. Its field's return
// key reads "Search" and sends searchBarSearchButtonClicked. A picture given
// for the field replaces its rounded border, and a search icon stands at the
// field's left with the text after it.
class SearchBar : public View {
public:
    SearchBar();
    explicit SearchBar(Rect const& frame);

    std::string const& text() const;
    // From code: the delegate is not told.
    void setText(std::string text);
    std::string const& placeholder() const;
    void setPlaceholder(std::string placeholder);
    Color tintColor() const { return m_tint; }
    void setTintColor(Color const& color);
    // Stretched over the whole bar.
    std::shared_ptr<Image> const& backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(std::shared_ptr<Image> image);
    std::shared_ptr<Image> const& searchFieldBackgroundImage() const;
    void setSearchFieldBackgroundImage(std::shared_ptr<Image> image);
    std::shared_ptr<Image> const& searchIconImage() const;
    void setSearchIconImage(std::shared_ptr<Image> image);
    bool showsCancelButton() const { return m_showsCancel; }
    void setShowsCancelButton(bool shows);
    void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<SearchBarDelegate> delegate() const { return m_delegate.lock(); }

    TextField& searchField() const { return *m_field; }
    std::shared_ptr<TextField> const& searchFieldView() const { return m_field; }

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const;
    // The cancel button's tap.
    void pressCancel();

    void layoutSubviews() override;
    void draw(Painter& painter, Rect const& rect) override;

private:
    class FieldDelegate;
    class SearchField;

    SearchField& iconField() const;

    std::shared_ptr<TextField> m_field;
    std::shared_ptr<Button> m_cancelButton;
    std::shared_ptr<FieldDelegate> m_fieldDelegate;
    std::weak_ptr<SearchBarDelegate> m_delegate;
    Color m_tint { Color::rgb(0.43, 0.52, 0.62) };
    std::shared_ptr<Image> m_backgroundImage;
    bool m_showsCancel { false };
};

}
