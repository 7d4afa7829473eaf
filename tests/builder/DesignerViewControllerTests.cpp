/*
 * Runs the theme builder screen end to end on a simulated signed-in handset 320 x 480 points in
 * size. The fixture installs store applications, presents the builder the way the base screen's
 * Build does, and wraps the taps, typing and timed waits that the tests repeat. Each test then
 * steers the builder through its application grid, the picker that slides over it, the icon
 * search, the tab bar and the save paths. It checks both what the screen shows and what lands in
 * the builder's edits document. Service requests are picked out of the recorded list with lastSent
 * and answered or failed by hand, so the order of open, answer and tap in each test matters.
 */
#include "BuilderFixture.h"
#include "BuilderScreenFixture.h"
#include "tests/builder/picker/PickerFixture.h"

#include "Classes/builder/apps/BuilderApplicationList.h"
#include "Classes/builder/grid/DesignerCollectionViewAppCell.h"
#include "Classes/builder/grid/DesignerCollectionViewIconOptionsCell.h"
#include "Classes/builder/grid/DesignerCollectionViewWidgetCell.h"
#include "Classes/builder/save/DesignerSaveViewController.h"
#include "Classes/builder/DesignerViewController.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animator.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SearchBarButtonAppearance.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestPictures.h"
#include "tests/shell/ScreenFixture.h"

using namespace builder_testing;
using namespace platform;
using picker_testing::imageOf;

namespace {

// A signed-in handset of 320 x 480 points with the given applications
// installed (store applications, by display name) and the builder
// presented over the recording navigator's tabs in its own navigation stack,
// as the base screen's Build presents it.
class DesignerViewControllerTest : public shell_testing::ScreenFixture {
protected:
    // The fixture holds the controller so that helpers and tests can reach it between steps.
    // ABuilderClosedWhileItsDataIsOutHearsNothing drops it early to check that nothing else keeps
    // the controller alive.
    std::shared_ptr<DesignerViewController> builder;

    void SetUp() override
    {
        // A 480-point tall screen, the figure the search tests measure the grid against: 480 - 113
        // normally and 480 - 20 - 216 while the keyboard is up.
        setUpScreen(480);
        // Starts with a session. AnEditedThemeSavedWhileSignedOutGivesTheBuilderBackAtOnce signs
        // out later to reach the path with no session.
        signInWithoutAvatar();
    }

    void TearDown() override
    {
        // Drops the fixture's reference before the base teardown, so the screen is torn down with
        // no extra owner of the builder.
        builder.reset();
        ScreenFixture::TearDown();
    }

    // Every installed application gets a fixed prefix plus its display name as identifier. Picked
    // icons, and the picker's bundleID field, are compared against this string.
    static std::string identifierOf(std::string const& name) { return "com.example." + name; }

    void install(std::vector<std::string> const& names)
    {
        // Writes one store bundle per name. The grid orders the items itself: installing Bravo
        // before Alpha still shows Alpha first.
        for (auto const& name : names)
            HandsetBundles::application(HandsetBundles::storeBundle(name), identifierOf(name), name);
    }
    void installCount(int count)
    {
        std::vector<std::string> names;
        // Pads to two digits, so App01 … App09 are followed by App10 and the names sort the same
        // as text and as numbers; every name contains "App".
        for (int index = 1; index <= count; ++index)
            names.push_back("App" + std::string(index < 10 ? "0" : "") + std::to_string(index));
        install(names);
    }

    void open(std::optional<std::string> theme = std::nullopt)
    {
        // With a theme id the builder edits that stored theme and sends "user.theme.json" for its
        // data; without one it starts a new theme and sends nothing.
        builder = theme ? std::make_shared<DesignerViewController>(*theme) : std::make_shared<DesignerViewController>();
        // Presents without animation, in a navigation stack of its own; the save form is later
        // pushed onto this stack.
        navigator->tabs()->present(NavigationController::withRoot(builder), false);
        // Waits half a second for the presentation to settle, then lays out so that the first
        // cells exist.
        TouchDriver::wait(0.5);
        layOut();
    }
    void layOut() { builder->collectionView()->layoutIfNeeded(); }
    bool builderShown() { return presented() != nullptr; }

