/*
 * Exercises the designer picker sheet from end to end. Each test opens the picker for a kind (0 to
 * 3 here) and collects the service requests it sends in `sent`. It answers them through the
 * fixture's helpers, then checks what the grid, header, spinner and builder show. Browse lists
 * presets and Upload lists the user's uploads under an upload header. Both page by a start or page
 * field and fall back to one empty or failure cell. Uploads go through the image chooser, removals
 * through a long press and its badge, and a tap on an item hands its image to the builder after a
 * short delay.
 */
#include "PickerFixture.h"

#include "Classes/builder/picker/DesignerPickerEmptyCell.h"
#include "Classes/builder/picker/DesignerPickerImageCell.h"
#include "Classes/builder/picker/DesignerPickerUploadView.h"
#include "Classes/shell/QVViewController.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/PhotoLibrary.h"
#include "platform/foundation/Files.h"
#include "tests/support/TestPictures.h"
#include "platform/ui/Renderer.h"

#include <cstdlib>
#include <filesystem>

using namespace platform;
using namespace picker_testing;
using core_testing::Pairs;

namespace {

// Builds the media info a chooser would report for a picked photo. Only the original image is set,
// a blank 4 by 4, which is enough for tests that feed it straight to the picker's photo chooser
// and look only at the request and list that follow.
ImagePickerMediaInfo pickedPicture()
{
    ImagePickerMediaInfo info;
    info.originalImage = Image::blank(4, 4);
    return info;
}

// A handset with a camera, which the picker asks about before it offers one.
class PickerWithCamera : public DesignerPickerView {
public:
    using DesignerPickerView::DesignerPickerView;

protected:
    // Answering true makes the upload button put up the Take Photo and Choose from Library sheet,
    // where the plain picker opens the library at once.
    bool isCameraAvailable() const override { return true; }
};

// Helpers that read the picker's cells and header and open its Upload list. `picker`, `builder`,
// `sent` and the answer helpers come from PickerFixture.
class DesignerPickerViewTest : public PickerFixture {
protected:
    std::shared_ptr<DesignerPickerEmptyCell> emptyCell()
    {
        // The cast yields null unless row 0 is the empty or failure cell, so tests use it both to
        // reach that cell and to check it is absent.
        return std::dynamic_pointer_cast<DesignerPickerEmptyCell>(cellAt(0));
    }
    std::shared_ptr<DesignerPickerUploadView> header()
    {
        // Found by its tag inside the grid. It is null while Browse shows, since the header stands
        // only over the uploads.
        return std::dynamic_pointer_cast<DesignerPickerUploadView>(picker->collectionView()->viewWithTag(DesignerPickerView::kCollectionUploadView));
    }
    // Opens the Upload list and answers it with `count` uploads from id 101.
    void showUploads(int count)
    {
        switchTo(DesignerPickerView::Upload);
        answerLast("builder.uploads", listAnswer("1", items(101, count)));
    }
    std::vector<std::string> uploadImages() const
    {
        // Collects each held upload's full image in list order, so an insert or removal can be
        // checked by position.
        std::vector<std::string> images;
        for (auto const& item : picker->uploadsList().items())
            images.push_back(item.image);
        return images;
    }
    // The chooser presented on the builder, or null when nothing, or something else, is presented.
    std::shared_ptr<ImagePickerController> chooser() const { return std::dynamic_pointer_cast<ImagePickerController>(builder->presentedViewController()); }
};

}

TEST_F(DesignerPickerViewTest, EachKindOpensOnBrowseWithItsTitleAndAsksForItsPresets)
{
    struct Case {
        int kind;
        char const* title;
        Pairs fields;
    };
    // Kinds 1 and 2 both ask for wallpapers under the Backgrounds title. Only kind 0 sends a
    // bundleID and gets an app icon beside its title, which moves the label from x 14 to 45.
    Case const cases[] = {
        { 0, "Notes", { { "action", "builder.presets" }, { "type", "icons" }, { "bundleID", "com.example.notes" }, { "start", "1" }, { "max", "20" } } },
        { 1, "Backgrounds", { { "action", "builder.presets" }, { "type", "wallpapers" }, { "start", "1" }, { "max", "20" } } },
        { 2, "Backgrounds", { { "action", "builder.presets" }, { "type", "wallpapers" }, { "start", "1" }, { "max", "20" } } },
        { 3, "Dock", { { "action", "builder.presets" }, { "type", "docks" }, { "start", "1" }, { "max", "20" } } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.kind);
        // Cleared on each pass so the size check counts only the request this open sends.
        sent.clear();
        openKind(c.kind);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(ownFields(*sent[0]), c.fields);
        EXPECT_EQ(picker->headerLabel()->text(), c.title);
        EXPECT_EQ(picker->headerLabel()->frame().x(), c.kind == 0 ? 45 : 14);
        EXPECT_EQ(picker->headerIcon()->lastPathToNetworkImage(), c.kind == 0 ? "http://127.0.0.1:9/icon.png" : "");
        // Once opened, the 367-high sheet stands at y 113, not at the one-sheet-height-down start
        // a fresh picker has in the last test.
        EXPECT_EQ(picker->view()->frame(), (Rect { 0, 113, 320, 367 }));
        EXPECT_TRUE(picker->sectionButtons()[0]->isSelected());
        EXPECT_FALSE(picker->sectionButtons()[1]->isSelected());
        EXPECT_TRUE(picker->loadingView()->isAnimating());
        // Until the first answer only the spinner shows.
        auto attributes = picker->collectionView()->layoutAttributesForItemAtIndexPath(IndexPath::forItem(0, 0));
        ASSERT_TRUE(attributes);
        // Item 0 exists but is laid out at zero size, so no empty text shows under the running
        // spinner.
        EXPECT_EQ(attributes->frame.size, (Size { 0, 0 }));
        // Taken off screen so the next case's open starts with no picker showing; the other
        // looping tests do the same.
        picker->view()->removeFromSuperview();
    }
}

