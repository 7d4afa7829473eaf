/*
 * Builds the row's views once in the constructor and places them on the cell itself. Two fixed
 * sets of frames move the name, spinner, track and waiting label between their resting and
 * narrowed places. The progress bar's frame is never moved here; its width comes only through
 * setFullWidth, which the Transfers screen calls alongside these layouts. layoutSubviews restores
 * the stacking after the base class lays out, and showWaitingForSignIn swaps the track and bar for
 * the waiting label.
 */
#include "TransfersTableCellView.h"

#include "platform/graphics/ImageRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"

using namespace platform;

namespace {

// Each narrowed frame keeps the origin and height of its resting frame. The name loses 60 points,
// the spinner moves 60 points left, and the track loses 64, which is the same 64 that separates
// kFullWidth 214 from kNarrowFullWidth 150.
Rect const kNameResting { 88, 9, 190, 20 };
Rect const kNameNarrowed { 88, 9, 130, 20 };
Rect const kSpinnerResting { 285, 10, 20, 20 };
Rect const kSpinnerNarrowed { 225, 10, 20, 20 };
Rect const kTrackResting { 88, 37, 220, 13 };
Rect const kTrackNarrowed { 88, 37, 156, 13 };

// Returns null when the registry has no image of that name; otherwise it passes leftCap as the
// left cap and 0 as the top cap.
std::shared_ptr<Image> stretched(char const* name, int leftCap)
{
    auto image = ImageRegistry::shared().named(name);
    return image ? image->stretchable(leftCap, 0) : nullptr;
}

}

TransfersTableCellView::TransfersTableCellView(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier))
{
    auto& images = ImageRegistry::shared();

    // Spans the full screen width at the 60-point row height. It ignores touches, so they reach
    // the cell.
    m_rowBG = std::make_shared<ImageView>(Rect { 0, 0, Screen::bounds().width(), kRowHeight });
    m_rowBG->setImage(images.named("cellBack.png"));
    m_rowBG->setOpaque(false);
    m_rowBG->setBackgroundColor(Color::clear());
    m_rowBG->setUserInteractionEnabled(false);

    // The placeholder's frame is 7,5,70,49. The theme image below it, at 10,8,64,43, sits 3 points
    // inside it on every side (7+3=10, 70-6=64).
    m_thumbnailImageView = std::make_shared<ImageView>(Rect { 7, 5, 70, 49 });
    m_thumbnailImageView->setImage(images.named("thumbnailLong.png"));
    m_thumbnailImageView->setContentMode(ContentMode::ScaleAspectFit);

    m_themeImageView = std::make_shared<QVNetworkImageView>(Rect { 10, 8, 64, 43 });
    m_themeImageView->setCornerRadius(3);
    m_themeImageView->setClipsToBounds(true);
    m_themeImageView->setContentMode(ContentMode::ScaleAspectFill);
    m_themeImageView->setBackgroundColor(Color::clear());
    m_themeImageView->setUserInteractionEnabled(false);

    // Keeps a fixed bold 18-point font and cuts a long name at its tail rather than shrinking it.
    m_themeNameLabel = std::make_shared<Label>(kNameResting);
    m_themeNameLabel->setFont(Font::boldSystem(18));
    m_themeNameLabel->setAdjustsFontSizeToFitWidth(false);
    m_themeNameLabel->setLineBreakMode(LineBreakMode::TailTruncation);
    m_themeNameLabel->setTextColor(Color::lightGray());
    m_themeNameLabel->setBackgroundColor(Color::clear());
    m_themeNameLabel->setShadowColor(Color::white(0, 0.9));
    m_themeNameLabel->setShadowOffset({ 0, 1 });

    // Spins from construction onward; only showWaitingForSignIn stops it or starts it again.
    m_downloadIndicator = std::make_shared<ActivityIndicatorView>(ActivityIndicatorView::Style::White);
    m_downloadIndicator->setFrame(kSpinnerResting);
    m_downloadIndicator->startAnimating();

    m_progressBG = std::make_shared<ImageView>(kTrackResting);
    m_progressBG->setImage(stretched("transfersProgressBG.png", 6));

    // Starts with zero width, 3 points right of the track's x of 88 and 2 below its y of 37.
    // kFullWidth 214 is the 220-point track less 3 points on each side.
    m_progressBar = std::make_shared<ProgressView>(Rect { 91, 39, 0, ProgressView::kHeight });
    m_progressBar->setImage(stretched("transfersProgress.png", 5));
    m_progressBar->setFullWidth(kFullWidth);

    // Shares the track's frame so that it stands in the track's place; it stays hidden until
    // showWaitingForSignIn(true).
    m_waitingLabel = std::make_shared<Label>(kTrackResting);
    m_waitingLabel->setText(kWaitingForSignInText);
    m_waitingLabel->setFont(Font::system(13));
    m_waitingLabel->setTextColor(Color::lightGray());
    m_waitingLabel->setBackgroundColor(Color::clear());
    m_waitingLabel->setShadowColor(Color::white(0, 0.9));
    m_waitingLabel->setShadowOffset({ 0, 1 });
    m_waitingLabel->setHidden(true);

    // Each added view goes in front of those added before it, so the bar sits above its track and
    // the waiting label is frontmost.
    for (auto const& view : std::initializer_list<std::shared_ptr<View>> { m_rowBG, m_thumbnailImageView, m_themeImageView, m_themeNameLabel,
             m_downloadIndicator, m_progressBG, m_progressBar, m_waitingLabel })
        addSubview(view);
    sendSubviewToBack(*m_rowBG);
}

// The cell's own layout stacks its standard views from the back; the row's
// picture still goes behind them all and the delete button in front of the
// row's views, where a person can see and press it.
void TransfersTableCellView::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    sendSubviewToBack(*m_rowBG);
    if (auto const& button = deleteConfirmationButton())
        bringSubviewToFront(*button);
}

void TransfersTableCellView::showRestingLayout()
{
    m_themeNameLabel->setFrame(kNameResting);
    m_downloadIndicator->setFrame(kSpinnerResting);
    m_progressBG->setFrame(kTrackResting);
    m_waitingLabel->setFrame(kTrackResting);
}

void TransfersTableCellView::showNarrowedLayout()
{
    m_themeNameLabel->setFrame(kNameNarrowed);
    m_downloadIndicator->setFrame(kSpinnerNarrowed);
    m_progressBG->setFrame(kTrackNarrowed);
    m_waitingLabel->setFrame(kTrackNarrowed);
}

// With true, the track and bar hide, the label shows and the spinner stops; false reverses each of
// these.
void TransfersTableCellView::showWaitingForSignIn(bool waiting)
{
    m_waitingLabel->setHidden(!waiting);
    m_progressBG->setHidden(waiting);
    m_progressBar->setHidden(waiting);
    if (waiting)
        m_downloadIndicator->stopAnimating();
    else
        m_downloadIndicator->startAnimating();
}
