#pragma once

#include "Classes/builder/picker/DesignerPickerView.h"
#include "platform/graphics/FixedTextMeasurer.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "tests/shell/ScreenFixture.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace picker_testing {

using platform::Json;

// The builder as its picker sees it: a screen that hears the choice,
// presents the photo chooser and talks to the service.
class BuilderStandIn : public platform::ViewController, public DesignerPickerViewDelegate, public DataSourceDelegate {
public:
    // Counts dismissPickerView calls, the picker closing with no choice.
    int dismissed { 0 };
    // Each choice in order as (image address, image type); choosing the same image twice appends
    // it twice.
    std::vector<std::pair<std::string, int>> chosen;

    void dismissPickerView() override { ++dismissed; }
    void dismissPickerViewWithImage(std::string const& imageURL, int imageType) override { chosen.emplace_back(imageURL, imageType); }
};

// Items `first` to `first + count - 1`; port 9 of the loopback refuses at
// once, so their thumbnails never hold a test up.
inline Json items(int first, int count)
{
    // Starts as an empty array, so a count of 0 yields [] rather than null.
    Json list = Json::array();
    // For example, items(5, 3) yields ids "5", "6" and "7"; each id is a string, not a number.
    for (int id = first; id < first + count; ++id) {
        std::string const number = std::to_string(id);
        list.push_back({ { "id", number }, { "thumb", "http://127.0.0.1:9/thumb/" + number + ".png" },
            { "image", "http://127.0.0.1:9/image/" + number + ".png" } });
    }
    return list;
}

// Builds the same "image" address that items gives the same id, so a test can compare it with what
// the builder heard.
inline std::string imageOf(int id) { return "http://127.0.0.1:9/image/" + std::to_string(id) + ".png"; }

// more defaults to the string "0"; passing a null Json leaves the key out, for answers that lack
// it.
inline std::string listAnswer(std::string const& page, Json const& list, Json more = "0")
{
    Json result { { "list", list }, { "page", page } };
    if (!more.is_null())
        result["more"] = more;
    // The result object carrying list, page and optional more is wrapped in an outer "result" key
    // and serialised to text.
    return Json { { "result", result } }.dump();
}

// A signed-in handset of 320 x 480 points whose root screen stands in for
// the builder; the picker is laid over it where the builder moves it.
class PickerFixture : public core_testing::DataSourceFixture {
protected:
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<BuilderStandIn> builder;
    std::unique_ptr<platform::TouchDriver> driver;
    std::shared_ptr<DesignerPickerView> picker;

    void SetUp() override
    {
        DataSourceFixture::SetUp();
        shell_testing::installScreen(480);
        // Replaced before any view is made, so every label measures text the same way.
        platform::TextMeasurer::replaceForTesting(std::make_shared<platform::FixedTextMeasurer>(0.5));
        signIn();
        // Sized from Screen::bounds, which reads the screen that installScreen put in place above.
        window = std::make_shared<platform::Window>(platform::Screen::bounds());
        builder = std::make_shared<BuilderStandIn>();
        window->setRootViewController(builder);
        window->makeKeyAndVisible();
        driver = std::make_unique<platform::TouchDriver>(window);
    }

    void TearDown() override
    {
        // Released in reverse order of creation: the picker before the builder it reports to, the
        // window last, then the base teardown.
        picker.reset();
        driver.reset();
        builder.reset();
        window.reset();
        DataSourceFixture::TearDown();
    }

    void open(std::shared_ptr<DesignerPickerView> made)
    {
        picker = std::move(made);
        // The delegate is set before the sheet joins the view tree.
        picker->setDelegate(builder);
        auto sheet = picker->view();
        builder->view()->addSubview(sheet);
        auto frame = sheet->frame();
        // Keeps the sheet's size and pins it to the bottom edge; a 200-point sheet on the
        // 480-point screen starts at y 280.
        sheet->setFrame({ 0, platform::Screen::bounds().height() - frame.height(), frame.width(), frame.height() });
        // Lays out the grid so tests can ask for cells straight after opening.
        layout();
    }
    // Only the icon kind takes an icon address, a name and an identifier; the address is on port
    // 9, so its load fails at once.
    void openIcons() { open(std::make_shared<DesignerPickerView>(std::string("http://127.0.0.1:9/icon.png"), "Notes", "com.example.notes")); }
    void openKind(int kind)
    {
        // Kind 0 means the icon picker; any other number goes straight to the kind constructor.
        if (kind == 0)
            openIcons();
        else
            open(std::make_shared<DesignerPickerView>(kind));
    }

    void layout() { picker->collectionView()->layoutIfNeeded(); }

    // Where a request reports its upload's progress: its sender.
    static std::shared_ptr<platform::ProgressReceiver> progressReceiverOf(platform::HttpRequest const& request)
    {
        // The tag holds the sender weakly; the result is null when there is no tag, when the
        // sender is gone, or when it is no ProgressReceiver.
        auto const* tag = DataSource::requestTag(request);
        return tag ? std::dynamic_pointer_cast<platform::ProgressReceiver>(tag->sender.lock()) : nullptr;
    }

    void answerLast(std::string const& action, std::string const& body)
    {
        auto request = lastSent(action);
        // A fatal assertion here returns only from answerLast; the calling test carries on.
        ASSERT_TRUE(request) << action;
        answer(request, body);
        layout();
    }

    // Presses a section button and lets both fades run.
    void switchTo(int section)
    {
        // section is used as a raw index into the buttons, so it must name an existing button.
        picker->sectionButtons()[std::size_t(section)]->tap();
        platform::TouchDriver::wait(0.5);
        layout();
    }

    std::size_t listSize(int section) const
    {
        // Browse reads the presets; every other section reads the uploads list.
        auto const& list = section == DesignerPickerView::Browse ? picker->presetsList() : picker->uploadsList();
        return list.count();
    }

    // The middle of item `row` in window coordinates, scrolled into view.
    platform::Point itemPoint(int row)
    {
        auto& grid = *picker->collectionView();
        auto path = platform::IndexPath::forItem(row, 0);
        // Scrolls without animation, so the layout that follows gives final positions.
        grid.scrollToItemAtIndexPath(path, platform::CollectionViewScrollPosition::None, false);
        grid.layoutIfNeeded();
        auto attributes = grid.layoutAttributesForItemAtIndexPath(path);
        EXPECT_TRUE(attributes);
        // After the failure is recorded, the caller still gets a default point.
        if (!attributes)
            return {};
        // Converting to nullptr gives window coordinates, the ones the touch driver uses.
        return grid.convertPoint({ attributes->frame.midX(), attributes->frame.midY() }, nullptr);
    }
    std::shared_ptr<platform::CollectionViewCell> cellAt(int row)
    {
        // Called only for its scroll, so the row's cell is laid out and on screen before it is
        // fetched.
        itemPoint(row);
        return picker->collectionView()->cellForItemAtIndexPath(platform::IndexPath::forItem(row, 0));
    }
    void longPress(platform::Point point)
    {
        driver->touchDown(point);
        // The finger is held 0.7 s between down and up so the touch lasts past a tap, then 0.2 s
        // more lets the response run.
        platform::TouchDriver::wait(0.7);
        driver->touchUp(point);
        platform::TouchDriver::wait(0.2);
    }
};

}
