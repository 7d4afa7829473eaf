/*
 * Tests the picker's individual cells in isolation, with one Recorder serving as both the image
 * delegate and the upload delegate. Image cells come from imageCell(), which sets the delegate
 * before the kind. Each test covers one piece of behaviour: per-kind frames, corner rounding,
 * highlight, select and delete modes with the badge fade, the widened touch area, and clearing on
 * an empty address. Others cover the upload header's progress and button, the empty cell's label,
 * and the option cell's length limit and blank-title fallback.
 */
#include "Classes/builder/picker/DesignerPickerEmptyCell.h"
#include "Classes/builder/picker/DesignerPickerImageCell.h"
#include "Classes/builder/picker/DesignerPickerOptionCell.h"
#include "Classes/builder/picker/DesignerPickerUploadView.h"
#include "tests/support/TestPictures.h"
#include "platform/ui/TouchDriver.h"
#include "tests/shell/ScreenFixture.h"

using namespace platform;

namespace {

// Counts badge deletes and upload requests, so a test can tell whether a tap reached a delegate at
// all.
class Recorder : public DesignerPickerImageDelegate, public DesignerPickerUploadDelegate {
public:
    int deletes { 0 };
    int uploads { 0 };
    void deleteImage(DesignerPickerImageCell&) override { ++deletes; }
    void uploadImage() override { ++uploads; }
};

class DesignerPickerCellsTest : public shell_testing::BundleFixture {
protected:
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();

    std::shared_ptr<DesignerPickerImageCell> imageCell(int kind)
    {
        auto cell = DesignerPickerImageCell::make({ 0, 0, 60, 60 });
        cell->setDelegate(recorder);
        cell->setImageType(kind);
        return cell;
    }
};

}

TEST_F(DesignerPickerCellsTest, EachKindHasItsLayout)
{
    // Each row gives the image frame, the shadow frame, whether the shadow shows a picture, and
    // whether the image view clips. Kinds 1 and 2 put a 78 x 117 image 2 points inside an 82 x 122
    // shadow. Kind 3 puts 286 x 80 inside 290 x 85. Kind 0 fills the 60 x 60 cell with no shadow,
    // and kind 7 gets empty frames.
    struct Case {
        int kind;
        Rect image;
        Rect shadow;
        bool shadowPicture;
        bool clips;
    };
    Case const cases[] = {
        { 0, { 0, 0, 60, 60 }, {}, false, true },
        { 1, { 2, 0, 78, 117 }, { 0, 0, 82, 122 }, true, false },
        { 2, { 2, 0, 78, 117 }, { 0, 0, 82, 122 }, true, false },
        { 3, { 2, 0, 286, 80 }, { 0, 0, 290, 85 }, true, false },
        { 7, {}, {}, false, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.kind);
        auto cell = imageCell(c.kind);
        EXPECT_EQ(cell->imageType(), c.kind);
        EXPECT_EQ(cell->imageView().frame(), c.image);
        EXPECT_EQ(cell->imageShadowView().frame(), c.shadow);
        EXPECT_EQ(cell->imageShadowView().image() != nullptr, c.shadowPicture);
        EXPECT_EQ(cell->imageView().clipsToBounds(), c.clips);
        EXPECT_EQ(cell->contentView()->backgroundColor(), Color::rgb(25 / 255.0, 26 / 255.0, 28 / 255.0));
        // The cell itself never clips, so the delete badge can hang past its edge.
        EXPECT_FALSE(cell->clipsToBounds()) << "the badge reaches outside";
    }
    EXPECT_EQ(imageCell(3)->imageView().backgroundColor(), Color::rgb(43 / 255.0, 45 / 255.0, 46 / 255.0));
}

TEST_F(DesignerPickerCellsTest, IconCornersFollowTheFirstPixelsAlpha)
{
    auto clear = Image::blank(4, 4);
    auto opaque = Image::decode(testing_support::coordinatePicture(4, 4));
    ASSERT_TRUE(opaque);
    ASSERT_EQ(clear->pixelAt(0, 0).alpha, 0);
    ASSERT_EQ(opaque->pixelAt(0, 0).alpha, 255);
    struct Case {
        int kind;
        std::shared_ptr<Image> shown;
        double radius;
    };
    // For kind 0, the radius follows the alpha of pixel (0, 0): 0 gives a square corner and 255
    // gives a radius of 10. Kinds 1 and 3 keep the preset 3 whatever the picture is.
    Case const cases[] = { { 0, clear, 0 }, { 0, opaque, 10 }, { 1, opaque, 3 }, { 3, opaque, 3 } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.kind);
        auto cell = imageCell(c.kind);
        // Wallpapers and docks keep whatever corners they had.
        cell->imageView().setCornerRadius(3);
        cell->networkImageView(cell->imageView(), c.shown);
        EXPECT_EQ(cell->imageView().cornerRadius(), c.radius);
    }
}

