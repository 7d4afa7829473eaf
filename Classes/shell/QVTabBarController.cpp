/*
 * Builds and drives the custom tab bar: loadView makes the bar, its three tab buttons, the hidden
 * container button and the badge, and viewDidLoad adds the pressed looks and selects Browse. Every
 * tab touch, and every pressTabBarButton call, goes through tabBarButtonPressed, which marks one
 * button selected and tells the weakly held delegate its index. The install look is a chain of
 * stages, each scheduling the next on the main run loop through nextStage while the Transfers
 * controls are disabled and screen movement is held. Public methods call view() first so the parts
 * exist before they are touched.
 */
#include "QVTabBarController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageRegistry.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenUpdates.h"
#include "platform/ui/TextRange.h"

using namespace platform;

namespace {

constexpr double kFadeDuration = 0.3;
constexpr double kBlinkDuration = 0.5;
constexpr int kBlinkRepeats = 6;
constexpr double kShowTransfersDelay = 3;

// Lookups return null for an unknown name; callers either test the result or pass it on as an
// empty picture.
std::shared_ptr<Image> picture(char const* name)
{
    return ImageRegistry::shared().named(name);
}

}

std::shared_ptr<Button> QVTabBarController::makeTabButton(int index, char const* title, char const* image, char const* selectedImage)
{
    auto const at = std::size_t(index);
    // The index selects the left edge and width from TabBarLayout and becomes the tag, so the tag
    // is the number the delegate receives.
    auto button = std::make_shared<Button>(Rect { TabBarLayout::kButtonLefts[at], 0, TabBarLayout::kButtonWidths[at], kHeight });
    button->setTag(index);
    button->setBackgroundImage(picture(image));
    button->setBackgroundImage(picture(selectedImage), Selected);
    button->setTitle(title);
    button->setTitleColor(Color::white(0.6));
    button->setTitleColor(Color::whiteColor(), Selected);
    button->setTitleColor(Color::whiteColor(), Selected | Highlighted);
    button->titleLabel().setFont(Font::boldSystem(10));
    button->setTitleEdgeInsets({ 14, 0, 0, 0 });
    button->setOpaque(false);
    button->addTarget(weak_from_this(), TouchUpInside, [this](Control& sender) { tabBarButtonPressed(static_cast<Button&>(sender)); });
    return button;
}

// What an interface file would hold: the bar, its buttons with their
// normal-state pictures, the badge and the hidden container.
void QVTabBarController::loadView()
{
    auto bar = std::make_shared<View>(Rect { 0, Screen::bounds().height() - kHeight, Screen::bounds().width(), kHeight });
    bar->setBackgroundColor(Color::rgb(0.09, 0.1, 0.12));
    if (auto background = picture("TabBar_Background.png"))
        bar->setBackgroundPattern(background);

    m_selectedStateBG = std::make_shared<ImageView>(picture("TabBar_SelectedBG.png"));
    // Starts under the Browse tab (index 1), the tab viewDidLoad selects.
    m_selectedStateBG->setFrame({ TabBarLayout::kSelectedBackgroundLefts[1], 0, TabBarLayout::kSelectedBackgroundWidth, kHeight });
    bar->addSubview(m_selectedStateBG);

    m_button1 = makeTabButton(0, "My Themes", "TabBar_Build.png", "TabBar_BuildSelected.png");
    m_button2 = makeTabButton(1, "Browse", "TabBar_Home.png", "TabBar_HomeSelected.png");
    m_button3 = makeTabButton(2, "Transfers", "TabBar_Transfer.png", "TabBar_TransferSelected.png");
    // The blink after the last transfer fades the button out and in: it
    // changes only how the tab looks, and the tab stays pressable.
    m_button3->setTakesTouchesWhenFaded(true);
    for (auto const& button : { m_button1, m_button2, m_button3 })
        bar->addSubview(button);

    // Sits exactly over the Transfers button. Its tag, 4, is outside the tab indices 0 to 2, so
    // tabBarButtonPressed can tell it apart.
    m_tContainer = std::make_shared<Button>(m_button3->frame());
    m_tContainer->setTag(kContainerTag);
    m_tContainer->setImage(picture("TabBar_Container.png"));
    m_tContainer->setOpaque(false);
    // Hidden at alpha 0, so the show-container stage can fade it in from nothing.
    m_tContainer->setHidden(true);
    m_tContainer->setAlpha(0);
    m_tContainer->addTarget(weak_from_this(), TouchUpInside, [this](Control& sender) { tabBarButtonPressed(static_cast<Button&>(sender)); });
    bar->addSubview(m_tContainer);

    m_badgeButton = std::make_shared<Button>(TabBarLayout::kBadgeFrame);
    m_badgeButton->setBackgroundImage(picture("TabBar_Badge.png"));
    m_badgeButton->setBackgroundColor(Color::clear());
    m_badgeButton->setOpaque(false);
    m_badgeButton->setTitleColor(Color::whiteColor());
    m_badgeButton->titleLabel().setFont(Font::boldSystem(10));
    // The badge only shows a number; touches on it do nothing.
    m_badgeButton->setUserInteractionEnabled(false);
    m_badgeButton->setHidden(true);
    bar->addSubview(m_badgeButton);

    setView(bar);
}

