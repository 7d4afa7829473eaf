/*
 * Builds a swipeable theme row out of two stacked views: a front view with the row art, picture,
 * title, date, chevron and spinner, and a hidden back view holding five action buttons.
 * revealBackView slides the front view off to the right with a lingering animation. hideBackView
 * fades the back view and slides the front view home, with an optional bounce. animationDidStop
 * finishes each move by matching its layer key, and resetViews puts everything at rest at once.
 * m_contentViewMoving is set while a move runs and blocks a new reveal.
 */
#include "QVSwipeableTableViewCell.h"

#include "QVSwipeableTableView.h"

#include "platform/graphics/ImageRegistry.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/Screen.h"

using namespace platform;

namespace {

std::shared_ptr<Image> bundleImage(char const* name)
{
    return ImageRegistry::shared().named(name);
}

// One linear x move that starts beginTime seconds into its group; the bounce chains several of
// these end to end.
std::shared_ptr<BasicAnimation> positionXAnimation(double from, double to, double beginTime, double duration)
{
    auto part = std::make_shared<BasicAnimation>("position.x");
    part->from = from;
    part->to = to;
    part->beginTime = beginTime;
    part->duration = duration;
    part->timingFunction = TimingFunction::linear();
    return part;
}

}

QVSwipeableTableViewCell::QVSwipeableTableViewCell(TableViewCellStyle style, std::string reuseIdentifier, bool hidesTrash)
    : TableViewCell(style, std::move(reuseIdentifier))
    , m_frontView(std::make_shared<QVSwipeableTableViewCellView>(Rect {}))
    , m_backView(std::make_shared<QVSwipeableTableViewCellBackView>(Rect {}))
    , m_hidesTrash(hidesTrash)
{
    // The row draws its own highlight behind the front view.
    setSelectionStyle(TableViewCellSelectionStyle::None);

    m_frontView->setClipsToBounds(true);
    m_frontView->setOpaque(true);
    m_frontView->setBackgroundColor(Color::clear());
    // Each view gets a raw back-pointer to the cell; the destructor clears both before the cell
    // goes.
    m_frontView->setDelegate(this);

    m_backView->setOpaque(false);
    m_backView->setClipsToBounds(true);
    m_backView->setHidden(true);
    m_backView->setBackgroundColor(Color::clear());
    m_backView->setDelegate(this);

    addElementsToContentView();
    addElementsToBackView();

    // The back view is added first, so the front view covers it until it slides away.
    addSubview(m_backView);
    addSubview(m_frontView);

    setSelected(false);
    hideBackView();
}

QVSwipeableTableViewCell::~QVSwipeableTableViewCell()
{
    // Any close still waiting on the run loop is dropped along with the cell.
    cancelPendingHide();
    m_frontView->setDelegate(nullptr);
    m_backView->setDelegate(nullptr);
}

void QVSwipeableTableViewCell::giveRowTitleLook(Label& label)
{
    label.setFont(Font::boldSystem(18));
    label.setAdjustsFontSizeToFitWidth(false);
    label.setLineBreakMode(LineBreakMode::TailTruncation);
    label.setBackgroundColor(Color::clear());
    label.setTextColor(Color::lightGray());
    label.setShadowColor(Color::black().withAlpha(0.9));
    label.setShadowOffset({ 0, 1 });
}