    // Section 0 holds every application item on Icons and every card on Backgrounds; shownItems
    // counts them.
    CollectionView& grid() { return *builder->collectionView(); }
    int shownItems() { return grid().numberOfItemsInSection(0); }
    template <typename Cell = DesignerCollectionViewAppCell>
    std::shared_ptr<Cell> cellAt(int item)
    {
        // Cells exist only after layout, so each lookup lays out first. The dynamic cast gives
        // null when there is no cell or it has another type, and callers check for that.
        layOut();
        return std::dynamic_pointer_cast<Cell>(grid().cellForItemAtIndexPath(IndexPath::forItem(item, 0)));
    }
    std::vector<std::string> shownNames()
    {
        std::vector<std::string> names;
        for (int item = 0; item < shownItems(); ++item) {
            auto cell = cellAt(item);
            // A missing cell is written as "(no cell)", so a failed comparison shows which
            // position lacked a cell instead of dereferencing null.
            names.push_back(cell ? cell->displayNameLabel().text() : "(no cell)");
        }
        return names;
    }
    bool tapItem(int item)
    {
        auto cell = cellAt<CollectionViewCell>(item);
        // Taps nothing and returns false when there is no cell at that item.
        return cell && driver->tap(*cell);
    }
    // Tab 0 is Icons and tab 1 Backgrounds, as the selectedTab checks confirm.
    bool tapTab(int tab) { return driver->tap(*builder->tabBarButtons()[std::size_t(tab)]); }
    // The optional is empty when no Save button is found. EXPECT_FALSE on it passes only in that
    // case, which is how the picker test sees the navigation buttons go; EXPECT_EQ against false
    // checks a Save button that is there but disabled.
    std::optional<bool> saveEnabled() { return driver->isEnabled("Save"); }
    // Non-null from the moment the picker is opened until it has slid out.
    bool pickerShown() { return builder->pickerController() != nullptr; }
    // Lets the picker slide fully in or out.
    static void settle() { TouchDriver::wait(DesignerViewController::kPickerPresentedDelay + 0.1); }
    // Answers the picker's first list with presets 1 to 3 (their pictures
    // at `imageBase`) and taps preset `id`; the picker reports the choice a
    // moment later and slides out.
    bool choosePreset(int id = 1, std::string const& imageBase = {})
    {
        // Presets 1 to 3 from the picker fixture. With a base, each image becomes base + id +
        // ".png", e.g. base ".../image/" and id "2" give ".../image/2.png", which the loopback
        // server answers.
        auto presets = picker_testing::items(1, 3);
        if (!imageBase.empty()) {
            for (auto& item : presets)
                item["image"] = imageBase + item["id"].get<std::string>() + ".png";
        }
        // The picker's list request must already be out. Without a picker or a request, the helper
        // returns false before answering anything.
        auto request = lastSent("builder.presets");
        if (!pickerShown() || !request)
            return false;
        answer(request, picker_testing::listAnswer("1", presets));
        auto& pickerGrid = *builder->pickerController()->collectionView();
        pickerGrid.layoutIfNeeded();
        // Preset ids start at 1 and items at 0, so preset `id` sits at item id - 1.
        auto cell = pickerGrid.cellForItemAtIndexPath(IndexPath::forItem(id - 1, 0));
        bool const tapped = cell && driver->tap(*cell);
        // The choice is only reported after kChoiceDelay, and settle then lets the picker slide
        // out; a check made before both waits would still find the picker up.
        TouchDriver::wait(DesignerPickerView::kChoiceDelay);
        settle();
        return tapped;
    }

