#pragma once

#include "ViewController.h"

#include "platform/graphics/Image.h"

#include <memory>
#include <string>

namespace platform {

class ImageView;
class ScrollView;

// "Move and Scale": the picked picture under a square window the width of
// the screen, filling it; a drag moves the picture under the square, and
// Choose hands back the part inside it. Cancel goes back to the grid.
class PhotoCropViewController final : public ViewController {
public:
    PhotoCropViewController(std::shared_ptr<Image> picture, std::string handsetPath);

    void loadView() override;
    void viewDidLoad() override;

    // The part of the picture inside the square now, in its pixels.
    PixelRect cropRect() const;
    std::shared_ptr<ScrollView> const& cropArea() const { return m_cropArea; }

    void choose();

private:
    void layoutCropArea();

    std::shared_ptr<Image> m_picture;
    std::string m_path;
    std::shared_ptr<ScrollView> m_cropArea;
    std::shared_ptr<ImageView> m_imageView;
};

}