TEST_F(DesignerPickerViewTest, AnEmptyListShowsItsKindsTextInACellOfItsSize)
{
    struct Case {
        int kind;
        int section;
        char const* text;
        double height;
    };
    // Only kind 0's Browse text, four lines long, needs a 110-point cell; every other text fits in
    // 70.
    Case const cases[] = {
        { 0, 0, "Sorry, but we don't have any\nicons for this app yet.\n\nTap Upload to use your own photos.", 110 },
        { 1, 0, "Sorry, but no presets are\navailable at this time.", 70 },
        { 3, 0, "Sorry, but no presets are\navailable at this time.", 70 },
        { 0, 1, "You haven't uploaded any icons yet.", 70 },
        { 2, 1, "You haven't uploaded\nany wallpapers yet.", 70 },
        { 3, 1, "You haven't uploaded any docks yet.", 70 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.section));
        openKind(c.kind);
        // Section 1 is the Upload list, answered with an empty page 1. Section 0 answers the
        // presets request that the open already sent.
        if (c.section == 1) {
            switchTo(DesignerPickerView::Upload);
            answerLast("builder.uploads", listAnswer("1", Json::array()));
        } else {
            answerLast("builder.presets", listAnswer("1", Json::array()));
        }
        EXPECT_FALSE(picker->loadingView()->isAnimating());
        ASSERT_EQ(picker->collectionView()->numberOfItemsInSection(0), 1);
        auto cell = emptyCell();
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->emptyLabel().text(), c.text);
        EXPECT_EQ(cell->frame().size, (Size { 290, c.height }));
        // The cell is 290 wide in a 310-wide area inset by 5, so x = 5 + (310 − 290) / 2 = 15.
        EXPECT_EQ(cell->frame().x(), 5 + (310 - 290) / 2.0) << "a lone item stands in the middle";
        // The empty cell chooses nothing.
        driver->tap(*cell);
        // Waits past the fifth of a second a real choice takes, so an unwanted choice would have
        // reached the builder by now.
        TouchDriver::wait(0.5);
        EXPECT_TRUE(builder->chosen.empty());
        // Choosing turns user interaction off, so finding it still on shows no choice began.
        EXPECT_TRUE(picker->view()->isUserInteractionEnabled());
        picker->view()->removeFromSuperview();
    }
}

