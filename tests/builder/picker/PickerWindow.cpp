// picker_window SETTINGS_FILE
//
// The builder's image picker on its own, for a person to try in a real
// window against the theme service the settings name: a plain screen with a
// button per image kind that signs in as the demo user and slides the picker
// up, and shows the address that was chosen. Not a test ctest runs.

#include "app/WindowHost.h"

#include "Classes/builder/picker/DesignerPickerView.h"
#include "Classes/core/DataSource.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"

#include <iostream>
#include <string>

using namespace platform;

namespace {

class TryingScreen final : public ViewController, public DesignerPickerViewDelegate {
public:
    void loadView() override
    {
        Rect const screen = Screen::bounds();
        auto view = std::make_shared<View>(screen);
        view->setBackgroundColor(Color::white(0.15));
        // Listed in kind order; the array index is the kind passed to openPicker, with 0 as the
        // icon picker.
        static constexpr char const* kKinds[] = { "Icon", "Home", "Lock", "Dock" };
        // Held weakly so the button actions do not keep the screen alive; shared_from_this needs
        // the screen owned by a shared_ptr, as main does.
        std::weak_ptr<TryingScreen> self = std::static_pointer_cast<TryingScreen>(shared_from_this());
        for (int kind = 0; kind < 4; ++kind) {
            // Steps of 76 points give 70-point buttons with 6 points between them, from x 10; the
            // fourth button ends at x 308.
            auto button = std::make_shared<Button>(Rect { 10 + kind * 76.0, 30, 70, 36 });
            button->setTitle(kKinds[kind]);
            button->setBackgroundColor(Color::rgb(0.3, 0.45, 0.7));
            button->addTarget(self, TouchUpInside, [self, kind](Control&) {
                // Once the screen is gone, lock fails and the tap does nothing.
                if (auto screen = self.lock())
                    screen->openPicker(kind);
            });
            view->addSubview(button);
        }
        // Sits under the buttons with 10-point margins; two lines leave room for a long address.
        m_chosen = std::make_shared<Label>(Rect { 10, 76, screen.width() - 20, 40 });
        m_chosen->setTextColor(Color::whiteColor());
        m_chosen->setNumberOfLines(2);
        m_chosen->setFont(Font::system(11));
        m_chosen->setBackgroundColor(Color::clear());
        view->addSubview(m_chosen);
        setView(view);
    }

    void openPicker(int kind)
    {
        // Closing first means at most one picker is on screen at a time.
        closePicker();
        // Kind 0 builds the icon picker with an empty icon address; other kinds use the kind
        // constructor.
        m_picker = kind == 0 ? std::make_shared<DesignerPickerView>(std::string(), "Notes", "com.example.notes") : std::make_shared<DesignerPickerView>(kind);
        m_picker->setDelegate(std::static_pointer_cast<TryingScreen>(shared_from_this()));
        auto sheet = m_picker->view();
        view()->addSubview(sheet);
        Rect frame = sheet->frame();
        // Only y changes, so the sheet keeps its size and x and rests on the bottom edge.
        frame.origin.y = Screen::bounds().height() - frame.height();
        sheet->setFrame(frame);
    }

    void dismissPickerView() override { closePicker(); }
    void dismissPickerViewWithImage(std::string const& imageURL, int imageType) override
    {
        // Shows, for example, "Kind 2: " followed by the chosen address, and then closes the
        // picker.
        m_chosen->setText("Kind " + std::to_string(imageType) + ": " + imageURL);
        closePicker();
    }

private:
    void closePicker()
    {
        // On the first open m_picker is empty, so there is no view to remove.
        if (m_picker)
            m_picker->view()->removeFromSuperview();
        m_picker.reset();
    }

    std::shared_ptr<DesignerPickerView> m_picker;
    std::shared_ptr<Label> m_chosen;
};

}

int main(int argc, char** argv)
{
    // The main run loop is set up first; the exit code is 2 for wrong usage and 1 for unreadable
    // settings or a window that fails to open.
    RunLoop::main();
    if (argc != 2) {
        std::cerr << "usage: picker_window SETTINGS_FILE\n";
        return 2;
    }
    std::string error;
    auto settings = Settings::load(argv[1], &error);
    if (!settings) {
        std::cerr << error << "\n";
        return 1;
    }
    // Installed before the window, the launch and the sign-in use the settings.
    Settings::install(*settings);

    auto window = std::make_shared<Window>();
    auto screen = std::make_shared<TryingScreen>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    Application::shared().launch();
    // The demo sign-in is sent after launch, so the picker's requests have a session.
    DataSource::sharedDataSource().loginWithUsername("demo", "themes");
    TouchDriver driver(window);
    // The host shows the driver's window for real input and runs until it is closed.
    WindowHost host(driver.window());
    if (!host.open())
        return 1;
    host.run();
    return 0;
}