TEST_F(DesignerPickerCellsTest, InDeleteModeTouchesNeitherHighlightNorSelect)
{
    auto cell = imageCell(0);
    cell->setHighlighted(true);
    EXPECT_TRUE(cell->isHighlighted());
    EXPECT_FALSE(cell->imageView().button().isHidden()) << "darkened while touched";
    cell->setHighlighted(false);
    EXPECT_TRUE(cell->imageView().button().isHidden());

    // In delete mode the badge is fully shown and the picture stays darkened. Selecting or
    // highlighting is then refused, so both flags read false.
    cell->setDeleting(true);
    EXPECT_FALSE(cell->deleteButton().isHidden());
    EXPECT_EQ(cell->deleteButton().alpha(), 1);
    EXPECT_FALSE(cell->imageView().button().isHidden());
    cell->setSelected(true);
    cell->setHighlighted(true);
    EXPECT_FALSE(cell->isSelected());
    EXPECT_FALSE(cell->isHighlighted());

    // On leaving delete mode the darkening goes at once, but the badge stays until its fade ends.
    // The wait adds 50 ms to the fade time as a margin.
    cell->setDeleting(false);
    EXPECT_TRUE(cell->imageView().button().isHidden()) << "undarkened at once";
    EXPECT_FALSE(cell->deleteButton().isHidden()) << "the badge fades first";
    TouchDriver::wait(DesignerPickerImageCell::kBadgeFadeDuration + 0.05);
    EXPECT_TRUE(cell->deleteButton().isHidden());
    EXPECT_EQ(cell->deleteButton().alpha(), 0);

    // Leaving while the grid still counts the cell selected undarkens it too.
    cell->setSelected(true);
    cell->setDeleting(true);
    cell->setDeleting(false);
    EXPECT_TRUE(cell->imageView().button().isHidden());
}

TEST_F(DesignerPickerCellsTest, TheBadgeTellsTheDelegate)
{
    auto cell = imageCell(0);
    cell->setDeleting(true);
    cell->deleteButton().tap();
    EXPECT_EQ(recorder->deletes, 1);
    // Once the delegate is an empty weak pointer, a badge tap is no longer counted.
    cell->setDelegate(std::weak_ptr<DesignerPickerImageDelegate> {});
    cell->deleteButton().tap();
    EXPECT_EQ(recorder->deletes, 1);
}

TEST_F(DesignerPickerCellsTest, TheTouchAreaReachesTenPointsBeyondTheTopLeftCorner)
{
    auto cell = imageCell(0);
    struct Case {
        Point point;
        bool inside;
    };
    // The cell is 60 x 60. Points up to 10 beyond the top-left corner count as inside, but (−5,
    // 40) beyond the left side lower down does not, and neither does (61, 30) past the right edge.
    Case const cases[] = { { { -5, -5 }, true }, { { -10, -10 }, true }, { { -5, 40 }, false }, { { 30, 30 }, true }, { { 61, 30 }, false } };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        EXPECT_EQ(cell->pointInside(c.point), c.inside);
    }
    cell->setDeleting(true);
    EXPECT_TRUE(cell->pointInside({ -5, -5 }));
}

TEST_F(DesignerPickerCellsTest, AnEmptyAddressLeavesAReusedCellBlank)
{
    auto cell = imageCell(1);
    cell->imageView().setImage(Image::blank(2, 2));
    // A reused cell still holding a picture must drop it on an empty address, and must not start a
    // load.
    cell->setImageURL("");
    EXPECT_EQ(cell->imageView().image(), nullptr);
    EXPECT_FALSE(cell->imageView().isLoading());
}

TEST_F(DesignerPickerCellsTest, ProgressFillsTheTrackAndWritesThePercent)
{
    auto header = DesignerPickerUploadView::make({ 0, 0, 320, 40 });
    EXPECT_EQ(header->uploadButton().frame(), (Rect { 231, 15, 74, 27 }));
    EXPECT_EQ(header->progressBarPercent().text(), "");
    EXPECT_TRUE(header->track().isHidden()) << "no track while no upload runs";
    struct Case {
        float progress;
        double width;
        char const* text;
    };
    // The full track is 205 wide at x 15, and widths round to the nearest point: 0.5 gives 102.5
    // and so 103, 0.002 gives 0.41 and so 0, and 0.004 gives 0.82 and so 1. A progress of 0 hides
    // the track and blanks the text.
    Case const cases[] = { { 0.5f, 103, "50%" }, { 0.002f, 0, "0%" }, { 0.004f, 1, "0%" }, { 1.0f, 205, "100%" }, { 0, 0, "" } };
    // The same frames are expected whether or not the change is animated, so frame() reports the
    // target frame.
    for (bool animated : { false, true }) {
        for (auto const& c : cases) {
            SCOPED_TRACE(std::to_string(c.progress) + (animated ? " animated" : ""));
            header->setProgress(c.progress, animated);
            EXPECT_EQ(header->progressBar().frame(), (Rect { 15, 18, c.width, 22 }));
            EXPECT_EQ(header->progressBarPercent().text(), c.text);
            EXPECT_EQ(header->track().isHidden(), c.progress == 0);
        }
    }
    // Zero empties the bar at once even when asked to animate.
    header->setProgress(1, false);
    header->setProgress(0, true);
    // presentedFrame reads what is on screen now, which proves the bar drops to zero without
    // animating.
    EXPECT_NEAR(header->progressBar().presentedFrame().width(), 0, 1e-6);
}

