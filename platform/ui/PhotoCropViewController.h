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
class PhotoCropViewController;
class ScrollView;
struct ImagePickerMediaInfo;

// Told what became of a crop screen shown by a screen of its own rather
// than inside the photo chooser.
class PhotoCropViewControllerDelegate {
public:
    virtual ~PhotoCropViewControllerDelegate() = default;
    virtual void photoCropViewController(PhotoCropViewController& editor, ImagePickerMediaInfo const& info) = 0;
    virtual void photoCropViewControllerDidCancel(PhotoCropViewController& editor) = 0;
};

// "Move and Scale": the picked picture under a square window the width of
// the screen, filling it; a drag moves the picture under the square, the
// wheel or a pinch zooms it around the pointer, and Choose hands back the
// part inside it. Cancel goes back to the grid. The
// screen has its title above the square and its buttons in a bar below it,
// in place of the navigation bar. The square stands in the middle of the
// crop frame view, which covers the whole screen unless a subclass that
// brings bars of its own gives it less.
class PhotoCropViewController : public ViewController {
public:
    PhotoCropViewController(std::shared_ptr<Image> picture, std::string handsetPath);

    // With a delegate, Choose and Cancel tell it and do nothing more; without
    // one they act on the photo chooser the screen stands in.
    void setDelegate(std::weak_ptr<PhotoCropViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The part of the picture inside the square now, in its pixels.
    PixelRect cropRect() const;
    std::shared_ptr<ScrollView> const& cropArea() const { return m_cropArea; }
    std::shared_ptr<View> const& cropFrameView() const { return m_cropFrameView; }

    void choose();
    void cancel();

    static constexpr double kTitleHeight = 44;
    static constexpr double kButtonBarHeight = 54;
    // The longest side, in pixels, of the square Choose hands back.
    static constexpr int kMaxEditedSide = 640;
    // How far the wheel or a pinch zooms into the picture.
    static constexpr double kMaxZoom = 4;

protected:
    // The crop frame view's frame in a view of `area`.
    virtual Rect cropFrame(Rect const& area) const { return area; }
    // Lays the screen out for its view's bounds; subclasses call this first.
    virtual void layoutEditor(Rect const& area);
    View& buttonBar() const { return *m_buttonBar; }

private:
    void layoutCropArea();
    std::shared_ptr<Button> makeButton(std::string title, Color const& color, void (PhotoCropViewController::*action)());

    std::shared_ptr<Image> m_picture;
    std::string m_path;
    std::weak_ptr<PhotoCropViewControllerDelegate> m_delegate;
    std::shared_ptr<View> m_cropFrameView;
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