    // The search: the field takes the focus, keys go into it, and the bar's
    // own Cancel ends it.
    void startSearch()
    {
        // The tap gives the field focus and raises the keyboard; 0.3 s lets that finish before
        // layout.
        ASSERT_TRUE(driver->tap(*builder->iconsSearchBar()->searchFieldView()));
        TouchDriver::wait(0.3);
        layOut();
    }
    void typeInSearch(std::string const& text)
    {
        driver->type(text);
        layOut();
    }
    bool tapSearchCancel()
    {
        // Several views can read "Cancel", the builder's navigation Cancel among them, so only the
        // one inside the Icons search bar is tapped.
        for (auto const& view : driver->viewsWithText("Cancel")) {
            if (view->isDescendantOf(*builder->iconsSearchBar())) {
                bool const tapped = driver->tap(*view);
                TouchDriver::wait(0.3);
                layOut();
                return tapped;
            }
        }
        // Returns false when the search bar shows no Cancel.
        return false;
    }
};

TEST_F(DesignerViewControllerTest, OnlyTheLastRowOfApplicationsGoesWithoutASeparator)
{
    struct Case {
        int count;
        int withSeparator;
    };
    // With 4, 5 and 8 applications, 0, 4 and 4 items have a separator. Four items fill a row, so 5
    // puts item 4 alone on the last row and 8 puts items 4 to 7 there; only items 0 to 3 sit above
    // the last row.
    for (auto const& c : { Case { 4, 0 }, Case { 5, 4 }, Case { 8, 4 } }) {
        SCOPED_TRACE(std::to_string(c.count) + " applications");
        // Clears the installed containers, so each case shows exactly its own count instead of
        // adding to the last case's apps.
        std::filesystem::remove_all(handsetPath(ApplicationList::kContainersFolder));
        installCount(c.count);
        open();
        ASSERT_EQ(shownItems(), c.count);
        for (int item = 0; item < c.count; ++item) {
            auto cell = cellAt(item);
            ASSERT_TRUE(cell);
            EXPECT_EQ(!cell->separator().isHidden(), item < c.withSeparator) << "item " << item;
        }
        // Closes each case's builder, so the next open presents over the bare tabs again.
        ASSERT_TRUE(driver->tapText("Cancel"));
        TouchDriver::wait(1);
        ASSERT_FALSE(builderShown());
    }
}

TEST_F(DesignerViewControllerTest, ANewBuilderShowsItsApplicationsAtOnceUnderTheSearchBar)
{
    install({ "Bravo", "Alpha" });
    open();
    // `sent` is the fixture's list of recorded requests; a new theme leaves it empty.
    EXPECT_TRUE(sent.empty()) << "a new theme asks the service for nothing";
    EXPECT_TRUE(driver->isTextVisible("Theme Builder"));
    EXPECT_FALSE(grid().isHidden());
    EXPECT_FALSE(builder->activityIndicator()->isAnimating());
    // Installed as Bravo then Alpha but shown as Alpha then Bravo: the grid sorts by name.
    EXPECT_EQ(shownNames(), (std::vector<std::string> { "Alpha", "Bravo" }));
    EXPECT_EQ(builder->view()->viewWithTag(DesignerViewController::kTabBarTag), builder->tabBar());
    auto searchBar = builder->view()->viewWithTag(DesignerViewController::kSearchBarTag);
    ASSERT_TRUE(searchBar) << "the Icons header holds the search bar";
    EXPECT_EQ(searchBar, builder->iconsSearchBar());
    EXPECT_TRUE(driver->isTextVisible("Search apps..."));
    // Every search bar from now on has the builder's Cancel, the store's too.
    auto elsewhere = std::make_shared<SearchBar>(Rect { 0, 0, 320, 44 });
    elsewhere->setShowsCancelButton(true);
    std::shared_ptr<Button> cancel;
    for (auto const& view : elsewhere->subviews()) {
        if (auto button = std::dynamic_pointer_cast<Button>(view); button && button->title() == "Cancel")
            cancel = button;
    }
    ASSERT_TRUE(cancel);
    ASSERT_TRUE(cancel->backgroundImage(Normal));
    EXPECT_EQ(cancel->backgroundImage(Normal)->leftCapWidth(), 6);
    EXPECT_TRUE(cancel->backgroundImage(Highlighted));
    EXPECT_EQ(cancel->titleLabel().font(), Font::boldSystem(12));
}

TEST_F(DesignerViewControllerTest, TheTabsWaitForAnEditedThemesDataWhileCancelWorks)
{
    install({ "Alpha" });
    open("77");
    ASSERT_EQ(countSent("user.theme.json"), 1);
    EXPECT_TRUE(grid().isHidden());
    EXPECT_TRUE(builder->activityIndicator()->isAnimating());
    // Until the theme data arrives the tab buttons ignore taps, so Icons stays selected.
    driver->tap(*builder->tabBarButtons()[1]);
    EXPECT_EQ(builder->selectedTab(), DesignerViewController::IconsTab) << "a tab cannot be pressed yet";

    // The data gives dock-bg "none". The Backgrounds dock card later shows that as the plus image,
    // not as a picture.
    answer(lastSent("user.theme.json"), R"({"data": {"homescreen": {"dock-bg": "none"}}})");
    EXPECT_FALSE(grid().isHidden());
    EXPECT_FALSE(builder->activityIndicator()->isAnimating());
    for (auto const& button : builder->tabBarButtons())
        EXPECT_TRUE(button->isEnabled());

    // The tab already shown changes nothing; the other one shows the cards.
    grid().setContentOffset({ 0, -20 }, false);
    // With the grid pulled to an offset of -20, tapping the tab already shown must leave the
    // offset alone.
    ASSERT_TRUE(tapTab(0));
    EXPECT_EQ(grid().contentOffset().y, -20) << "no scroll back for the tab already shown";
    ASSERT_TRUE(tapTab(1));
    EXPECT_EQ(builder->selectedTab(), DesignerViewController::BackgroundsTab);
    EXPECT_TRUE(builder->tabBarButtons()[1]->isSelected());
    EXPECT_FALSE(builder->tabBarButtons()[0]->isSelected());
    // Backgrounds shows three cards, which later tests reach as wallpapers at item 0, dock at item
    // 1 and icon options at item 2.
    EXPECT_EQ(shownItems(), 3);
    EXPECT_FALSE(builder->iconsSearchBar()->window()) << "no header in Backgrounds";
    auto dock = cellAt<DesignerCollectionViewWidgetCell>(1);
    ASSERT_TRUE(dock);
    EXPECT_EQ(dock->addButton1().image(), ImageRegistry::shared().named("builderWidgetPlus.png")) << "the theme's dock is \"none\"";
}

TEST_F(DesignerViewControllerTest, ALoadErrorShowsTheServicesMessageAndClosesTheBuilder)
{
    open("77");
    // A body with "error" in place of "data": its text becomes the alert's message under the title
    // "Error".
    answer(lastSent("user.theme.json"), R"({"error": "That theme is gone."})");
    auto alerts = TouchDriver::alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "Error");
    EXPECT_EQ(alerts[0]->message(), "That theme is gone.");
    // The builder stays up until the alert's OK is pressed, and only then closes.
    EXPECT_TRUE(builderShown());
    ASSERT_TRUE(TouchDriver::pressAlertButton("OK"));
    TouchDriver::wait(1);
    EXPECT_FALSE(builderShown());
}