TEST_F(DesignerPickerViewTest, AnswersReplaceOrAppendByTheirPageAndALowerPageIsNotAsked)
{
    struct Case {
        char const* first;
        char const* second;
        std::size_t items;
        int firstShown;
    };
    // The second answer comes after the first: page 1 replaces what is
    // held, a later page is appended.
    Case const cases[] = {
        { "1", "1", 5, 21 },
        { "1", "2", 25, 1 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        openKind(1);
        answerLast("builder.presets", listAnswer(c.first, items(1, 20)));
        answerLast("builder.presets", listAnswer(c.second, items(21, 5)));
        EXPECT_EQ(listSize(DesignerPickerView::Browse), c.items);
        EXPECT_EQ(picker->presetsList().items()[0].id, std::to_string(c.firstShown));
        // The held page follows the page field of the latest answer.
        EXPECT_EQ(std::to_string(picker->presetsList().page()), c.second);
        EXPECT_FALSE(picker->presetsList().hasMore()) << "more is \"0\"";
        picker->view()->removeFromSuperview();
    }

    // Holding page 2, the refresh after a switch asks for nothing.
    sent.clear();
    switchTo(DesignerPickerView::Upload);
    answerLast("builder.uploads", listAnswer("1", Json::array()));
    switchTo(DesignerPickerView::Browse);
    // Because page 2 is held, returning to Browse sends no refresh and all 25 items stay. Compare
    // the switch test, where a list holding only page 1 is asked for again.
    EXPECT_EQ(countSent("builder.presets"), 0);
    EXPECT_EQ(listSize(DesignerPickerView::Browse), 25u);
}

// The picker pages as every other list does: an answer without a page
// number starts the list again, a page that is held already is not shown
// twice, and an answer with no list in it is a failure that leaves what is
// held.
TEST_F(DesignerPickerViewTest, AnswersFollowTheListsPagingRules)
{
    openKind(1);
    // The third argument sets more to "1", so a later page may follow.
    answerLast("builder.presets", listAnswer("1", items(1, 20), "1"));
    // Built by hand to leave out the page field. It holds items 50 and 51.
    Json const withoutPage { { "result", { { "list", items(50, 2) } } } };
    answerLast("builder.presets", withoutPage.dump());
    layout();
    EXPECT_EQ(listSize(DesignerPickerView::Browse), 2u) << "an answer without a page replaces the list";
    EXPECT_EQ(picker->presetsList().items()[0].id, "50");

    answerLast("builder.presets", listAnswer("1", items(1, 20), "1"));
    answerLast("builder.presets", listAnswer("2", items(21, 5)));
    // The same page 2 arrives twice. The second copy is dropped, giving 20 + 5 = 25 items, not 30.
    answerLast("builder.presets", listAnswer("2", items(21, 5)));
    layout();
    EXPECT_EQ(listSize(DesignerPickerView::Browse), 25u) << "the second page shows once";
    EXPECT_EQ(picker->collectionView()->numberOfItemsInSection(0), 25);

    // A success answer with no result list counts as a failure: the 25 held items stay and the
    // list is marked failed.
    answerLast("builder.presets", R"({"success":"1"})");
    layout();
    EXPECT_EQ(listSize(DesignerPickerView::Browse), 25u) << "an answer without a list keeps what is held";
    EXPECT_TRUE(picker->presetsList().hasFailed());
    picker->view()->removeFromSuperview();

    // Opened afresh with nothing held, the failure shows in the single cell as the retry text, and
    // tapping it sends one presets request.
    openKind(1);
    answerLast("builder.presets", R"({"result":"none"})");
    layout();
    ASSERT_TRUE(emptyCell());
    EXPECT_EQ(emptyCell()->emptyLabel().text(), "Loading failed. Tap to retry.");
    sent.clear();
    EXPECT_TRUE(driver->tap(itemPoint(0)));
    TouchDriver::wait(0.5);
    EXPECT_EQ(countSent("builder.presets"), 1) << "a tap on the failure asks again";
}

TEST_F(DesignerPickerViewTest, TheNextPageIsAskedWhenOneOfTheLastNineShowsAndMoreIsOne)
{
    struct Case {
        Json more;
        bool asks;
    };
    // A number is read as its text, as every field of the service's answers.
    Case const cases[] = { { "1", true }, { "0", false }, { nullptr, false }, { 1, true }, { "yes", false } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.more.dump());
        // Dock presets stand one to a line, 100 points apart, so rows 10
        // and 11 can be brought into view one after the other.
        openKind(3);
        answerLast("builder.presets", listAnswer("1", items(1, 20), c.more));
        sent.clear();
        auto& grid = *picker->collectionView();
        // The grid is 287 high (367 − 80) and dock rows start at y 15 + 100 × row. At offset 815
        // the view reaches 1102, so row 10 at 1015 is in view and row 11 at 1115 is not.
        grid.setContentOffset({ 0, 815 }, false);
        layout();
        EXPECT_TRUE(grid.cellForItemAtIndexPath(IndexPath::forItem(10, 0)));
        EXPECT_FALSE(grid.cellForItemAtIndexPath(IndexPath::forItem(11, 0)));
        EXPECT_TRUE(sent.empty()) << "row 10 is not one of the last nine";
        // At 900 the view reaches 1187, which brings row 11 into view. With 20 items, rows 11–19
        // are the last nine.
        grid.setContentOffset({ 0, 900 }, false);
        layout();
        EXPECT_TRUE(grid.cellForItemAtIndexPath(IndexPath::forItem(11, 0)));
        ASSERT_EQ(sent.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            // Holding page 1, the next request starts at 2.
            EXPECT_EQ(field(*sent[0], "start"), "2");
        }
        // While that page is out, showing more rows asks for nothing again.
        grid.setContentOffset(grid.maximumOffset(), false);
        layout();
        EXPECT_EQ(sent.size(), c.asks ? 1u : 0u);
        picker->view()->removeFromSuperview();
    }
}

TEST_F(DesignerPickerViewTest, AFailedListSaysSoAndATapOrComingBackToItAsksAgain)
{
    openIcons();
    // The failed request puts up the connection alert with a single OK button.
    fail(lastSent("builder.presets"));
    EXPECT_EQ(core_testing::alertTexts(),
        (std::vector<std::string> { "Error|Could not connect to the server. Please be sure you're connected to the Internet or try again later.|[OK]" }));
    ASSERT_TRUE(TouchDriver::pressAlertButton("OK"));
    TouchDriver::wait(0.5);
    EXPECT_FALSE(picker->loadingView()->isAnimating()) << "the spinner stops";
    ASSERT_TRUE(emptyCell());
    EXPECT_EQ(emptyCell()->emptyLabel().text(), "Loading failed. Tap to retry.");
    EXPECT_TRUE(driver->isTextVisible("Loading failed. Tap to retry.")) << driver->describeScreen();

    // A tap on the failure asks again.
    sent.clear();
    EXPECT_TRUE(driver->tap(itemPoint(0)));
    TouchDriver::wait(0.5);
    EXPECT_EQ(countSent("builder.presets"), 1);
    // A tap on the failure cell retries; it does not choose anything.
    EXPECT_TRUE(builder->chosen.empty());

    // So does coming back to the list after another failure.
    answer(lastSent("builder.presets"), "Internal Server Error", 500);
    ASSERT_TRUE(TouchDriver::pressAlertButton("OK"));
    TouchDriver::wait(0.5);
    EXPECT_EQ(emptyCell()->emptyLabel().text(), "Loading failed. Tap to retry.");
    switchTo(DesignerPickerView::Upload);
    switchTo(DesignerPickerView::Browse);
    // Two presets requests have gone out since the clear: the tap's retry and the one sent on
    // returning to Browse.
    EXPECT_EQ(countSent("builder.presets"), 2);
    answerLast("builder.presets", listAnswer("1", items(1, 3)));
    EXPECT_EQ(picker->collectionView()->numberOfItemsInSection(0), 3);
}

