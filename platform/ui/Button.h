#pragma once

#include "Control.h"
#include "ImageView.h"
#include "Label.h"

#include <map>
#include <string>

namespace platform {

// A control with a title, an image and a background image for each state.
// A state without its own value shows the normal state's.
class Button : public Control {
public:
    Button();
    explicit Button(Rect const& frame);

    void setTitle(std::string title, ControlStates state = Normal);
    std::string title(ControlStates state = Normal) const;
    void setTitleColor(Color const& color, ControlStates state = Normal);
    Color titleColor(ControlStates state = Normal) const;
    void setTitleShadowColor(Color const& color, ControlStates state = Normal);
    std::optional<Color> titleShadowColor(ControlStates state = Normal) const;
    void setImage(std::shared_ptr<Image> image, ControlStates state = Normal);
    std::shared_ptr<Image> image(ControlStates state = Normal) const;
    void setBackgroundImage(std::shared_ptr<Image> image, ControlStates state = Normal);
    std::shared_ptr<Image> backgroundImage(ControlStates state = Normal) const;

    std::string currentTitle() const { return title(state()); }
    Color currentTitleColor() const { return titleColor(state()); }
    std::shared_ptr<Image> currentImage() const { return image(state()); }
    std::shared_ptr<Image> currentBackgroundImage() const { return backgroundImage(state()); }

    EdgeInsets titleEdgeInsets() const { return m_titleInsets; }
    void setTitleEdgeInsets(EdgeInsets const& insets);
    EdgeInsets imageEdgeInsets() const { return m_imageInsets; }
    void setImageEdgeInsets(EdgeInsets const& insets);
    EdgeInsets contentEdgeInsets() const { return m_contentInsets; }
    void setContentEdgeInsets(EdgeInsets const& insets);
    bool adjustsImageWhenHighlighted() const { return m_adjustsImageWhenHighlighted; }
    void setAdjustsImageWhenHighlighted(bool adjusts) { m_adjustsImageWhenHighlighted = adjusts; }
    // A disabled button without pictures of its own for that state draws
    // its pictures, and its title where it has no disabled colour, faded.
    bool adjustsImageWhenDisabled() const { return m_adjustsImageWhenDisabled; }
    void setAdjustsImageWhenDisabled(bool adjusts);
    // Whether the button draws faded now.
    bool looksDisabled() const;
    static constexpr double kDisabledAlpha = 0.45;

    // The title's label: its font and shadow offset are the button's.
    Label& titleLabel() const { return *m_titleLabel; }
    ImageView& imageView() const { return *m_imageView; }

    Size sizeThatFits(Size size) const override;
    void draw(Painter& painter, Rect const& rect) override;

    void layoutSubviews() override;

private:
    bool darkensImage(std::map<ControlStates, std::shared_ptr<Image>> const& images) const;
    template <typename Value>
    static std::optional<Value> lookup(std::map<ControlStates, Value> const& values, ControlStates state);

    std::map<ControlStates, std::string> m_titles;
    std::map<ControlStates, Color> m_titleColors;
    std::map<ControlStates, Color> m_titleShadowColors;
    std::map<ControlStates, std::shared_ptr<Image>> m_images;
    std::map<ControlStates, std::shared_ptr<Image>> m_backgroundImages;
    EdgeInsets m_titleInsets;
    EdgeInsets m_imageInsets;
    EdgeInsets m_contentInsets;
    bool m_adjustsImageWhenHighlighted { true };
    bool m_adjustsImageWhenDisabled { true };
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<ImageView> m_imageView;
};

}
