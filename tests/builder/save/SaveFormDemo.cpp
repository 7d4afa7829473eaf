// save_form_demo: the icon options card and the New Theme form on their own,
// for a person to try in a desktop window (swipe the card's pages, move its
// sliders, press Save for the form), or with --shots DIR to write pictures
// of both in their states.

#include "Classes/builder/grid/DesignerCollectionViewIconOptionsCell.h"
#include "Classes/builder/save/DesignerSaveViewController.h"
#include "Classes/shell/QVBarButton.h"
#include "Classes/shell/QVViewController.h"
#include "app/WindowHost.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"

#include <filesystem>
#include <iostream>
#include <string>

using namespace platform;

namespace {

// Holds the builder's place: the card on the patterned background and Save.
class CardPage : public QVViewController {
public:
    // Set only in viewDidLoad. main reads it straight after the window is shown, so the view must
    // have loaded by then.
    std::shared_ptr<DesignerCollectionViewIconOptionsCell> card;
    // One edits object shared by the card's callback and every form openForm pushes, so option
    // changes made on the card are the theme data the form receives.
    std::shared_ptr<ThemeEditsDocument> document = std::make_shared<ThemeEditsDocument>();

    CardPage() { setHideDefaultButtons(true); }

    void viewDidLoad() override
    {
        QVViewController::viewDidLoad();
        setTitle("Theme Builder");
        card = DesignerCollectionViewIconOptionsCell::make({ 15, 20, 290, 150 });
        // The closure copies the shared pointer rather than capturing this, so the card's callback
        // keeps the edits alive without holding the page.
        auto edits = document;
        card->setIconOptionSet([edits](int tag, std::string const& value) {
            edits->setIconOption(tag, value);
            std::cout << "iconOptionSet " << tag << " " << value << "\n";
        });
        view()->addSubview(card);
        auto save = std::make_shared<QVBarButton>("Save", 60);
        // The button ends up owned through the page's own navigation item. A strong capture here
        // would keep the page alive through its own button. The cast is needed because
        // weak_from_this yields the ViewController base.
        std::weak_ptr<ViewController> weakSelf = weak_from_this();
        save->addTarget(weakSelf, TouchUpInside, [weakSelf](Control&) {
            auto self = std::static_pointer_cast<CardPage>(weakSelf.lock());
            if (self)
                self->openForm();
        });
        navigationItem().setRightBarButtonItem(std::make_shared<BarButtonItem>(save));
    }

    // The form is returned so main can drive its fields in shot mode. The push needs the page to
    // sit inside a navigation controller, which main arranges with NavigationController::withRoot.
    std::shared_ptr<DesignerSaveViewController> openForm()
    {
        auto form = std::make_shared<DesignerSaveViewController>();
        form->setThemeData(document);
        navigationController()->pushViewController(form, true);
        return form;
    }
};

// Gives the window 0.6 seconds to finish pending changes, such as the animated push, before the
// picture is written. A failed write prints nothing and returns false.
bool shoot(Window& window, std::filesystem::path const& file)
{
    TouchDriver::wait(0.6);
    if (!Renderer::writePNG(window, file))
        return false;
    std::cout << file.string() << "\n";
    return true;
}

}

int main(int argc, char** argv)
{
    // Accepts either no argument (an interactive window) or exactly "--shots DIR". Any other form
    // exits with status 2.
    if (argc != 1 && !(argc == 3 && std::string(argv[1]) == "--shots")) {
        std::cerr << "usage: save_form_demo [--shots DIR]\n";
        return 2;
    }
    Settings settings;
    settings.screenHeight = 480;
    // Pictures are taken at scale 2. The interactive window uses scale 1.
    settings.screenScale = argc == 3 ? 2 : 1;
    settings.bundlePath = QV_BUNDLE_DIR;
    Settings::install(settings);

    auto page = std::make_shared<CardPage>();
    auto window = std::make_shared<Window>(Screen::bounds());
    window->setRootViewController(NavigationController::withRoot(page));
    window->makeKeyAndVisible();
    TouchDriver driver(window);

    if (argc == 3) {
        std::filesystem::path const folder = argv[2];
        std::filesystem::create_directories(folder);
        // Each later shot is chained with &&, so after the first failed write no further pictures
        // are taken. The state changes between shots still run, and the exit status becomes 1.
        bool written = shoot(*window, folder / "card.png");
        page->card->sliders()[0]->setValue(0.4);
        // The value is set directly, so sendActions is what runs the card's ValueChanged handlers,
        // as a drag would.
        page->card->sliders()[0]->sendActions(ValueChanged);
        written = written && shoot(*window, folder / "card-transparency.png");
        // The card is switched to its second page before its second slider is moved, matching what
        // a person would see.
        page->card->pageControl()->setCurrentPage(1);
        page->card->pageControl()->sendActions(ValueChanged);
        page->card->sliders()[1]->setValue(0.3);
        page->card->sliders()[1]->sendActions(ValueChanged);
        written = written && shoot(*window, folder / "card-colour.png");
        auto form = page->openForm();
        written = written && shoot(*window, folder / "form.png");
        driver.tap(*form->cellAtRow(DesignerSaveViewController::TitleRow)->titleTextField());
        driver.type("Dusk");
        written = written && shoot(*window, folder / "form-keyboard.png");
        driver.tap(*form->cellAtRow(DesignerSaveViewController::TitleRow)->descriptionTextView());
        driver.type("Dark and calm");
        // Brings row 1 of section 0 into view without animation before the category row is tapped.
        form->infoTableView()->scrollToRowAtIndexPath(IndexPath::forRow(1, 0), TableViewScrollPosition::None, false);
        driver.tap(*form->cellAtRow(DesignerSaveViewController::CategoryRow));
        written = written && shoot(*window, folder / "form-picker.png");
        // Nobody is signed in here, so the overlay is shown as a save shows it.
        form->progressHUD()->show(false);
        written = written && shoot(*window, folder / "form-saving.png");
        return written ? 0 : 1;
    }
    // Without --shots, the driver's window is handed to a desktop host. A host that fails to open
    // gives status 1.
    WindowHost host(driver.window());
    if (!host.open())
        return 1;
    host.run();
    return 0;
}