TEST_F(DesignerPickerViewTest, ASwitchRefreshesAListHoldingItsFirstPageOnly)
{
    openIcons();
    answerLast("builder.presets", listAnswer("1", items(1, 3)));
    sent.clear();
    switchTo(DesignerPickerView::Upload);
    // Upload asks for the same type as the presets, without the bundleID that the icon presets
    // carry.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(ownFields(*sent[0]), (Pairs { { "action", "builder.uploads" }, { "type", "icons" }, { "start", "1" }, { "max", "20" } }));
    answerLast("builder.uploads", listAnswer("1", items(101, 2)));
    EXPECT_TRUE(header()) << "the uploads stand under their header";

    sent.clear();
    switchTo(DesignerPickerView::Browse);
    EXPECT_FALSE(header());
    EXPECT_FALSE(picker->loadingView()->isAnimating()) << "an answered list shows at once";
    // Browse held only page 1, so returning asks for it again while the three held items show at
    // once, with no spinner.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(ownFields(*sent[0]),
        (Pairs { { "action", "builder.presets" }, { "type", "icons" }, { "bundleID", "com.example.notes" }, { "start", "1" }, { "max", "20" } }));
    answerLast("builder.presets", listAnswer("1", items(1, 2)));
    // The refresh's two items replace the three held ones rather than adding to them.
    EXPECT_EQ(listSize(DesignerPickerView::Browse), 2u) << "the refresh replaced the list";

    // Pressing the shown list's button changes nothing.
    sent.clear();
    // Tapping the section button already selected sends nothing and leaves the grid at alpha 1.
    picker->sectionButtons()[0]->tap();
    TouchDriver::wait(0.5);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(picker->collectionView()->alpha(), 1);
}

TEST_F(DesignerPickerViewTest, TheDocksUploadsAreAskedOnce)
{
    openKind(3);
    answerLast("builder.presets", listAnswer("1", items(1, 2)));
    switchTo(DesignerPickerView::Upload);
    answerLast("builder.uploads", listAnswer("1", items(101, 20), "1"));
    picker->collectionView()->setContentOffset(picker->collectionView()->maximumOffset(), false);
    layout();
    // After the 20 uploads arrive with more "1" and the grid is scrolled to its end, a trip to
    // Browse and back sends no second uploads request.
    switchTo(DesignerPickerView::Browse);
    switchTo(DesignerPickerView::Upload);
    EXPECT_EQ(countSent("builder.uploads"), 1);
    EXPECT_EQ(listSize(DesignerPickerView::Upload), 20u);
}

TEST_F(DesignerPickerViewTest, ChoosingHandsTheImageNotTheThumbnailOnAfterAFifthOfASecond)
{
    openKind(2);
    answerLast("builder.presets", listAnswer("1", items(1, 6)));
    // Row 4 holds item 5, because items are numbered from 1. The press lasts 0.05 seconds.
    ASSERT_TRUE(driver->tap(itemPoint(4), 0.05));
    TouchDriver::wait(0.05);
    // At 0.05 seconds nothing is chosen yet. By 0.25 seconds the item's full image, not its
    // thumbnail, reaches the builder together with kind 2.
    EXPECT_TRUE(builder->chosen.empty());
    EXPECT_FALSE(picker->view()->isUserInteractionEnabled()) << "nothing more is chosen meanwhile";
    TouchDriver::wait(0.2);
    EXPECT_EQ(builder->chosen, (std::vector<std::pair<std::string, int>> { { imageOf(5), 2 } }));

    driver->tapText("Done");
    // Once an image is chosen, taps on Done reach nothing, but calling doneButton directly still
    // dismisses.
    EXPECT_EQ(builder->dismissed, 0) << "the picker takes no touches once an image is chosen";
    picker->doneButton();
    EXPECT_EQ(builder->dismissed, 1);
}

TEST_F(DesignerPickerViewTest, DoneTellsTheBuilder)
{
    openKind(1);
    // Done dismisses even before any list is answered, and chooses nothing.
    ASSERT_TRUE(driver->tapText("Done"));
    EXPECT_EQ(builder->dismissed, 1);
    EXPECT_TRUE(builder->chosen.empty());
}

TEST_F(DesignerPickerViewTest, OnlyWebAddressesAreShown)
{
    openKind(1);
    // Three records and one plain string. Only a thumbnail with a web scheme is loaded, so the
    // local path and the file address show no image.
    Json list = Json::array({ { { "thumb", "/private/var/mobile/secret.png" }, { "image", "http://127.0.0.1:9/a.png" } },
        { { "thumb", "file:///etc/passwd" }, { "image", "http://127.0.0.1:9/b.png" } },
        { { "thumb", "https://127.0.0.1:9/c.png" }, { "image", "http://127.0.0.1:9/c.png" } }, "not a record" });
    answerLast("builder.presets", listAnswer("1", list));
    // The string entry is dropped, leaving three rows.
    ASSERT_EQ(listSize(DesignerPickerView::Browse), 3u) << "only records are kept";
    std::vector<std::string> shown;
    for (int row = 0; row < 3; ++row)
        shown.push_back(std::dynamic_pointer_cast<DesignerPickerImageCell>(cellAt(row))->imageView().lastPathToNetworkImage());
    EXPECT_EQ(shown, (std::vector<std::string> { "", "", "https://127.0.0.1:9/c.png" }));
}

TEST_F(DesignerPickerViewTest, WithoutACameraTheLibraryOpensAtOnceCroppingOnlyIcons)
{
    // On the plain picker no sheet appears and the library chooser opens at once. Only kind 0 lets
    // the chooser crop.
    for (int kind : { 0, 1, 3 }) {
        SCOPED_TRACE(kind);
        openKind(kind);
        showUploads(0);
        ASSERT_TRUE(header());
        ASSERT_TRUE(driver->tap(header()->uploadButton()));
        TouchDriver::wait(1);
        EXPECT_TRUE(TouchDriver::sheets().empty());
        auto shown = chooser();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->sourceType(), ImagePickerSourceType::PhotoLibrary);
        EXPECT_EQ(shown->allowsEditing(), kind == 0);
        ASSERT_TRUE(driver->tapText("Cancel"));
        TouchDriver::wait(1);
        EXPECT_FALSE(builder->presentedViewController());
        EXPECT_TRUE(header()->uploadButton().isEnabled()) << "a cancelled chooser changes nothing";
        picker->view()->removeFromSuperview();
    }
}