void QVSwipeableTableViewCell::addElementsToContentView()
{
    double width = Screen::bounds().width();

    m_rowBG = std::make_shared<ImageView>(Rect { 0, 0, width, kRowHeight });
    m_rowBG->setImage(bundleImage("cellBack.png"));
    m_rowBG->setOpaque(false);
    m_rowBG->setBackgroundColor(Color::clear());
    m_rowBG->setUserInteractionEnabled(false);

    // The thumbnail view, added after this one, lies over it with 3 points of margin on each side:
    // 7, 5, 70 by 49 around 10, 8, 64 by 43.
    m_themeImageView = std::make_shared<QVNetworkImageView>(Rect { 10, 8, 64, 43 });
    m_themeImageView->setClipsToBounds(true);
    m_themeImageView->setUserInteractionEnabled(false);
    m_themeImageView->setBackgroundColor(Color::black());
    m_themeImageView->setContentMode(ContentMode::ScaleAspectFill);

    m_thumbnailImageView = std::make_shared<ImageView>(Rect { 7, 5, 70, 49 });
    m_thumbnailImageView->setContentMode(ContentMode::ScaleAspectFit);
    m_thumbnailImageView->setImage(bundleImage("thumbnailLong.png"));

    m_themeNameLabel = std::make_shared<Label>(Rect { 88, 9, 205, 20 });
    giveRowTitleLook(*m_themeNameLabel);

    m_dateLabel = std::make_shared<Label>(Rect { 88, 30, 220, 20 });
    m_dateLabel->setFont(Font::system(12));
    m_dateLabel->setBackgroundColor(Color::clear());
    m_dateLabel->setTextColor(Color::whiteColor());

    m_chevron = std::make_shared<ImageView>(Rect { 285, 17, 25, 25 });
    m_chevron->setImage(bundleImage("chevron.png"));

    m_loadMore = std::make_shared<ActivityIndicatorView>(ActivityIndicatorView::Style::White);
    m_loadMore->setFrame({ 280, 20, 20, 20 });
    m_loadMore->setHidesWhenStopped(true);

    // Subviews added later lie on top, so this order sets the stacking.
    for (auto const& view : std::initializer_list<std::shared_ptr<View>> { m_rowBG, m_themeImageView, m_thumbnailImageView,
             m_themeNameLabel, m_dateLabel, m_chevron, m_loadMore })
        m_frontView->addSubview(view);
    // The frame lies over the thumbnail and the texts over both.
    m_frontView->sendSubviewToBack(*m_rowBG);
}

void QVSwipeableTableViewCell::addElementsToBackView()
{
    // With the trash hidden, the first button is a like thumb with a selected picture; either way
    // it carries LikeOrTrashTag.
    if (m_hidesTrash) {
        m_button1 = makeBackButton(LikeOrTrashTag, "browseSwipeThumb.png", { 23, 14, 26, 29 });
        m_button1->setBackgroundImage(bundleImage("browseSwipeThumbSelected.png"), Selected);
    } else {
        m_button1 = makeBackButton(LikeOrTrashTag, "browseSwipeTrash.png", { 24, 14, 27, 27 });
    }
    m_button2 = makeBackButton(ShareTag, "browseSwipeShare.png", { 81, 14, 31, 30 });
    m_button3 = makeBackButton(DownloadTag, "browseSwipeDownload.png", { 145, 15, 30, 29 });
    m_button4 = makeBackButton(CommentsTag, "browseSwipeComment.png", { 209, 13, 31, 32 });
    m_button5 = makeBackButton(ViewTag, "browseSwipeView.png", { 267, 19, 33, 21 });

    m_backBG = std::make_shared<ImageView>(Rect { 0, 0, Screen::bounds().width(), kRowHeight });
    m_backBG->setImage(bundleImage("cellBackBehind.png"));
    m_backBG->setOpaque(false);
    m_backBG->setBackgroundColor(Color::clear());
    m_backBG->setUserInteractionEnabled(false);

    // The back background goes in before the buttons, so the buttons draw over it.
    m_backView->addSubview(m_backBG);
    for (auto const& button : { m_button1, m_button2, m_button3, m_button4, m_button5 })
        m_backView->addSubview(button);
}

std::shared_ptr<Button> QVSwipeableTableViewCell::makeBackButton(int tag, char const* image, Rect const& frame)
{
    auto button = std::make_shared<Button>(frame);
    button->setTag(tag);
    button->setBackgroundImage(bundleImage(image));
    // Every back button shares one handler, and the handler tells them apart by tag.
    button->addTarget(m_lifetime, TouchUpInside, [this](Control& sender) { backViewButtonTapped(sender); });
    return button;
}

