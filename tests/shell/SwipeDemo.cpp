// swipe_demo: a theme list of swipeable rows on its own, for a person to try
// in a desktop window (drag a row sideways with the mouse) or, with
// --shots DIR, to write pictures of a row closed, lit, open and closing.
// What the list hears (selections, swipes, buttons) is printed as it comes.

#include "SwipeList.h"
#include "app/WindowHost.h"

#include "platform/foundation/Settings.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "tests/support/TestPictures.h"

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Runs a fixed touch sequence, writes the window as a PNG after each step and prints each file's
// path. Returns 1 at the first write that fails, otherwise 0.
int writeShots(TouchDriver& driver, Window& window, QVSwipeableTableView& table, std::filesystem::path const& folder)
{
    std::filesystem::create_directories(folder);
    // Rows are 60 points high, so row 1 at offset 0 is at (150, 90); the current scroll offset is
    // subtracted.
    auto rowMiddle = [&](int row) { return Point { 150, 60.0 * row + 30 - table.contentOffset().y }; };
    // 60 points left of row 1's middle, which is (90, 90) when the list is not scrolled.
    Point swiped { rowMiddle(1).x - 60, rowMiddle(1).y };
    struct Step {
        char const* shot;
        std::function<void()> before;
    };
    // The steps build on one another: a finger down on row 1, a drag left and lift that opens it,
    // then a touch on row 4 while row 1 is still open.
    std::vector<Step> const steps {
        { "closed.png", [] { TouchDriver::wait(0.5); } },
        { "lit.png", [&] {
             driver.touchDown(rowMiddle(1));
             TouchDriver::wait(0.1);
         } },
        { "open.png", [&] {
             driver.touchMove(swiped);
             TouchDriver::wait(0.3);
             driver.touchUp(swiped);
         } },
        { "closing.png", [&] {
             driver.touchDown(rowMiddle(4));
             TouchDriver::wait(0.1);
         } },
    };
    for (auto const& step : steps) {
        step.before();
        auto file = folder / step.shot;
        if (!Renderer::writePNG(window, file)) {
            std::cerr << "swipe_demo: could not write " << file << "\n";
            return 1;
        }
        std::cout << file.string() << "\n";
    }
    // The touch on row 4 from the last step is still down, so it is lifted before returning.
    driver.touchUp(rowMiddle(4));
    return 0;
}

}

int main(int argc, char** argv)
{
    // Pictures are written only for exactly "--shots DIR". No arguments opens the window; anything
    // else prints usage and exits with 2.
    std::string shots = argc == 3 && std::string(argv[1]) == "--shots" ? argv[2] : "";
    if (argc != 1 && shots.empty()) {
        std::cerr << "usage: swipe_demo [--shots DIR]\n";
        return 2;
    }
    Settings settings;
    settings.screenHeight = 480;
    settings.screenScale = 2;
    settings.bundlePath = QV_BUNDLE_DIR;
    Settings::install(settings);

    auto window = std::make_shared<Window>(Screen::bounds());
    window->setBackgroundColor(Color::rgb(0.13, 0.14, 0.15));
    auto table = std::make_shared<QVSwipeableTableView>(Screen::bounds(), TableViewStyle::Plain);
    table->setBackgroundColor(Color::clear());
    table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    auto list = std::make_shared<shell_testing::SwipeList>();
    // Adds a "No themes" row after the theme rows.
    list->plainLastRow = true;
    list->thumbnail = Image::decode(testing_support::coordinatePicture(128, 86));
    list->onHeard = [](std::string const& event) { std::cout << event << std::endl; };
    table->setDataSource(list);
    table->setDelegate(list);
    table->setSwipeDelegate(list);
    window->addSubview(table);
    window->makeKeyAndVisible();
    table->reloadData();

    TouchDriver driver(window);
    // In shots mode the window is rendered directly and no desktop window is opened.
    if (!shots.empty())
        return writeShots(driver, *window, *table, shots);
    WindowHost host(driver.window());
    if (!host.open())
        return 1;
    host.run();
    return 0;
}