TEST_F(DesignerViewControllerTest, ABuilderClosedWhileItsDataIsOutHearsNothing)
{
    open("77");
    auto request = lastSent("user.theme.json");
    ASSERT_TRUE(driver->tapText("Cancel"));
    TouchDriver::wait(1);
    ASSERT_FALSE(builderShown());
    // A weak pointer lets the test watch the controller's lifetime without keeping it alive.
    std::weak_ptr<DesignerViewController> closed = builder;
    builder.reset();
    EXPECT_TRUE(closed.expired()) << "the request does not keep the builder";
    // An answer to a request whose builder is gone must raise no alert.
    answer(request, R"({"error": "late"})");
    EXPECT_TRUE(TouchDriver::alerts().empty());
}

TEST_F(DesignerViewControllerTest, SaveTurnsOnWithTheFirstPickAndNotForACancelledPicker)
{
    install({ "Alpha", "Bravo" });
    open();
    // A new builder shows Save, but disabled.
    EXPECT_EQ(saveEnabled(), false);

    // Item 1 is Bravo, since the grid is sorted.
    ASSERT_TRUE(tapItem(1));
    EXPECT_TRUE(pickerShown());
    EXPECT_FALSE(saveEnabled()) << "the navigation buttons go while the picker is up";
    EXPECT_FALSE(driver->isTextVisible("Cancel"));
    settle();
    EXPECT_TRUE(grid().indexPathsForSelectedItems().empty()) << "the picked application lets go once the picker is up";
    EXPECT_EQ(builder->view()->subviews().back(), builder->tabBar()) << "the tab bar stays above the picker";
    EXPECT_FALSE(grid().isUserInteractionEnabled());
    // Done closes the picker without a choice.
    ASSERT_TRUE(driver->tapText("Done"));
    settle();
    EXPECT_FALSE(pickerShown());
    EXPECT_TRUE(grid().isUserInteractionEnabled());
    EXPECT_EQ(saveEnabled(), false) << "a cancelled picker writes nothing";

    // The chosen preset's picture comes from a real server.
    testing_support::LoopbackServer presets;
    // A 59 x 60 picture served as PNG for any /image/<digits>.png path, so the cell's network
    // image load has real bytes to fetch.
    std::string const picture = testing_support::coordinatePicture(59, 60);
    presets.server().Get(R"(/image/\d+\.png)", [picture](httplib::Request const&, httplib::Response& response) {
        response.set_content(picture, "image/png");
    });
    presets.start();
    std::string const chosen = presets.url("/image/2.png");

    ASSERT_TRUE(tapItem(1));
    settle();
    // field reads one named field of a recorded request.
    EXPECT_EQ(field(*lastSent("builder.presets"), "bundleID"), identifierOf("Bravo")) << "the picker is for the tapped application";
    ASSERT_TRUE(choosePreset(2, presets.url("/image/")));
    EXPECT_FALSE(pickerShown());
    EXPECT_EQ(saveEnabled(), true);
    EXPECT_EQ(builder->themeEdits().customAppIconWithIdentifier(identifierOf("Bravo")), chosen);
    EXPECT_FALSE(builder->themeEdits().customAppIconWithIdentifier(identifierOf("Alpha")));
    EXPECT_FALSE(builder->pickingEntry());
    auto cell = cellAt(1);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->imageView().lastPathToNetworkImage(), chosen) << "the item shows its new icon";
    // runUntil keeps the loop turning until the image view has stopped loading, and fails if that
    // never happens.
    ASSERT_TRUE(runUntil([&] { return !cell->imageView().isLoading(); }));
    EXPECT_TRUE(cell->imageView().image());
}

TEST_F(DesignerViewControllerTest, CancelClosesAnUneditedBuilderAndAsksBeforeDroppingEdits)
{
    install({ "Alpha" });
    open();
    ASSERT_TRUE(tapItem(0));
    settle();
    // One pick leaves the document not empty, which is what turns Cancel into a question.
    ASSERT_TRUE(choosePreset());

    ASSERT_TRUE(driver->tapText("Cancel"));
    auto sheets = TouchDriver::sheets();
    ASSERT_EQ(sheets.size(), 1u);
    // The discard sheet is recognised by its tag. Its Cancel keeps the builder and its edits,
    // while "Discard Changes" closes the builder.
    EXPECT_EQ(sheets[0]->tag(), DesignerViewController::kDiscardSheetTag);
    EXPECT_TRUE(driver->isTextVisible("Discard Changes"));
    // pressAlertButton also presses sheet buttons; this Cancel is the sheet's own, not the
    // navigation bar's.
    ASSERT_TRUE(TouchDriver::pressAlertButton("Cancel"));
    TouchDriver::wait(1);
    EXPECT_TRUE(builderShown()) << "the sheet's Cancel keeps the builder";
    EXPECT_FALSE(builder->themeEdits().isEmpty()) << "and its edits";
    EXPECT_EQ(saveEnabled(), true);

    ASSERT_TRUE(driver->tapText("Cancel"));
    ASSERT_TRUE(TouchDriver::pressAlertButton("Discard Changes"));
    TouchDriver::wait(1);
    EXPECT_FALSE(builderShown());
}

