/*
 * Builds the New Theme form's test scene on the shared screen fixture and gives tests helpers that
 * reach the form's rows and drive them with touches and typing. Row accessors lay out the form and
 * its table first, so the cells exist before they are read. tapCategoryRow, pressSave and fillIn
 * advance the touch driver's clock so slides and the save can settle. sentThemeData reads back the
 * last builder.save request, so tests can compare what the form sent with what they expect.
 */
#pragma once

#include "Classes/builder/save/DesignerSaveViewController.h"
#include "Classes/builder/ThemeEditsDocument.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TouchDriver.h"
#include "tests/shell/ScreenFixture.h"

#include <memory>
#include <string>

namespace builder_testing {

// The builder open over the recording navigator's tabs with one picked
// wallpaper, and the New Theme form pushed onto it with the builder's own
// document; requests are recorded.
class DesignerSaveFixture : public shell_testing::ScreenFixture {
protected:
    std::shared_ptr<ThemeEditsDocument> document;
    std::shared_ptr<platform::ViewController> builder;
    std::shared_ptr<platform::NavigationController> navigation;
    std::shared_ptr<DesignerSaveViewController> form;

    void SetUp() override
    {
        ScreenFixture::SetUp();
        document = std::make_shared<ThemeEditsDocument>();
        // The document starts with a single edit, the home screen background, which tests later
        // expect to find in what is sent.
        document->setPickedImage("http://i/wall.png", ThemeEditsDocument::HomeScreenWallpaper, nullptr);
        builder = std::make_shared<platform::ViewController>();
        navigation = std::make_shared<platform::NavigationController>();
        // A plain screen under the form gives Back somewhere to pop to.
        navigation->pushViewController(builder, false);
        navigator->tabs()->present(navigation, false);
        form = std::make_shared<DesignerSaveViewController>();
        form->setThemeData(document);
        navigation->pushViewController(form, false);
        // A short wait lets both pushes and the presentation settle.
        platform::TouchDriver::wait(0.1);
    }

    void TearDown() override
    {
        form.reset();
        navigation.reset();
        builder.reset();
        ScreenFixture::TearDown();
    }

    // The base fixture's handset preparation is replaced with a sign-in that has no avatar.
    void prepareHandset() override { signInWithoutAvatar(); }

    std::shared_ptr<DesignerSaveTableViewCell> row(int index)
    {
        form->view()->layoutIfNeeded();
        form->infoTableView()->layoutIfNeeded();
        return form->cellAtRow(index);
    }
    // The title field and the description both live in the TitleRow cell.
    platform::TextField& titleField() { return *row(DesignerSaveViewController::TitleRow)->titleTextField(); }
    platform::TextView& descriptionText() { return *row(DesignerSaveViewController::TitleRow)->descriptionTextView(); }
    platform::Switch& publicSwitch() { return *row(DesignerSaveViewController::PublicRow)->publicSwitch(); }
    std::string categoryShown() { return row(DesignerSaveViewController::CategoryRow)->categoryText(); }

    // Touches a view as a finger does.
    void touch(platform::View const& view)
    {
        driver->tap(view);
        platform::TouchDriver::wait(0.1);
    }
    // Brings the category row into sight, as the user scrolls to it, and
    // touches it.
    void tapCategoryRow()
    {
        form->infoTableView()->scrollToRowAtIndexPath(platform::IndexPath::forRow(DesignerSaveViewController::CategoryRow, 0),
            platform::TableViewScrollPosition::None, false);
        touch(*row(DesignerSaveViewController::CategoryRow));
        // Waits for the picker's slide plus a 0.4 s margin.
        platform::TouchDriver::wait(DesignerSaveViewController::kSlideDuration + 0.4);
    }
    void typeInto(platform::View const& view, std::string const& text)
    {
        touch(view);
        // The touch makes the view first responder, so the typed text lands in it.
        driver->type(text);
    }
    void pressSave()
    {
        touch(*form->saveBarButton());
        platform::TouchDriver::wait(0.4);
    }
    // A form ready to be sent.
    void fillIn(std::string const& title = "Dusk", std::string const& description = "Dark and calm")
    {
        typeInto(titleField(), title);
        typeInto(descriptionText(), description);
        // Touching the category row opens the picker, which, as the form tests show, chooses
        // Abstract at once.
        tapCategoryRow();
    }
    platform::Json sentThemeData()
    {
        auto request = lastSent("builder.save");
        if (!request)
            return nullptr;
        // Null when nothing was sent; the string "unreadable" when theme_data does not parse, so
        // any comparison with it fails.
        return platform::parseJson(field(*request, "theme_data")).value_or(platform::Json("unreadable"));
    }
    bool formIsUsable()
    {
        // Usable only when both bar buttons are enabled, the table takes touches and the overlay
        // is hidden.
        return form->backBarButton()->isEnabled() && form->saveBarButton()->isEnabled() && form->infoTableView()->isUserInteractionEnabled()
            && !form->progressHUD()->isShowing();
    }
    // The height drops when the keyboard or the picker takes the bottom of the screen.
    double tableHeight() { return form->infoTableView()->frame().height(); }
};

}
