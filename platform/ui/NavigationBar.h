#pragma once

#include "Button.h"
#include "Label.h"
#include "NavigationItem.h"

#include <functional>
#include <vector>

namespace platform {

// The bar at the top of a navigation controller: the top item's left view
// (or a back button), its title (or title view) and its right view.
class NavigationBar : public View {
public:
    static constexpr double kHeight = 44;

    NavigationBar();

    void setItems(std::vector<std::shared_ptr<NavigationItem>> items);
    std::vector<std::shared_ptr<NavigationItem>> const& items() const { return m_items; }
    std::shared_ptr<NavigationItem> topItem() const { return m_items.empty() ? nullptr : m_items.back(); }

    std::shared_ptr<Image> const& backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(std::shared_ptr<Image> image);
    // Drawn under the bar's bottom edge.
    std::shared_ptr<Image> const& shadowImage() const { return m_shadowImage; }
    void setShadowImage(std::shared_ptr<Image> image);
    Color tintColor() const { return m_tint; }
    void setTintColor(Color const& color);

    // The views shown now, for tests and the touch driver.
    std::shared_ptr<View> leftView() const { return m_leftView; }
    std::shared_ptr<View> rightView() const { return m_rightView; }
    std::shared_ptr<View> titleView() const { return m_titleView; }
    std::shared_ptr<Button> backButton() const { return m_backButton; }

    // Pressing the bar's own back button.
    std::function<void()> onBack;

    // Where set, draws every bar that has no background image in place of
    // the plain tint: an application's own bar picture.
    using OwnDrawing = std::function<void(NavigationBar const& bar, Painter& painter)>;
    static void setOwnDrawing(OwnDrawing drawing);

    void draw(Painter& painter, Rect const& rect) override;

    void layoutSubviews() override;

private:
    void place(std::shared_ptr<View> const& view, double x);

    std::vector<std::shared_ptr<NavigationItem>> m_items;
    std::shared_ptr<Image> m_backgroundImage;
    std::shared_ptr<Image> m_shadowImage;
    Color m_tint { Color::rgb(0.43, 0.52, 0.64) };
    std::shared_ptr<View> m_leftView;
    std::shared_ptr<View> m_rightView;
    std::shared_ptr<View> m_titleView;
    std::shared_ptr<Button> m_backButton;
    std::shared_ptr<Label> m_titleLabel;
};

}