void QVTabBarController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // Without a Selected | Highlighted picture, pressing the tab that is already selected would
    // show another image while the finger is down.
    m_button1->setBackgroundImage(picture("TabBar_BuildSelected.png"), Selected | Highlighted);
    m_button2->setBackgroundImage(picture("TabBar_HomeSelected.png"), Selected | Highlighted);
    m_button3->setBackgroundImage(picture("TabBar_TransferSelected.png"), Selected | Highlighted);
    // Held in tag order, so position and tag agree and pressTabBarButton(i) presses the tab whose
    // tag is i.
    m_buttonsArray = { m_button1, m_button2, m_button3 };
    for (auto const& button : m_buttonsArray)
        button->setAdjustsImageWhenHighlighted(false);
    pressTabBarButton(1);
}

void QVTabBarController::tabBarButtonPressed(Button& pressed)
{
    // Makes sure loadView has built the buttons before they are used.
    view();
    Button* button = &pressed;
    // A tap on the container counts as a tap on Transfers: that button is selected and the
    // delegate hears index 2.
    if (button->tag() == kContainerTag)
        button = m_button3.get();
    for (auto const& each : m_buttonsArray)
        each->setSelected(false);
    button->setSelected(true);
    if (auto delegate = m_tabBarDelegate.lock())
        delegate->tabBarButtonPressedWithIndex(button->tag());
}

void QVTabBarController::pressTabBarButton(int index)
{
    view();
    // Indices outside the array, such as -1 or 3, are ignored.
    if (index < 0 || std::size_t(index) >= m_buttonsArray.size())
        return;
    tabBarButtonPressed(*m_buttonsArray[std::size_t(index)]);
}

void QVTabBarController::setTransferControlsEnabled(bool enabled)
{
    // All three are disabled so the Transfers tab cannot be chosen in the middle of the install
    // look.
    m_button3->setEnabled(enabled);
    m_tContainer->setEnabled(enabled);
    m_badgeButton->setEnabled(enabled);
}

void QVTabBarController::nextStage(double delay, std::string stage)
{
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    // The stage is copied into the closure. If the controller is gone when the timer fires, the
    // lock fails and the chain stops.
    RunLoop::main().after(delay, weakSelf, [weakSelf, stage] {
        if (auto self = std::static_pointer_cast<QVTabBarController>(weakSelf.lock()))
            self->transformTransferIntoContainer(stage);
    });
}