TEST_F(DesignerViewControllerTest, TheSearchFindsByEitherNameWhateverTheCase)
{
    install({ "Alpha", "Bravo", "Charlie", "Écran" });
    // The builder's own application, installed under its identifier constant with the display name
    // "Themes". The search must also find it under its second name.
    HandsetBundles::application(HandsetBundles::storeBundle("Own"), BuilderApplicationList::kOwnBundleIdentifier, "Themes");
    open();
    // Five items: the four installs and the builder's own application.
    ASSERT_EQ(shownItems(), 5);

    startSearch();
    EXPECT_TRUE(builder->isSearching());
    EXPECT_EQ(shownItems(), 0) << "a fresh search shows nothing until the user types";
    // The expected height is 480 - 20 - 216 = 244 while searching, against 480 - 113 = 367 once
    // the search ends.
    EXPECT_EQ(grid().frame().height(), 480 - 20 - 216) << "the grid stops above the keyboard";
    typeInSearch("A");
    // "A" matches each name whatever the case; Themes matches through its second name and, being
    // sorted, comes last.
    EXPECT_EQ(shownNames(), (std::vector<std::string> { "Alpha", "Bravo", "Charlie", "Écran", "Themes" })) << "Themes is also Quorvalent";
    typeInSearch("r");
    // Typing appends, so the query is now "Ar". Only Charlie contains it; Bravo has "ra", not
    // "ar".
    EXPECT_EQ(shownNames(), (std::vector<std::string> { "Charlie" }));
    // Two deletes empty the field.
    driver->deleteBackward();
    driver->deleteBackward();
    layOut();
    EXPECT_EQ(shownItems(), 0) << "an empty field empties the grid again";
    typeInSearch("QUORV");
    EXPECT_EQ(shownNames(), (std::vector<std::string> { "Themes" })) << "the app's own second name";
    // Clears the field directly, so "éC" is not appended to the previous query.
    builder->iconsSearchBar()->setText({});
    typeInSearch("éC");
    EXPECT_EQ(shownNames(), (std::vector<std::string> { "Écran" })) << "case set aside beyond ASCII";

    // The bar's Cancel ends the search, clears its text and brings back all five items; after half
    // a second the grid is back to its full height.
    ASSERT_TRUE(tapSearchCancel());
    EXPECT_FALSE(builder->isSearching());
    EXPECT_EQ(builder->iconsSearchBar()->text(), "");
    EXPECT_EQ(shownItems(), 5);
    TouchDriver::wait(0.5);
    EXPECT_EQ(grid().frame().height(), 480 - 113);
}

TEST_F(DesignerViewControllerTest, PickingAFoundApplicationReloadsItWhereItShows)
{
    install({ "Alpha", "Bravo", "Charlie", "Delta" });
    open();
    startSearch();
    typeInSearch("r");
    // "r" matches Bravo and Charlie, so item 1 of the filtered grid is Charlie, while in the full
    // grid it would be Bravo.
    ASSERT_EQ(shownNames(), (std::vector<std::string> { "Bravo", "Charlie" }));
    ASSERT_TRUE(tapItem(1));
    settle();
    ASSERT_TRUE(choosePreset());
    // imageOf(1) is preset 1's image address. The pick goes to Charlie, so the tapped item was
    // resolved in the filtered list.
    EXPECT_EQ(builder->themeEdits().customAppIconWithIdentifier(identifierOf("Charlie")), imageOf(1));
    // The same filtered position is reloaded and shows the new icon under the same name.
    auto hit = cellAt(1);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->displayNameLabel().text(), "Charlie");
    EXPECT_EQ(hit->imageView().lastPathToNetworkImage(), imageOf(1));
}

