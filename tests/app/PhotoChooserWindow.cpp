// photo_chooser_window HANDSET_ROOT [--shot FILE]
//
// The photo chooser on its own, over the photo folder of HANDSET_ROOT, for a
// person to try in a real window (drop pictures on it, pick one, crop it):
// a plain screen with a "Choose a Photo" button that presents the chooser
// and shows what came back. With --shot it presents the chooser, writes the
// screen to FILE and ends, without a window.

#include "app/WindowHost.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"

#include <iostream>
#include <string>

using namespace platform;

namespace {

class PickingScreen final : public ViewController, public ImagePickerControllerDelegate {
public:
    void loadView() override
    {
        Rect screen = Screen::bounds();
        auto view = std::make_shared<View>(screen);
        view->setBackgroundColor(Color::white(0.2));
        m_button = std::make_shared<Button>(Rect { 60, 40, screen.width() - 120, 44 });
        m_button->setTitle("Choose a Photo");
        m_button->setBackgroundColor(Color::rgb(0.3, 0.45, 0.7));
        std::weak_ptr<PickingScreen> weakSelf = std::static_pointer_cast<PickingScreen>(shared_from_this());
        m_button->addTarget(weakSelf, TouchUpInside, [weakSelf](Control&) {
            if (auto self = weakSelf.lock())
                self->openChooser(true);
        });
        view->addSubview(m_button);
        m_picked = std::make_shared<ImageView>(Rect { 20, 110, screen.width() - 40, screen.width() - 40 });
        m_picked->setContentMode(ContentMode::ScaleAspectFit);
        view->addSubview(m_picked);
        m_caption = std::make_shared<Label>(Rect { 20, 120 + screen.width() - 40, screen.width() - 40, 40 });
        m_caption->setTextColor(Color::whiteColor());
        m_caption->setBackgroundColor(Color::clear());
        m_caption->setNumberOfLines(2);
        view->addSubview(m_caption);
        setView(view);
    }

    void openChooser(bool animated)
    {
        auto chooser = std::make_shared<ImagePickerController>();
        chooser->setAllowsEditing(true);
        chooser->setDelegate(std::static_pointer_cast<PickingScreen>(shared_from_this()));
        present(chooser, animated);
    }

    void imagePickerController(ImagePickerController& picker, ImagePickerMediaInfo const& info) override
    {
        m_picked->setImage(info.editedImage ? info.editedImage : info.originalImage);
        m_caption->setText(info.referencePath);
        picker.dismiss(true);
    }

private:
    std::shared_ptr<Button> m_button;
    std::shared_ptr<ImageView> m_picked;
    std::shared_ptr<Label> m_caption;
};

}

int main(int argc, char** argv)
{
    RunLoop::main();
    if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--shot")) {
        std::cerr << "usage: photo_chooser_window HANDSET_ROOT [--shot FILE]\n";
        return 2;
    }
    Settings settings;
    settings.handsetRoot = argv[1];
    Settings::install(settings);

    auto window = std::make_shared<Window>();
    auto screen = std::make_shared<PickingScreen>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    Application::shared().launch();
    TouchDriver driver(window);
    if (argc == 4) {
        screen->openChooser(false);
        RunLoop::main().runUntil([] { return false; }, 1);
        return Renderer::writePNG(*window, argv[3]) ? 0 : 1;
    }
    WindowHost host(driver.window());
    if (!host.open())
        return 1;
    host.run();
    return 0;
}