// The Transfers button and its badge give way to the container icon for
// about two seconds while the thumbnail flies into the bar.
void QVTabBarController::transformTransferIntoContainer(std::string const& stage)
{
    view();
    m_isAnimatingTransfer = true;
    setTransferControlsEnabled(false);
    // One hold serves the whole chain: it is taken only when none is held and released at
    // kStageFinished.
    if (!m_movementHold)
        m_movementHold = ScreenUpdates::holdMovement();
    // The std::string is compared with each stage constant by its text. From the first stage, the
    // delays add up to 0.3 + 1.2 + 0.3 + 0.3 = 2.1 seconds before controls come back.
    if (stage == kStageHideTransfers) {
        Animator::animate(kFadeDuration, [this] {
            m_button3->setAlpha(0);
            m_badgeButton->setAlpha(0);
        });
        nextStage(0.3, kStageShowContainer);
    } else if (stage == kStageShowContainer) {
        m_tContainer->setHidden(false);
        Animator::animate(kFadeDuration, [this] { m_tContainer->setAlpha(1); });
        nextStage(1.2, kStageHideContainer);
    } else if (stage == kStageHideContainer) {
        Animator::animate(kFadeDuration, [this] { m_tContainer->setAlpha(0); });
        nextStage(0.3, kStageShowTransfers);
    } else if (stage == kStageShowTransfers) {
        m_tContainer->setHidden(true);
        Animator::animate(kFadeDuration, [this] {
            m_button3->setAlpha(1);
            m_badgeButton->setAlpha(1);
        });
        nextStage(0.3, kStageFinished);
    } else if (stage == kStageFinished) {
        m_isAnimatingTransfer = false;
        m_movementHold.reset();
        setTransferControlsEnabled(true);
    }
}

void QVTabBarController::flashTransfersIcon()
{
    // Counted before the early return, so requests that arrive during the install look are counted
    // too.
    ++m_flashCount;
    view();
    if (m_isAnimatingTransfer)
        return;
    // Starts from fully shown, so every blink runs from 1 down to 0 and back.
    m_button3->setAlpha(1);
    AnimationOptions blink;
    blink.duration = kBlinkDuration;
    blink.autoreverses = true;
    blink.repeatCount = kBlinkRepeats;
    Animator::animate(blink, [this] { m_button3->setAlpha(0); });
    // Held until the last blink has faded back.
    auto hold = ScreenUpdates::holdMovement();
    // The closure keeps the hold alive until the timer fires: 2 × 0.5 s × 6 repeats = 6 seconds,
    // one fade out and one fade back per repeat.
    RunLoop::main().after(2 * kBlinkDuration * kBlinkRepeats, [hold] {});
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    // After 3 seconds the button is set to fully shown, unless the controller is gone by then.
    RunLoop::main().after(kShowTransfersDelay, weakSelf, [weakSelf] {
        if (auto self = std::static_pointer_cast<QVTabBarController>(weakSelf.lock()))
            self->showTransfersIcon();
    });
}

void QVTabBarController::showTransfersIcon()
{
    button3()->setAlpha(1);
}

void QVTabBarController::setBadgeNumber(std::string const& number)
{
    m_badgeNumber = number;
    view();
    // Only the exact text "0" hides the badge; any other text shows it.
    m_badgeButton->setHidden(number == "0");
    m_badgeButton->setTitleEdgeInsets({ 0, 0, 1, 0 });
    // The font shrinks as the number grows: "7" gets 10 pt, "42" 9 pt and "128" 7 pt. Four or more
    // UTF-16 units keep whatever font was last set.
    switch (TextRange::utf16Length(number)) {
    case 1:
        m_badgeButton->titleLabel().setFont(Font::boldSystem(10));
        break;
    case 2:
        m_badgeButton->titleLabel().setFont(Font::boldSystem(9));
        break;
    case 3:
        m_badgeButton->titleLabel().setFont(Font::boldSystem(7));
        break;
    default:
        break;
    }
    m_badgeButton->setTitle(number);
}
