#pragma once

#include "SwipeList.h"

#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "tests/ui/UiFixture.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace shell_testing {

// A 320 by 480 handset on a manual clock showing one swipeable list at the
// top of its window, driven by a finger.
class SwipeFixture : public ::testing::Test {
protected:
    testing_support::UiFixture ui;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<SwipeList> list = std::make_shared<SwipeList>();
    std::shared_ptr<QVSwipeableTableView> table;
    std::unique_ptr<platform::TouchDriver> driver;

    SwipeFixture()
    {
        auto settings = platform::Settings::shared();
#ifdef QV_BUNDLE_DIR
        settings.bundlePath = testing_support::bundleDir();
#endif
        platform::Settings::install(settings);
        platform::ImageRegistry::resetForTesting();
        window = std::make_shared<platform::Window>();
        table = std::make_shared<QVSwipeableTableView>(platform::Rect { 0, 0, 320, 440 }, platform::TableViewStyle::Plain);
        driver = std::make_unique<platform::TouchDriver>(window);
        window->makeKeyAndVisible();
        window->addSubview(table);
    }

    ~SwipeFixture() override
    {
        driver.reset();
    }

    // Shows the list; call after choosing its rows.
    void load()
    {
        table->setDataSource(list);
        table->setDelegate(list);
        table->setSwipeDelegate(list);
        table->reloadData();
        table->layoutIfNeeded();
    }

    std::shared_ptr<SwipableCell> row(int index)
    {
        return std::dynamic_pointer_cast<SwipableCell>(table->cellForRowAtIndexPath(platform::IndexPath::forRow(index, 0)));
    }

    // The middle of a row's name, in window coordinates.
    platform::Point pointOnRow(int index) const
    {
        return { 150, 60.0 * index + 30 - table->contentOffset().y };
    }

    // A finger that slides sideways over a row and lifts.
    void swipe(int index, double distance = -60)
    {
        platform::Point start = pointOnRow(index);
        driver->touchDown(start);
        driver->touchMove({ start.x + distance, start.y });
        driver->touchUp({ start.x + distance, start.y });
    }

    // Where a row's front view is on screen now, animations applied.
    static double frontX(QVSwipeableTableViewCell const& cell) { return cell.frontView()->presentedFrame().x(); }
};

}