TEST_F(DesignerViewControllerTest, ThePickerTakesTheKeyboardDownAndKeysNeverReachTheHiddenSearch)
{
    install({ "Alpha", "Bravo", "Charlie", "Delta" });
    open();
    startSearch();
    typeInSearch("a");
    // "a" appears in all four names.
    ASSERT_EQ(shownItems(), 4);
    ASSERT_TRUE(Keyboard::shared().isVisible());
    ASSERT_TRUE(tapItem(3)) << "Delta";
    settle();
    ASSERT_TRUE(pickerShown());
    EXPECT_FALSE(Keyboard::shared().isVisible()) << "the keyboard would cover the picker's grid";
    EXPECT_FALSE(builder->iconsSearchBar()->searchFieldView()->isFirstResponder());

    // Keys typed now reach no field under the picker.
    typeInSearch("r");
    // With the field no longer first responder, the typed "r" reaches nothing: the filter stays
    // "a" and all four names remain.
    EXPECT_EQ(shownNames(), (std::vector<std::string> { "Alpha", "Bravo", "Charlie", "Delta" }));
    ASSERT_TRUE(choosePreset());
    // Delta alone is in the icons dictionary, so the tap on item 3 of the filtered list was the
    // one recorded.
    auto const& icons = builder->themeEdits().edits()["homescreen"]["icons-bundles"];
    EXPECT_EQ(icons, (Json { { identifierOf("Delta"), imageOf(1) } }));
}

TEST_F(DesignerViewControllerTest, AWallpaperPickedUnderTheIconsTabShowsWhenBackgroundsComesBack)
{
    install({ "Alpha" });
    open();
    // On Backgrounds, card 0 holds the wallpapers; its second add button opens the picker for the
    // home screen background.
    ASSERT_TRUE(tapTab(1));
    auto wallpapers = cellAt<DesignerCollectionViewWidgetCell>(0);
    ASSERT_TRUE(wallpapers);
    ASSERT_TRUE(driver->tap(wallpapers->addButton2()));
    settle();
    ASSERT_TRUE(pickerShown());
    EXPECT_TRUE(driver->isTextVisible("Backgrounds"));

    // Switching to Icons while the picker is up still lets the pick land in the slot the picker
    // was opened for.
    ASSERT_TRUE(tapTab(0)) << "the tab bar works above the picker";
    ASSERT_TRUE(choosePreset());
    EXPECT_EQ(builder->themeEdits().themePropertyAtKeyPath("homescreen.background"), imageOf(1));
    EXPECT_EQ(saveEnabled(), true);
    EXPECT_EQ(shownItems(), 1) << "the Icons grid stays as it was";

    ASSERT_TRUE(tapTab(1));
    wallpapers = cellAt<DesignerCollectionViewWidgetCell>(0);
    ASSERT_TRUE(wallpapers);
    // Coming back to Backgrounds, the card reads the document again and shows the pick in its
    // second image; the first slot keeps the plus image.
    EXPECT_EQ(wallpapers->imageView2().lastPathToNetworkImage(), imageOf(1));
    EXPECT_EQ(wallpapers->addButton1().image(), ImageRegistry::shared().named("builderWidgetPlus.png"));
}

TEST_F(DesignerViewControllerTest, ASlideOutCutShortStillGivesTheGridItsTouchesBack)
{
    install({ "Alpha" });
    open();
    ASSERT_TRUE(tapItem(0));
    settle();
    // Kept so that the test can check afterwards that the sheet has left the view tree.
    auto sheet = builder->pickerController()->view();
    ASSERT_TRUE(driver->tapText("Done"));
    // Something else moves the sheet before the slide ends.
    Animator::animate(0.1, [&] { sheet->setFrame({ 0, 100, 320, 416 }); });
    settle();
    EXPECT_FALSE(pickerShown());
    EXPECT_FALSE(sheet->superview());
    EXPECT_TRUE(grid().isUserInteractionEnabled());
    ASSERT_TRUE(tapItem(0)) << "the grid answers again";
    EXPECT_TRUE(pickerShown());
}

