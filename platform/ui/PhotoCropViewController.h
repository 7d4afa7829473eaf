#pragma once

#include "ViewController.h"

#include "platform/graphics/Image.h"

#include <memory>
#include <string>

namespace platform {

class Button;
class ImageView;
class Label;
class NavigationController;
class ScrollView;

// "Move and Scale": the picked picture under a square window the width of
// the screen, filling it; a drag moves the picture under the square, the
// wheel or a pinch zooms it around the pointer, and Choose hands back the
// part inside it. Cancel goes back to the grid. The
// screen has its title above the square and its buttons in a bar below it,
// in place of the navigation bar.
class PhotoCropViewController final : public ViewController {
public:
    PhotoCropViewController(std::shared_ptr<Image> picture, std::string handsetPath);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The part of the picture inside the square now, in its pixels.
    PixelRect cropRect() const;
    std::shared_ptr<ScrollView> const& cropArea() const { return m_cropArea; }

    void choose();
    void cancel();

    static constexpr double kTitleHeight = 44;
    static constexpr double kButtonBarHeight = 54;
    // The longest side, in pixels, of the square Choose hands back.
    static constexpr int kMaxEditedSide = 640;
    // How far the wheel or a pinch zooms into the picture.
    static constexpr double kMaxZoom = 4;

private:
    void layoutCropArea();
    std::shared_ptr<Button> makeButton(std::string title, Color const& color, void (PhotoCropViewController::*action)());

    std::shared_ptr<Image> m_picture;
    std::string m_path;
    std::shared_ptr<ScrollView> m_cropArea;
    std::shared_ptr<ImageView> m_imageView;
    // The picture's size filling the square, unzoomed.
    Size m_fillingSize;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<View> m_buttonBar;
    std::shared_ptr<Button> m_cancelButton;
    std::shared_ptr<Button> m_chooseButton;
    std::weak_ptr<NavigationController> m_navigation;
};

}
