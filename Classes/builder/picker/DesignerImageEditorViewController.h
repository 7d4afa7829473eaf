#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PhotoCropViewController.h"

#include <memory>
#include <string>

// The photo chooser's square crop editor dressed for the builder: across its
// bottom the builder's bar picture with "Cancel" at the left and "Choose" at
// the right, and the square in the middle of what lies above the bar.
class DesignerImageEditorViewController : public platform::PhotoCropViewController {
public:
    static constexpr char const* kBarPicture = "builderImagePickerBar.png";
    static constexpr double kBarHeight = 54;

    explicit DesignerImageEditorViewController(std::shared_ptr<platform::Image> picture, std::string handsetPath = {});

    void loadView() override;

    std::shared_ptr<platform::ImageView> const& bar() const { return m_bar; }
    std::shared_ptr<platform::Button> const& cancelButton() const { return m_cancelButton; }
    std::shared_ptr<platform::Button> const& chooseButton() const { return m_chooseButton; }

protected:
    platform::Rect cropFrame(platform::Rect const& area) const override;
    void layoutEditor(platform::Rect const& area) override;

private:
    std::shared_ptr<platform::Button> makeButton(std::string title, void (PhotoCropViewController::*action)());

    std::shared_ptr<platform::ImageView> m_bar;
    std::shared_ptr<platform::Button> m_cancelButton;
    std::shared_ptr<platform::Button> m_chooseButton;
};