TEST_F(DesignerViewControllerTest, AnEditedThemeSavesFromTheBuilderAndStaysOpenWithItsPicksWhenTheSaveFails)
{
    install({ "Alpha" });
    open("77");
    // An empty data object: an edited theme with nothing stored.
    answer(lastSent("user.theme.json"), R"({"data": {}})");
    ASSERT_TRUE(tapTab(1));
    auto dock = cellAt<DesignerCollectionViewWidgetCell>(1);
    ASSERT_TRUE(dock);
    // The dock card is item 1; its first add button opens the picker for the dock background.
    ASSERT_TRUE(driver->tap(dock->addButton1()));
    settle();
    ASSERT_TRUE(choosePreset());

    ASSERT_TRUE(driver->tapText("Save"));
    auto save = lastSent("builder.save");
    ASSERT_TRUE(save);
    // theme_data carries the document as JSON text. For an edited theme, meta holds only "editing"
    // with the theme's id.
    Json const data = Json::parse(field(*save, "theme_data"));
    EXPECT_EQ(data["meta"], (Json { { "editing", "77" } }));
    EXPECT_EQ(data["homescreen"]["dock-bg"], imageOf(1));
    // While saving, the HUD is the topmost subview, and both Save and Cancel are off, so the save
    // cannot be repeated and the builder cannot be closed.
    EXPECT_TRUE(builder->progressHUD()->isShowing());
    EXPECT_EQ(builder->view()->subviews().back(), builder->progressHUD());
    EXPECT_EQ(saveEnabled(), false);
    EXPECT_EQ(driver->isEnabled("Cancel"), false);

    // Nothing the service did not confirm closes the builder: it stays with
    // the picks for another go.
    struct Failure {
        char const* name;
        std::function<void(std::shared_ptr<HttpRequest> const&)> end;
    } const failures[] = {
        { "no connection", [&](auto const& request) { fail(request); } },
        { "a server error", [&](auto const& request) { answer(request, "<html>Internal Server Error</html>", 500); } },
        { "cut-off JSON", [&](auto const& request) { answer(request, R"({"success": "7)"); } },
        { "JSON that is no object", [&](auto const& request) { answer(request, "[]"); } },
        { "an answer without the theme's id", [&](auto const& request) { answer(request, R"({"page": "1"})"); } },
    };
    for (auto const& failure : failures) {
        SCOPED_TRACE(failure.name);
        failure.end(lastSent("builder.save"));
        TouchDriver::pressAlertButton("OK");
        TouchDriver::wait(0.5);
        EXPECT_FALSE(builder->progressHUD()->isShowing());
        EXPECT_EQ(saveEnabled(), true);
        EXPECT_EQ(driver->isEnabled("Cancel"), true);
        EXPECT_TRUE(builderShown());
        EXPECT_EQ(builder->themeEdits().edits()["homescreen"]["dock-bg"], imageOf(1)) << "the pick is kept";
        // Tapping Save again puts out a fresh request for the next case to end.
        ASSERT_TRUE(driver->tapText("Save"));
    }

    // A success carrying the theme's id closes the builder.
    answer(lastSent("builder.save"), R"({"success": "77"})");
    TouchDriver::wait(1);
    EXPECT_FALSE(builderShown());
}

TEST_F(DesignerViewControllerTest, ANewThemeGoesToTheSaveFormWithTheBuildersDocument)
{
    install({ "Alpha" });
    open();
    ASSERT_TRUE(tapItem(0));
    settle();
    ASSERT_TRUE(choosePreset());
    ASSERT_TRUE(driver->tapText("Save"));
    TouchDriver::wait(1);
    // A new theme has no id, so Save pushes the form instead of sending.
    EXPECT_EQ(countSent("builder.save"), 0) << "the form saves, not the builder";
    auto form = std::dynamic_pointer_cast<DesignerSaveViewController>(builder->navigationController()->topViewController());
    ASSERT_TRUE(form);
    EXPECT_TRUE(driver->isTextVisible("New Theme"));
    ASSERT_TRUE(form->themeData());
    // Compares addresses: the form must hold the builder's own document, which the next test
    // relies on when the form's entries show up in the builder's edits.
    EXPECT_EQ(&*form->themeData(), &builder->themeEdits()) << "the form gets the builder's own document, not a copy";
}

TEST_F(DesignerViewControllerTest, ANewThemeSavedThroughTheFormClosesTheBuilder)
{
    install({ "Alpha" });
    open();
    ASSERT_TRUE(tapItem(0));
    settle();
    // Preset 3, so the saved icon can be told apart from preset 1.
    ASSERT_TRUE(choosePreset(3));
    ASSERT_TRUE(driver->tapText("Save"));
    TouchDriver::wait(1);
    auto form = std::dynamic_pointer_cast<DesignerSaveViewController>(builder->navigationController()->topViewController());
    ASSERT_TRUE(form);
    // Lays out the form and its table so that the rows exist before they are tapped.
    form->view()->layoutIfNeeded();
    form->infoTableView()->layoutIfNeeded();
    auto titleRow = form->cellAtRow(DesignerSaveViewController::TitleRow);
    ASSERT_TRUE(titleRow);
    ASSERT_TRUE(driver->tap(*titleRow->titleTextField()));
    driver->type("Dusk");
    ASSERT_TRUE(driver->tap(*titleRow->descriptionTextView()));
    driver->type("Dark and calm");
    // Scrolls the category row into view without animation, since it may sit below the visible
    // rows.
    form->infoTableView()->scrollToRowAtIndexPath(IndexPath::forRow(DesignerSaveViewController::CategoryRow, 0), TableViewScrollPosition::None, false);
    form->infoTableView()->layoutIfNeeded();
    ASSERT_TRUE(driver->tap(*form->cellAtRow(DesignerSaveViewController::CategoryRow)));
    // Gives the tap on the category row time to take effect; the save below expects "Abstract" as
    // the category.
    TouchDriver::wait(0.6);
    ASSERT_TRUE(driver->tap(*form->saveBarButton()));

    auto save = lastSent("builder.save");
    ASSERT_TRUE(save);
    Json const data = Json::parse(field(*save, "theme_data"));
    EXPECT_EQ(data["homescreen"]["icons-bundles"][identifierOf("Alpha")], imageOf(3)) << "the picked icon goes with the form's entries";
    EXPECT_EQ(data["meta"]["title"], "Dusk");
    EXPECT_EQ(data["meta"]["category"], "Abstract");
    // The form also wrote public "1" into the builder's own document.
    EXPECT_EQ(builder->themeEdits().edits()["meta"]["public"], "1") << "the form wrote into the builder's document";
    answer(save, R"({"success": "901"})");
    // The form closes the builder only after its dismiss delay, so the wait covers that delay plus
    // a second.
    TouchDriver::wait(DesignerSaveViewController::kDismissDelay + 1);
    EXPECT_FALSE(builderShown());
}

TEST_F(DesignerViewControllerTest, TheIconOptionsCardShowsStoredValuesAndItsSliderWritesTransparency)
{
    install({ "Alpha" });
    open("77");
    // The stored theme gives a transparency text of "0.250000" and an undocked label colour of
    // "#FF0000", and the card must show both.
    answer(lastSent("user.theme.json"),
        R"({"data": {"homescreen": {"icon-transparency": "0.250000", "label-style": {"undocked": {"color": "#FF0000"}}}}})");
    ASSERT_TRUE(tapTab(1));
    // The card is the last one, partly below the grid's bottom edge.
    grid().setContentOffset({ 0, grid().contentSize().height - grid().bounds().height() }, false);
    // After the scroll to the bottom (content height less visible height), cellAt lays out so that
    // card 2 exists.
    auto card = cellAt<DesignerCollectionViewIconOptionsCell>(2);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->cellView()->widgetType(), DesignerCollectionViewWidgetCellView::IconOptions);
    EXPECT_TRUE(driver->isTextVisible("Icon Transparency"));
    auto& transparency = *card->sliders()[0];
    EXPECT_FLOAT_EQ(float(transparency.value()), 0.25f) << "the edited theme's value";
    EXPECT_EQ(card->labels()[1]->textColor(), Color::rgb(1, 0, 0));
    EXPECT_EQ(saveEnabled(), false) << "showing stored values writes nothing";

    // A touch on the slider's middle; a sideways drag would page the card.
    ASSERT_TRUE(driver->tap(transparency.convertPoint({ 130, 15 }, nullptr)));
    EXPECT_EQ(builder->themeEdits().edits()["homescreen"]["icon-transparency"], "0.500000");
    EXPECT_EQ(saveEnabled(), true);
}

TEST_F(DesignerViewControllerTest, AnEditedThemeSavedWhileSignedOutGivesTheBuilderBackAtOnce)
{
    install({ "Alpha" });
    open("77");
    answer(lastSent("user.theme.json"), R"({"data": {}})");
    ASSERT_TRUE(tapItem(0));
    settle();
    ASSERT_TRUE(choosePreset());
    // Signs out after the pick, so there is an edit to save but no session when Save is tapped.
    source().signOut();

    ASSERT_TRUE(driver->tapText("Save"));
    // With no session, nothing is sent and the builder stays usable: no HUD, and both Save and
    // Cancel enabled.
    EXPECT_EQ(countSent("builder.save"), 0) << "nothing goes out without a session";
    EXPECT_FALSE(builder->progressHUD()->isShowing());
    EXPECT_EQ(saveEnabled(), true);
    EXPECT_EQ(driver->isEnabled("Cancel"), true);
}
}

namespace {

TEST_F(DesignerViewControllerTest, TheSearchKeyKeepsTheHitsUnderTheHeaderAndTabsDoNotEndTheSearch)
{
    // Thirty installs, App01 to App30, so the grid has room to scroll 200 points.
    installCount(30);
    open();
    startSearch();
    typeInSearch("App");
    ASSERT_EQ(shownItems(), 30);
    // Return takes the keyboard down but keeps the search: the same hits stay, and the grid gets
    // its full height back.
    driver->pressReturn();
    TouchDriver::wait(0.5);
    layOut();
    EXPECT_FALSE(builder->iconsSearchBar()->isFirstResponder()) << "the keyboard goes";
    EXPECT_TRUE(builder->isSearching());
    EXPECT_EQ(shownItems(), 30) << "the hits stay";
    EXPECT_EQ(grid().frame().height(), 480 - 113);

    // Scrolled down the hits, the search bar stays at the top over them.
    grid().setContentOffset({ 0, 200 }, false);
    // After a 200-point scroll the header's y equals the offset, so it stays pinned at the top of
    // the visible area with the search bar inside.
    layOut();
    auto header = grid().supplementaryViewForElementKind(kCollectionElementKindSectionHeader, IndexPath::forItem(0, 0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->frame().y(), 200);
    EXPECT_TRUE(builder->iconsSearchBar()->isDescendantOf(*header));

    // Switching to Backgrounds and back keeps the search, its text and its 30 hits.
    ASSERT_TRUE(tapTab(1));
    ASSERT_TRUE(tapTab(0));
    EXPECT_TRUE(builder->isSearching());
    EXPECT_EQ(builder->iconsSearchBar()->text(), "App");
    EXPECT_EQ(shownItems(), 30);
}

}