TEST_F(DesignerPickerViewTest, WithACameraASheetOffersBothAndCancelOpensNothing)
{
    open(std::make_shared<PickerWithCamera>(1));
    showUploads(1);
    header()->uploadButton().tap();
    TouchDriver::wait(0.5);
    ASSERT_EQ(TouchDriver::sheets().size(), 1u);
    EXPECT_EQ(TouchDriver::sheets()[0]->buttonTitles(), (std::vector<std::string> { "Take Photo", "Choose from Library", "Cancel" }));
    // Cancel closes the sheet with nothing presented. The second tap then takes the library path
    // from the same sheet.
    ASSERT_TRUE(TouchDriver::pressAlertButton("Cancel"));
    TouchDriver::wait(1);
    EXPECT_FALSE(builder->presentedViewController());

    header()->uploadButton().tap();
    TouchDriver::wait(0.5);
    ASSERT_TRUE(TouchDriver::pressAlertButton("Choose from Library"));
    TouchDriver::wait(1);
    ASSERT_TRUE(chooser());
    EXPECT_EQ(chooser()->sourceType(), ImagePickerSourceType::PhotoLibrary);
}

TEST_F(DesignerPickerViewTest, IconsUploadTheSquareCutFromThePhotoAndWallpapersTheWholePhoto)
{
    // A 120 by 80 picture is written into the handset's import folder so the chooser lists it.
    auto photo = handsetPath(std::string(PhotoLibrary::kImportFolder) + "/IMG_0001.PNG");
    ASSERT_TRUE(files::createFolder(photo.parent_path()));
    ASSERT_TRUE(files::writeAtomically(photo, testing_support::coordinatePicture(120, 80)));
    struct Case {
        int kind;
        char const* type;
        int width;
        int height;
    };
    // Icons upload the 80 by 80 square cut from the shorter side; wallpapers and docks upload the
    // whole 120 by 80.
    Case const cases[] = { { 0, "icons", 80, 80 }, { 1, "wallpapers", 120, 80 }, { 3, "docks", 120, 80 } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.kind);
        openKind(c.kind);
        showUploads(2);
        header()->uploadButton().tap();
        TouchDriver::wait(1);
        ASSERT_TRUE(chooser());
        sent.clear();
        chooser()->pickPicture(chooser()->shownPicturePaths().at(0));
        TouchDriver::wait(1);
        // Only icons stop at a crop step with a Choose button, matching allowsEditing being on for
        // kind 0 alone.
        if (c.kind == 0) {
            ASSERT_TRUE(driver->tapText("Choose"));
        }
        TouchDriver::wait(1);
        EXPECT_FALSE(builder->presentedViewController());
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(ownFields(*sent[0]), (Pairs { { "action", "builder.upload" }, { "type", c.type } }));
        // The picture is the last part of the form body, decoded here so its pixel size can be
        // checked.
        auto picture = Image::decode(sent[0]->formBody().parts().back().value);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->pixelWidth(), c.width);
        EXPECT_EQ(picture->pixelHeight(), c.height);
        EXPECT_FALSE(header()->uploadButton().isEnabled()) << "one upload at a time";
        EXPECT_FALSE(picker->uploadEnabled());
        // A success answer ends this case's upload before its picker is removed.
        answer(sent[0], R"({"success":"1","image":"http://127.0.0.1:9/up.png"})");
        picker->view()->removeFromSuperview();
    }
}