void QVSwipeableTableViewCell::setFrame(Rect const& frame)
{
    TableViewCell::setFrame(frame);
    // Only a new size reaches the two views: the table places its rows again
    // whenever it lays out, and that must not snap an open front view shut
    // while its back view still shows.
    Rect area = bounds();
    // Sizes are compared rather than frames, because an open front view's frame is shifted by the
    // reveal and would never match.
    if (m_frontView->bounds().size != area.size)
        m_frontView->setFrame(area);
    if (m_backView->bounds().size != area.size)
        m_backView->setFrame(area);
}

void QVSwipeableTableViewCell::setNeedsDisplay()
{
    TableViewCell::setNeedsDisplay();
    // The base class asks for drawing while it is built, before the two views exist.
    if (m_frontView)
        m_frontView->setNeedsDisplay();
    if (m_backView)
        m_backView->setNeedsDisplay();
}

void QVSwipeableTableViewCell::setSelected(bool selected, bool animated)
{
    TableViewCell::setSelected(selected, animated);
    // With the platform highlight off, a selection change must redraw both views for the row to
    // show it.
    setNeedsDisplay();
}

void QVSwipeableTableViewCell::prepareForReuse()
{
    // A close that a like scheduled belongs to the row's last use.
    cancelPendingHide();
    // Any open back view is shut without animation before the row shows another theme.
    resetViews();
    TableViewCell::prepareForReuse();
}

// The moves of the front view.

std::weak_ptr<AnimationDelegate> QVSwipeableTableViewCell::weakSelf()
{
    // Animations hold the cell only through this weak pointer, so a running slide does not keep a
    // discarded row alive.
    auto self = std::static_pointer_cast<QVSwipeableTableViewCell>(weak_from_this().lock());
    return std::static_pointer_cast<AnimationDelegate>(self);
}

void QVSwipeableTableViewCell::revealBackView()
{
    // Disabled swiping, a move already running, or an open back view each make this a no-op.
    if (m_disableSwiping || m_contentViewMoving || !m_backView->isHidden())
        return;
    m_contentViewMoving = true;
    m_backView->setHidden(false);
    m_backView->setNeedsDisplay();
    m_frontView->setBackgroundColor(Color::rgb(35.0 / 255, 35.0 / 255, 35.0 / 255));

    // A row never closed before still has its anchor in the middle: the
    // anchor change alone puts its left edge halfway across, and the slide
    // runs from there.
    Layer& front = m_frontView->layer();
    front.setAnchorPoint({ 0, 0.5 });
    // With a 320-point row, the anchor change leaves the left edge at 160, and this position moves
    // it to 320, the row's right edge.
    front.setPosition({ m_frontView->frame().width(), front.position().y });

    auto reveal = std::make_shared<BasicAnimation>("position.x");
    reveal->duration = kRevealDuration;
    reveal->timingFunction = TimingFunction::linear();
    // The animation is kept on the layer after it ends, so animationDidStop can recognise it
    // through animationForKey.
    reveal->removedOnCompletion = false;
    reveal->delegate = weakSelf();
    front.addAnimation(reveal, "reveal");
    backViewWillAppear();
}

void QVSwipeableTableViewCell::hideBackView()
{
    if (m_backView->isHidden())
        return;
    m_contentViewMoving = true;
    double hideDuration = kHideDuration;

    Layer& back = m_backView->layer();
    // The model opacity is set to 0 first, so the back view stays invisible after the fade until
    // resetViews hides it and restores 1.
    back.setOpacity(0);
    auto fade = std::make_shared<BasicAnimation>("opacity");
    fade->from = 1.0;
    fade->to = 0.0;
    fade->duration = hideDuration;
    fade->removedOnCompletion = false;
    fade->delegate = weakSelf();
    back.addAnimation(fade, "hide");

    Layer& front = m_frontView->layer();
    // Read before the position changes: after a reveal this is the row width, say 320, which is
    // where the slide home starts.
    double startX = front.position().x;
    m_frontView->setBackgroundColor(Color::clear());
    front.setAnchorPoint({ 0, 0.5 });
    front.setPosition({ 0, front.position().y });
    front.addAnimation(bounceAnimationWithHideDuration(hideDuration, startX), "bounce");
    backViewWillDisappear();
}

