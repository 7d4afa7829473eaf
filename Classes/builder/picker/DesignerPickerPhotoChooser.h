#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>

// How the picker comes by a picture to upload: with a camera, a sheet
// offers it beside the photo library; without one the library opens at
// once. The builder's screen presents the chooser. Icons are square, so for
// an icon the chooser lets the person cut one out, and that cut is what is
// handed on.
class DesignerPickerPhotoChooser : public platform::ActionSheetDelegate,
                                   public platform::ImagePickerControllerDelegate,
                                   public std::enable_shared_from_this<DesignerPickerPhotoChooser> {
public:
    using Picked = std::function<void(platform::Image const& picture, platform::ImageFormat format)>;

    DesignerPickerPhotoChooser(bool cutsSquares, Picked picked)
        : m_cutsSquares(cutsSquares)
        , m_picked(std::move(picked))
    {
    }

    // The sheet shows in `over`; the chooser is presented by `presenter`.
    void offer(bool cameraAvailable, std::shared_ptr<platform::View> const& over, std::weak_ptr<platform::ViewController> presenter);

    void actionSheetDidDismiss(platform::ActionSheet&, int index) override;
    void imagePickerController(platform::ImagePickerController& picker, platform::ImagePickerMediaInfo const& info) override;
    void imagePickerControllerDidCancel(platform::ImagePickerController& picker) override;

private:
    void open(platform::ImagePickerSourceType source);

    bool m_cutsSquares { false };
    Picked m_picked;
    std::weak_ptr<platform::ViewController> m_presenter;
};