TEST_F(DesignerPickerViewTest, AnUploadComesFirstInTheListAndItsHeaderShowsProgress)
{
    // Runs once with no uploads held and once with two, so the new upload is checked both alone
    // and put before others.
    for (int before : { 0, 2 }) {
        SCOPED_TRACE(before);
        openIcons();
        showUploads(before);
        // Calls the chooser's callback directly with the blank picture, skipping the chooser's
        // screens.
        picker->photoChooser()->imagePickerController(*std::make_shared<ImagePickerController>(), pickedPicture());
        auto request = lastSent("builder.upload");
        ASSERT_TRUE(request);
        // The receiver the upload reports progress to. Setting 0.5 on it drives the header's bar,
        // its percent text and the picker's progress.
        auto receiver = progressReceiverOf(*request);
        ASSERT_TRUE(receiver);
        receiver->setProgress(0.5);
        TouchDriver::wait(0.5);
        // Half of the 205-point track is 102.5, which shows as 103.
        EXPECT_EQ(header()->progressBar().frame().width(), 103);
        EXPECT_EQ(header()->progressBarPercent().text(), "50%");
        EXPECT_EQ(picker->uploadProgress(), 0.5f);

        auto cellBefore = picker->collectionView()->cellForItemAtIndexPath(IndexPath::forItem(0, 0));
        answer(request, R"({"success":"1","image":"http://127.0.0.1:9/up.png"})");
        layout();
        ASSERT_EQ(listSize(DesignerPickerView::Upload), std::size_t(before + 1));
        auto const& made = picker->uploadsList().items()[0];
        // A fresh upload has no id, and its thumbnail and image both take the answered image.
        EXPECT_EQ(made.id, "");
        EXPECT_EQ(made.thumb, "http://127.0.0.1:9/up.png");
        EXPECT_EQ(made.image, "http://127.0.0.1:9/up.png");
        EXPECT_EQ(made.scale, "1.000000");
        auto first = std::dynamic_pointer_cast<DesignerPickerImageCell>(cellAt(0));
        ASSERT_TRUE(first);
        EXPECT_EQ(first->imageView().lastPathToNetworkImage(), "http://127.0.0.1:9/up.png");
        if (before > 0) {
            EXPECT_EQ(picker->collectionView()->cellForItemAtIndexPath(IndexPath::forItem(1, 0)), cellBefore) << "the old items keep their cells";
        }
        // After the wait the header is at rest again: an empty bar, no percent text and the button
        // enabled.
        TouchDriver::wait(0.5);
        EXPECT_EQ(header()->progressBar().frame().width(), 0);
        EXPECT_EQ(header()->progressBarPercent().text(), "");
        EXPECT_TRUE(header()->uploadButton().isEnabled());
        picker->view()->removeFromSuperview();
    }
}

TEST_F(DesignerPickerViewTest, AFailedUploadResetsTheHeaderAndKeepsTheList)
{
    openKind(1);
    showUploads(2);
    picker->photoChooser()->imagePickerController(*std::make_shared<ImagePickerController>(), pickedPicture());
    auto request = lastSent("builder.upload");
    progressReceiverOf(*request)->setProgress(0.25);
    // An answer with an error field is a failure. After its OK alert, the two uploads stay and the
    // header drops the 25%.
    answer(request, R"({"error":"Too big.","error_code":"104"})");
    ASSERT_TRUE(TouchDriver::pressAlertButton("OK"));
    TouchDriver::wait(0.5);
    EXPECT_EQ(listSize(DesignerPickerView::Upload), 2u);
    EXPECT_TRUE(header()->uploadButton().isEnabled());
    EXPECT_EQ(header()->progressBar().frame().width(), 0);
    EXPECT_EQ(picker->uploadProgress(), 0);
}

TEST_F(DesignerPickerViewTest, AnUploadFinishingOverBrowseShowsOnReturn)
{
    openIcons();
    showUploads(1);
    picker->photoChooser()->imagePickerController(*std::make_shared<ImagePickerController>(), pickedPicture());
    auto request = lastSent("builder.upload");
    progressReceiverOf(*request)->setProgress(0.4);
    // The upload keeps running while Browse shows. On return the new header picks up its 40% and
    // keeps the button off.
    switchTo(DesignerPickerView::Browse);
    switchTo(DesignerPickerView::Upload);
    EXPECT_EQ(header()->progressBarPercent().text(), "40%") << "the header takes the running upload's state";
    EXPECT_FALSE(header()->uploadButton().isEnabled());
    switchTo(DesignerPickerView::Browse);
    // The upload finishes while Browse shows, yet the new item is inserted into the uploads list
    // and stands first on return.
    answer(request, R"({"success":"1","image":"http://127.0.0.1:9/up.png"})");
    switchTo(DesignerPickerView::Upload);
    EXPECT_EQ(listSize(DesignerPickerView::Upload), 2u);
    EXPECT_EQ(std::dynamic_pointer_cast<DesignerPickerImageCell>(cellAt(0))->imageView().lastPathToNetworkImage(), "http://127.0.0.1:9/up.png");
    EXPECT_TRUE(header()->uploadButton().isEnabled());
}

TEST_F(DesignerPickerViewTest, LateAnswersAfterDoneReachNobody)
{
    openIcons();
    showUploads(1);
    picker->photoChooser()->imagePickerController(*std::make_shared<ImagePickerController>(), pickedPicture());
    auto upload = lastSent("builder.upload");
    auto list = lastSent("builder.uploads");
    // Held weakly so the test can check the picker is freed once its last strong reference here is
    // dropped.
    std::weak_ptr<DesignerPickerView> gone = picker;
    picker->doneButton();
    picker->view()->removeFromSuperview();
    picker.reset();
    EXPECT_TRUE(gone.expired()) << "no request keeps the closed picker";
    // Once the picker is freed, the upload request has no progress receiver left.
    EXPECT_FALSE(progressReceiverOf(*upload)) << "the upload's progress has nobody left to reach";
    answer(upload, R"({"success":"1","image":"http://127.0.0.1:9/up.png"})");
    // Both answers arrive after the picker is gone, and the builder's dismissal count stays at the
    // one Done made.
    answer(list, listAnswer("1", items(1, 3)));
    TouchDriver::wait(1);
    EXPECT_EQ(builder->dismissed, 1);
}

TEST_F(DesignerPickerViewTest, ALongPressOnAnUploadOffersItsRemovalAndMovesToAnother)
{
    openIcons();
    answerLast("builder.presets", listAnswer("1", items(1, 3)));
    // Three presets, then three uploads, so the long press on row 1 lands in the Upload list.
    showUploads(3);
    longPress(itemPoint(1));
    ASSERT_TRUE(picker->deletingRow());
    EXPECT_EQ(picker->deletingRow()->item(), 1);
    auto second = std::dynamic_pointer_cast<DesignerPickerImageCell>(cellAt(1));
    EXPECT_TRUE(second->isDeleting());
    EXPECT_FALSE(second->deleteButton().isHidden());
    EXPECT_TRUE(builder->chosen.empty()) << "the long press chooses nothing";

    // A long press on another upload moves delete mode there and takes it off the first cell.
    longPress(itemPoint(2));
    EXPECT_EQ(picker->deletingRow()->item(), 2);
    EXPECT_FALSE(second->isDeleting());
    EXPECT_TRUE(std::dynamic_pointer_cast<DesignerPickerImageCell>(cellAt(2))->isDeleting());

    // A press beside the items starts nothing and a tap ends delete mode.
    Point beside = picker->collectionView()->convertPoint({ 5, 100 }, nullptr);
    longPress(beside);
    EXPECT_EQ(picker->deletingRow()->item(), 2);
    driver->tap(beside);
    TouchDriver::wait(0.3);
    EXPECT_FALSE(picker->deletingRow());
    EXPECT_FALSE(std::dynamic_pointer_cast<DesignerPickerImageCell>(cellAt(2))->isDeleting());

    // Switching to Browse ends it too.
    longPress(itemPoint(0));
    ASSERT_TRUE(picker->deletingRow());
    switchTo(DesignerPickerView::Browse);
    EXPECT_FALSE(picker->deletingRow());
}

TEST_F(DesignerPickerViewTest, ALongPressOnAPresetOrTheEmptyCellStartsNothing)
{
    // -1 leaves Browse showing three presets. 0 opens an empty Upload list, so row 0 is the empty
    // cell.
    for (int uploads : { -1, 0 }) {
        SCOPED_TRACE(uploads);
        openIcons();
        answerLast("builder.presets", listAnswer("1", items(1, 3)));
        if (uploads >= 0)
            showUploads(uploads);
        longPress(itemPoint(0));
        EXPECT_FALSE(picker->deletingRow());
        picker->view()->removeFromSuperview();
    }
}

TEST_F(DesignerPickerViewTest, TheBadgeRemovesTheUploadItNamesEvenAfterAnInsert)
{
    openIcons();
    showUploads(3);
    // Row 2 holds upload 103, because uploads are numbered from 101.
    longPress(itemPoint(2));
    auto cell = std::dynamic_pointer_cast<DesignerPickerImageCell>(cellAt(2));
    ASSERT_TRUE(cell);
    TouchDriver::wait(0.2);
    // The badge's frame is converted to window coordinates so the tap can land on its middle.
    Rect badge = cell->convertRect(cell->deleteButton().frame(), nullptr);
    ASSERT_TRUE(driver->tap({ badge.midX(), badge.midY() }));
    auto removal = lastSent("builder.uploads.remove");
    ASSERT_TRUE(removal);
    // The removal names the upload by its image, not by its row.
    EXPECT_EQ(ownFields(*removal), (Pairs { { "action", "builder.uploads.remove" }, { "type", "icons" }, { "image", imageOf(103) } }));
    EXPECT_EQ(listSize(DesignerPickerView::Upload), 3u) << "the upload stays until the answer";
    TouchDriver::wait(0.2);
    EXPECT_FALSE(picker->deletingRow()) << "delete mode ends a moment after the badge";

    // An upload put first meanwhile moves the removed one to row 3.
    picker->photoChooser()->imagePickerController(*std::make_shared<ImagePickerController>(), pickedPicture());
    answer(lastSent("builder.upload"), R"({"success":"1","image":"http://127.0.0.1:9/up.png"})");
    // The removal's answer comes after the insert, when row 2 holds upload 102. The result, with
    // 103 gone and 102 kept, shows the removal follows the image it named.
    answer(removal, R"({"success":"1"})");
    layout();
    EXPECT_EQ(uploadImages(), (std::vector<std::string> { "http://127.0.0.1:9/up.png", imageOf(101), imageOf(102) }));
    EXPECT_EQ(picker->collectionView()->numberOfItemsInSection(0), 3);
}

TEST_F(DesignerPickerViewTest, RemovingTheLastUploadShowsTheEmptyText)
{
    openKind(3);
    answerLast("builder.presets", listAnswer("1", items(1, 1)));
    showUploads(1);
    longPress(itemPoint(0));
    // The badge's button is tapped directly after the long press.
    std::dynamic_pointer_cast<DesignerPickerImageCell>(cellAt(0))->deleteButton().tap();
    auto removal = lastSent("builder.uploads.remove");
    ASSERT_TRUE(removal);
    answer(removal, R"({"success":"1"})");
    layout();
    ASSERT_EQ(listSize(DesignerPickerView::Upload), 0u);
    auto empty = emptyCell();
    ASSERT_TRUE(empty);
    // With the last upload gone, the single cell shows kind 3's text for no uploads.
    EXPECT_EQ(empty->emptyLabel().text(), "You haven't uploaded any docks yet.");

    // An answer for an upload no longer listed changes nothing.
    answer(removal, R"({"success":"1"})");
    EXPECT_EQ(listSize(DesignerPickerView::Upload), 0u);
    EXPECT_EQ(picker->collectionView()->numberOfItemsInSection(0), 1);
}

TEST_F(DesignerPickerViewTest, TheSheetShowsItsBarsAndTheUploadsProgress)
{
    openIcons();
    answerLast("builder.presets", listAnswer("1", items(1, 6)));
    showUploads(3);
    picker->setProgress(0.5);
    TouchDriver::wait(0.5);
    auto shot = Renderer::render(*window, 1);
    ASSERT_TRUE(shot);
    // Set QV_PICKER_SHOTS to a folder to keep the rendered sheet as a PNG.
    if (char const* folder = std::getenv("QV_PICKER_SHOTS"))
        shot->writePNG(std::filesystem::path(folder) / "picker-uploads.png");

    // The sheet sits at y 133, below the status bar; its header's track
    // starts 15 points in, 80 points down, and is filled for 103 of its 205
    // points.
    auto blueness = [&](int x, int y) {
        Pixel pixel = shot->pixelAt(x, y);
        return int(pixel.blue) - int(pixel.red);
    };
    // Starts from the sheet's top at 133 and the track's 80 points down, then adds the offset to
    // the sample row.
    int const trackMiddle = 133 + 80 + 18 + 11;
    // x 65 is 50 points into the track, inside the filled 103; x 165 is 150 in, past it.
    EXPECT_GT(blueness(15 + 50, trackMiddle), 60) << "filled";
    EXPECT_LT(blueness(15 + 150, trackMiddle), 30) << "not yet";
    EXPECT_TRUE(driver->isTextVisible("50%"));
    EXPECT_TRUE(driver->isTextVisible("Upload"));
    EXPECT_TRUE(driver->isTextVisible("Browse"));
    EXPECT_TRUE(driver->isTextVisible("Notes"));
    EXPECT_TRUE(driver->isTextVisible("Done"));
}

TEST_F(DesignerPickerViewTest, ARenamedTitleIsHeldWhileItDiffersFromTheApplications)
{
    openIcons();
    struct Case {
        int type;
        char const* value;
        std::optional<std::string> held;
    };
    // A title that differs from the application's name is held. A type-1 update leaves it alone.
    // Setting it back to the app's own name, Notes, clears it.
    Case const cases[] = { { 0, "Jot", "Jot" }, { 1, "Other", "Jot" }, { 0, "Notes", std::nullopt } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.value);
        picker->optionUpdated(c.type, c.value);
        EXPECT_EQ(picker->userDefinedTitle(), c.held);
    }
}

TEST_F(DesignerPickerViewTest, SignedOutThePickerAsksNothingAndStartsTheSignIn)
{
    // Signs out and waits, then clears the record of sign-in asks so only this open's ask is
    // counted.
    source().signOut();
    TouchDriver::wait(1);
    sent.clear();
    core_testing::forgetSignInAsks();
    openKind(1);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(core_testing::signInAsks().size(), 1u);
    auto signIn = builder->presentedViewController();
    ASSERT_TRUE(signIn) << "the sign-in covers the builder";
    // The sign-in view is placed straight in the window, over the builder.
    EXPECT_EQ(signIn->view()->superview(), window);
    // The spinner stays on, and switching to Upload still sends nothing.
    EXPECT_TRUE(picker->loadingView()->isAnimating());
    switchTo(DesignerPickerView::Upload);
    EXPECT_TRUE(sent.empty());
}

TEST_F(DesignerPickerViewTest, EachKindLaysItsItemsOutInItsOwnGrid)
{
    struct Case {
        int kind;
        int nextLine;
        Rect first;
        Rect second;
        Rect onNextLine;
    };
    // Icons: four 60-point cells across 290 leave 50 for three gaps, so the second is at 15 + 60 +
    // 50/3, and row 4 starts a line at y 20 + 60 + 20 = 100. Wallpapers: three 82-wide cells leave
    // 44, gaps of 22, so x 119, and row 3 starts at y 15 + 122 + 15 = 152. Docks: one per line, so
    // row 1 is already the next line at y 115.
    Case const cases[] = {
        { 0, 4, { 15, 20, 60, 60 }, { 15 + (60 + 50 / 3.0), 20, 60, 60 }, { 15, 100, 60, 60 } },
        { 1, 3, { 15, 15, 82, 122 }, { 119, 15, 82, 122 }, { 15, 152, 82, 122 } },
        { 3, 1, { 15, 15, 290, 85 }, { 15, 115, 290, 85 }, { 15, 115, 290, 85 } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.kind);
        openKind(c.kind);
        answerLast("builder.presets", listAnswer("1", items(1, 8)));
        auto frameOf = [&](int row) {
            auto attributes = picker->collectionView()->layoutAttributesForItemAtIndexPath(IndexPath::forItem(row, 0));
            return attributes ? attributes->frame : Rect {};
        };
        auto expectAt = [&](int row, Rect const& expected) {
            Rect const frame = frameOf(row);
            // x is compared with a tiny tolerance because the icon gap of 50/3 is not exact in
            // floating point.
            EXPECT_NEAR(frame.x(), expected.x(), 1e-9) << row;
            EXPECT_EQ(frame.y(), expected.y()) << row;
            EXPECT_EQ(frame.size, expected.size) << row;
        };
        expectAt(0, c.first);
        expectAt(1, c.second);
        expectAt(c.nextLine, c.onNextLine);
        picker->view()->removeFromSuperview();
    }
}

TEST_F(DesignerPickerViewTest, TheSheetStartsOneSheetHeightDownAndFitsTheScreen)
{
    struct Case {
        int screenHeight;
        double sheetHeight;
    };
    // Screen heights 480 and 568 give sheets of 367 and 455, each 113 shorter than the screen.
    for (auto const& c : { Case { 480, 367 }, Case { 568, 455 } }) {
        SCOPED_TRACE(c.screenHeight);
        shell_testing::installScreen(c.screenHeight);
        auto fresh = std::make_shared<DesignerPickerView>(2);
        // A fresh picker's sheet sits one sheet height down, its y equal to its height.
        EXPECT_EQ(fresh->view()->frame(), (Rect { 0, c.sheetHeight, 320, c.sheetHeight }));
        // The grid fills the sheet below its first 80 points.
        EXPECT_EQ(fresh->collectionView()->frame(), (Rect { 0, 80, 320, c.sheetHeight - 80 }));
        // The 20-point spinner is centred across the 320 width, at x 150.
        EXPECT_EQ(fresh->loadingView()->frame(), (Rect { 150, 120, 20, 20 }));
    }
}