std::shared_ptr<AnimationGroup> QVSwipeableTableViewCell::bounceAnimationWithHideDuration(double hideDuration, double initialXOrigin)
{
    auto group = std::make_shared<AnimationGroup>();
    group->animations.push_back(positionXAnimation(initialXOrigin, 0, 0, hideDuration));
    double duration = hideDuration;
    // With hide duration h and bounce part b, the parts cover 0 to h, h to h+b, h+b to h+2b and
    // h+2b to h+3b, so the group lasts h + 3b; without the bounce it lasts h.
    if (m_shouldBounce) {
        group->animations.push_back(positionXAnimation(0, kBounceOvershoot, hideDuration, kBounceDuration));
        group->animations.push_back(positionXAnimation(kBounceOvershoot, kBounceRebound, hideDuration + kBounceDuration, kBounceDuration));
        group->animations.push_back(positionXAnimation(kBounceRebound, 0, hideDuration + 2 * kBounceDuration, kBounceDuration));
        duration += 3 * kBounceDuration;
    }
    group->duration = duration;
    group->timingFunction = TimingFunction::linear();
    group->removedOnCompletion = false;
    group->delegate = weakSelf();
    return group;
}

void QVSwipeableTableViewCell::animationDidStop(std::shared_ptr<Animation> const& animation, bool)
{
    Layer& front = m_frontView->layer();
    Layer& back = m_backView->layer();
    if (animation == front.animationForKey("reveal")) {
        front.removeAnimation("reveal");
        backViewDidAppear();
        // The end of the reveal clears the touch's highlight and frees the row for the next move.
        setSelected(false);
        m_contentViewMoving = false;
    } else if (animation == front.animationForKey("bounce")) {
        front.removeAnimation("bounce");
        // The end of the bounce, not of the fade, returns the row to rest: it hides the back view
        // and clears m_contentViewMoving.
        resetViews();
    } else if (animation == back.animationForKey("hide")) {
        back.removeAnimation("hide");
    }
}

void QVSwipeableTableViewCell::resetViews()
{
    Layer& front = m_frontView->layer();
    Layer& back = m_backView->layer();
    // Dropping all animations stops any slide or fade partway.
    front.removeAllAnimations();
    back.removeAllAnimations();
    m_contentViewMoving = false;
    front.setAnchorPoint({ 0, 0.5 });
    front.setPosition({ 0, front.position().y });
    back.setHidden(true);
    back.setOpacity(1);
    backViewDidDisappear();
}

// The back buttons.

void QVSwipeableTableViewCell::backViewButtonTapped(Control& sender)
{
    // A row the table no longer shows has no index path; guessing one would
    // act on another theme.
    auto table = m_tableView.lock();
    auto indexPath = table ? table->indexPathForCell(*this) : std::nullopt;
    if (!indexPath)
        return;
    int tag = sender.tag();
    // The delegate hears of the press before the close is scheduled.
    if (auto delegate = m_cellDelegate.lock())
        delegate->cellButtonPressedWithTag(tag, *indexPath);

    // A second tap replaces the first pending close rather than adding another.
    cancelPendingHide();
    // Only the like button of a row with hidden trash waits kLikeCloseDelay; every other button
    // closes on a zero-delay timer.
    double delay = tag == LikeOrTrashTag && m_hidesTrash ? kLikeCloseDelay : 0;
    m_pendingHide = RunLoop::main().after(delay, weak_from_this(), [this] {
        // The handle is cleared before hiding, so a later cancelPendingHide does not try to cancel
        // a timer that has already run.
        m_pendingHide = 0;
        hideBackView();
    });
}

void QVSwipeableTableViewCell::cancelPendingHide()
{
    // A zero handle means no close is pending.
    if (!m_pendingHide)
        return;
    RunLoop::main().cancel(m_pendingHide);
    m_pendingHide = 0;
}