TEST_F(DesignerPickerCellsTest, TheUploadButtonTellsTheDelegateOnlyWhileEnabled)
{
    auto header = DesignerPickerUploadView::make({ 0, 0, 320, 40 });
    header->setDelegate(recorder);
    header->uploadButton().tap();
    EXPECT_EQ(recorder->uploads, 1);
    // Once uploading is disabled, taps on the button no longer reach the delegate.
    header->setUploadEnabled(false);
    header->uploadButton().tap();
    EXPECT_EQ(recorder->uploads, 1);
}

TEST_F(DesignerPickerCellsTest, TheEmptyCellWritesItsTextOverItsPanel)
{
    auto cell = std::make_shared<DesignerPickerEmptyCell>(Rect { 0, 0, 290, 110 });
    cell->setEmptyText("None\nyet.");
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->emptyLabel().text(), "None\nyet.");
    // The label spans the full width but stops 5 points short of the 110-point cell's height.
    EXPECT_EQ(cell->emptyLabel().frame(), (Rect { 0, 0, 290, 105 }));
    EXPECT_EQ(cell->emptyLabel().numberOfLines(), 0);
}

namespace {

class OptionRecorder : public DesignerPickerOptionDelegate {
public:
    std::vector<std::pair<int, std::string>> updates;
    void optionUpdated(int optionType, std::string const& value) override { updates.emplace_back(optionType, value); }
};

// A count of zero or less gives an empty string.
std::string repeated(std::string const& piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

}

// Ranges are location and length in UTF-16 units, and the result may be at most 40 units. For
// example, 35 + 10 = 45 is refused whole, not cut down, and 40 − 5 + 5 = 40 is accepted. Twenty
// emoji make 40 units, so swapping one emoji (2 units) for "ab" keeps the total at 40.
TEST_F(DesignerPickerCellsTest, TheRenameFieldTakesAtMostFortyUnitsAndRefusesALongerChangeWhole)
{
    auto cell = DesignerPickerOptionCell::make({ 0, 0, 290, 90 });
    struct Case {
        std::string text;
        TextRange range;
        std::string replacement;
        bool accepted;
    };
    // "😀" is two UTF-16 units, as the handset counts it.
    Case const cases[] = {
        { repeated("a", 39), { 39, 0 }, "b", true },
        { repeated("a", 40), { 40, 0 }, "b", false },
        { repeated("a", 35), { 35, 0 }, repeated("c", 10), false },
        { repeated("a", 40), { 10, 5 }, repeated("d", 5), true },
        { repeated("a", 39), { 39, 0 }, "😀", false },
        { repeated("a", 38), { 38, 0 }, "😀", true },
        { repeated("😀", 20), { 0, 2 }, "ab", true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text + " + " + c.replacement);
        cell->textField().setText(c.text);
        EXPECT_EQ(cell->shouldChangeCharactersInRange(cell->textField(), c.range, c.replacement), c.accepted);
    }
}

TEST_F(DesignerPickerCellsTest, ABlankTitleFallsBackToTheApplicationsTitle)
{
    auto recorder = std::make_shared<OptionRecorder>();
    auto cell = DesignerPickerOptionCell::make({ 0, 0, 290, 90 });
    cell->setDelegate(recorder);
    cell->setOptionType(0);
    cell->setDefaultOptionValue("Notes");
    EXPECT_EQ(cell->textField().text(), "Notes");
    cell->setUserDefinedOptionValue("My Notes");
    EXPECT_EQ(cell->textField().text(), "My Notes");
    // With no user value, the field keeps whatever it already shows.
    cell->setUserDefinedOptionValue(std::nullopt);
    EXPECT_EQ(cell->textField().text(), "My Notes") << "no value leaves the field as it was";

    struct Case {
        char const* typed;
        char const* reported;
    };
    // Only the all-space entry falls back to the default "Notes". " Jot " is reported untrimmed,
    // and a lone tab is kept as typed. Each end of editing reports the option type 0 with the
    // resulting value.
    Case const cases[] = { { "   ", "Notes" }, { " Jot ", " Jot " }, { "\t", "\t" } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.typed);
        cell->textField().setText(c.typed);
        EXPECT_TRUE(cell->textFieldShouldReturn(cell->textField()));
        cell->textFieldDidEndEditing(cell->textField());
        EXPECT_EQ(cell->textField().text(), c.reported);
        ASSERT_FALSE(recorder->updates.empty());
        EXPECT_EQ(recorder->updates.back(), (std::pair<int, std::string> { 0, c.reported }));
    }
    // The text sits 8 points in from the left and 5 from the top; 265 − 35 = 230 wide and 33 − 7 =
    // 26 high.
    EXPECT_EQ(cell->textField().textRectForBounds({ 0, 0, 265, 33 }), (Rect { 8, 5, 230, 26 }));
}
