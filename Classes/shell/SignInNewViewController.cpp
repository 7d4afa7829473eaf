/*
 * Builds the sign-in form in code, plays its entrance, and sends a user name and password to
 * DataSource's login request. loadView lays out the 3.5-inch geometry. viewDidLoad wires the
 * fields and buttons through weak captures, moves parts for the 4-inch screen and then runs
 * playEntrance, which starts from the frames those steps set. While the small screen's keyboard is
 * out, shrinkFields lifts the whole view and expandFields lowers it again. signIn and
 * didGetLoginResponse share the busy state that setBusy sets and DataSource's delegate slot, which
 * the screen takes when it loads and again before each request, and hands to its caller on
 * success.
 */
#include "SignInNewViewController.h"

#include "SignInTextField.h"
#include "SignUpViewController.h"

#include "Classes/core/DataSource.h"
#include "platform/graphics/ImageRegistry.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

using namespace platform;

namespace {

// The form as laid out for the 3.5-inch screen, in the screen's own view
// (which starts below the status bar).
constexpr double kFormHeight = 460;
// In the sliding view's coordinates. On the 4-inch screen viewDidLoad replaces the logo's and the
// fieldset's tops, and playEntrance then lifts the logo to kLogoTop.
Rect const kLogoFrame { 60, 174, 200, 100 };
Rect const kFieldsetFrame { 20, 145, 280, 141 };
Rect const kSignUpFrame { 20, 405, 280, 30 };
// Each of the two fields is this tall; with the one-point rule between them, the white box is 2 ×
// 44 + 1 = 89 points high.
constexpr double kFieldHeight = 44;

// What the code moves on the 4-inch screen.
constexpr double kTallLogoTop = 218;
// 548 is the 460-point form plus the 88 points by which a 568-point screen exceeds a 480-point
// one.
constexpr double kTallFormHeight = 548;
constexpr double kTallFieldsetTop = 155;

// In seconds. The reveal waits 0.3 s and lasts 0.3 s, so the fieldset and the sign-up button are
// fully shown at 0.6 s, after the 0.4 s logo rise has ended.
constexpr double kSlideDuration = 0.25;
constexpr double kLogoRiseDuration = 0.4;
constexpr double kRevealDuration = 0.3;
constexpr double kRevealDelay = 0.3;

// The sign-in screen most recently about to appear, held weakly so that a freed screen reads as
// none; viewWillAppear sets it and isShowing reads it.
std::weak_ptr<SignInNewViewController>& shownScreen()
{
    static std::weak_ptr<SignInNewViewController> screen;
    return screen;
}

// The font size is the one SignInTextField draws its placeholder in, so typed text replaces the
// placeholder at the same size; capitalization and autocorrection are off, so the text is sent as
// typed.
std::shared_ptr<SignInTextField> makeField(Rect const& frame, int tag, std::string placeholder)
{
    auto field = std::make_shared<SignInTextField>(frame);
    field->setTag(tag);
    field->setPlaceholder(std::move(placeholder));
    field->setFont(Font::boldSystem(SignInTextField::kPlaceholderFontSize));
    field->setTextColor(Color::rgb(0.2, 0.24, 0.28));
    field->setBackgroundColor(Color::clear());
    field->setOpaque(false);
    field->setAutocapitalizationType(TextAutocapitalization::None);
    field->setAutocorrection(false);
    return field;
}

}

// Only this constructor sets the cross-dissolve; m_animateEntrance keeps its default of false.
SignInNewViewController::SignInNewViewController()
{
    setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
}

SignInNewViewController::SignInNewViewController(bool animateEntrance)
    : m_animateEntrance(animateEntrance)
{
}

bool SignInNewViewController::isShowing()
{
    // True only while the last recorded screen is still alive and still has a presenting
    // controller.
    auto screen = shownScreen().lock();
    return screen && screen->presentingViewController();
}

std::shared_ptr<SignInNewViewController> SignInNewViewController::self()
{
    // Needs the screen to be owned by a shared_ptr already, as shared_from_this does.
    return std::static_pointer_cast<SignInNewViewController>(shared_from_this());
}

// What the interface file holds: the background, and over it the sliding
// form with the logo, the fieldset and the sign-up button. The background,
// the fieldset and the sign-up button start hidden and the logo low, for
// the entrance.
void SignInNewViewController::loadView()
{
    Rect screen = Screen::bounds();
    // The root view starts kRestingTop (20) points down. shrinkFields and expandFields move this
    // view, not the sliding one. Clipping is off because the background, at screen height + 30
    // (510 on a 480-point screen), is taller than this 460-point view.
    auto view = std::make_shared<View>(Rect { 0, kRestingTop, screen.width(), kFormHeight });
    view->setBackgroundColor(Color::black());
    view->setClipsToBounds(false);

    auto& images = ImageRegistry::shared();
    // Taller than the form, so that the raised form shows no edge below.
    m_heroBackground = std::make_shared<ImageView>(Rect { 0, 0, screen.width(), screen.height() - kRestingTop - kRaisedTop });
    m_heroBackground->setImage(images.named(Screen::isTall() ? "background-568h.png" : "background.png"));
    m_heroBackground->setContentMode(ContentMode::ScaleAspectFill);
    m_heroBackground->setClipsToBounds(true);
    m_heroBackground->setAlpha(0);
    view->addSubview(m_heroBackground);

    // Holds every part of the form; on the 4-inch screen viewDidLoad stretches it to 548.
    m_slidingView = std::make_shared<View>(Rect { 0, 0, screen.width(), kFormHeight });
    m_slidingView->setBackgroundColor(Color::clear());
    m_slidingView->setOpaque(false);
    view->addSubview(m_slidingView);

    m_heroLogo = std::make_shared<ImageView>(kLogoFrame);
    m_heroLogo->setImage(images.named("signInLogo.png"));
    m_heroLogo->setContentMode(ContentMode::ScaleAspectFit);
    m_slidingView->addSubview(m_heroLogo);

    m_signInFieldset = std::make_shared<View>(kFieldsetFrame);
    m_signInFieldset->setBackgroundColor(Color::clear());
    m_signInFieldset->setOpaque(false);
    // Starts transparent, like the background and the sign-up button; playEntrance brings all
    // three to full alpha.
    m_signInFieldset->setAlpha(0);
    m_slidingView->addSubview(m_signInFieldset);

    double width = kFieldsetFrame.width();
    auto box = std::make_shared<View>(Rect { 0, 0, width, kFieldHeight * 2 + 1 });
    box->setBackgroundColor(Color::white(0.97));
    box->setCornerRadius(6);
    m_signInFieldset->addSubview(box);
    // A one-point rule at y = 44 splits the box; the password field starts at 45, below it.
    auto rule = std::make_shared<View>(Rect { 0, kFieldHeight, width, 1 });
    rule->setBackgroundColor(Color::rgb(0.8, 0.83, 0.86));
    box->addSubview(rule);

    m_usernameField = makeField({ 0, 0, width, kFieldHeight }, kUsernameTag, "Username");
    m_usernameField->setReturnKeyType(ReturnKeyType::Next);
    box->addSubview(m_usernameField);
    m_passwordField = makeField({ 0, kFieldHeight + 1, width, kFieldHeight }, kPasswordTag, "Password");
    m_passwordField->setSecureTextEntry(true);
    m_passwordField->setReturnKeyType(ReturnKeyType::Go);
    box->addSubview(m_passwordField);

    // Twelve points below the 89-point box: y = 101, and its 40-point height ends at 141, which is
    // the fieldset's own height.
    m_signInButton = std::make_shared<Button>(Rect { 0, box->frame().maxY() + 12, width, 40 });
    m_signInButton->setBackgroundImage(images.named("signInButton.png"));
    m_signInButton->setBackgroundImage(images.named("signInButtonPressed.png"), Highlighted);
    m_signInButton->setTitle(kSignInTitle);
    m_signInButton->setTitleColor(Color::whiteColor());
    m_signInButton->setTitleColor(Color::white(1, 0.6), Disabled);
    m_signInButton->setTitleShadowColor(Color::black().withAlpha(0.4));
    m_signInButton->titleLabel().setFont(Font::boldSystem(17));
    // Disabled until both fields hold text; textFieldTextChanged and setBusy change this.
    m_signInButton->setEnabled(false);
    m_signInFieldset->addSubview(m_signInButton);

    m_signInLoading = std::make_shared<ActivityIndicatorView>(ActivityIndicatorView::Style::White);
    // At y = 101 + 10 = 111, the 20-point spinner sits vertically centred on the 40-point button,
    // near its left edge.
    m_signInLoading->setFrame({ 12, m_signInButton->frame().y() + 10, 20, 20 });
    m_signInFieldset->addSubview(m_signInLoading);

    m_signUpButton = std::make_shared<Button>(kSignUpFrame);
    m_signUpButton->setTitle("Don't have an account? Sign Up");
    m_signUpButton->setTitleColor(Color::white(0.92));
    m_signUpButton->setTitleColor(Color::white(0.6), Highlighted);
    m_signUpButton->setTitleShadowColor(Color::black().withAlpha(0.5));
    m_signUpButton->titleLabel().setFont(Font::boldSystem(14));
    m_signUpButton->setAlpha(0);
    m_slidingView->addSubview(m_signUpButton);

    setView(view);
}

void SignInNewViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto me = self();
    // The screen takes the delegate slot as soon as it loads; signIn takes it again before each
    // request.
    DataSource::sharedDataSource().setDelegate(std::weak_ptr<DataSourceDelegate>(me));

    std::weak_ptr<SignInNewViewController> weakSelf = me;
    // The screen is captured weakly: the controls belong to its views, so a strong capture would
    // keep the screen alive through them.
    for (auto const& field : { m_usernameField, m_passwordField }) {
        field->setDelegate(std::weak_ptr<TextFieldDelegate>(me));
        field->addTarget(weakSelf, EditingChanged, [weakSelf](Control& sender) {
            if (auto screen = weakSelf.lock())
                screen->textFieldTextChanged(static_cast<TextField&>(sender));
        });
    }
    m_signInButton->addTarget(weakSelf, TouchUpInside, [weakSelf](Control&) {
        if (auto screen = weakSelf.lock())
            screen->signIn();
    });
    m_signUpButton->addTarget(weakSelf, TouchUpInside, [weakSelf](Control&) {
        if (auto screen = weakSelf.lock())
            screen->signUp();
    });

    m_slidingView->setCornerRadius(4);

    // A 480-point screen is the 3.5-inch one. Anything taller gets the tall layout and never
    // slides its form (see shrinkFields).
    m_fourInch = Screen::bounds().height() > 480;
    if (m_fourInch) {
        Rect logo = m_heroLogo->frame();
        m_heroLogo->setFrame({ logo.x(), kTallLogoTop, logo.width(), logo.height() });
        Rect form = m_slidingView->frame();
        m_slidingView->setFrame({ form.x(), form.y(), form.width(), kTallFormHeight });
        Rect fieldset = m_signInFieldset->frame();
        m_signInFieldset->setFrame({ fieldset.x(), kTallFieldsetTop, fieldset.width(), fieldset.height() });
    }
    // Runs after the 4-inch adjustments, so the logo rises from the top they set.
    playEntrance();
}

void SignInNewViewController::playEntrance()
{
    Rect logo = m_heroLogo->frame();
    logo.origin.y = kLogoTop;
    // The background and the sign-up button are cast to View so that all three parts share one
    // initializer-list type.
    auto reveal = [this] {
        for (auto const& part : { std::shared_ptr<View>(m_heroBackground), m_signInFieldset, std::shared_ptr<View>(m_signUpButton) })
            part->setAlpha(1);
    };
    // Without the entrance, the logo jumps to kLogoTop and the hidden parts appear at once.
    if (!m_animateEntrance) {
        m_heroLogo->setFrame(logo);
        reveal();
        return;
    }
    Animator::begin("animateLogo");
    Animator::setDuration(kLogoRiseDuration);
    m_heroLogo->setFrame(logo);
    Animator::commit();

    Animator::begin("revealForm");
    Animator::setDuration(kRevealDuration);
    Animator::setDelay(kRevealDelay);
    reveal();
    Animator::commit();
}

// The window puts the screen below its status bar on every showing; coming
// back from the sign-up form, it stays where it was.
void SignInNewViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Records this screen for isShowing each time it is about to appear.
    shownScreen() = self();
}

// --- The person's actions ---

void SignInNewViewController::textFieldTextChanged(TextField&)
{
    // Both fields must be non-empty; for example, a name with an empty password leaves the button
    // disabled.
    m_signInButton->setEnabled(!m_usernameField->text().empty() && !m_passwordField->text().empty());
}

bool SignInNewViewController::textFieldShouldReturn(TextField& field)
{
    // Return on the user name moves the focus on. Return on the password submits even while the
    // button is disabled, so signIn checks for empty text itself.
    if (field.tag() == kUsernameTag) {
        m_passwordField->becomeFirstResponder();
        return true;
    }
    m_passwordField->resignFirstResponder();
    signIn();
    return true;
}

void SignInNewViewController::textFieldDidBeginEditing(TextField&)
{
    shrinkFields();
}

void SignInNewViewController::signIn()
{
    // The form goes back down and the keyboard goes away before the request, even when the
    // empty-text check below stops it.
    expandFields();
    m_usernameField->endEditing();
    m_passwordField->endEditing();

    std::string const username = m_usernameField->text();
    std::string const password = m_passwordField->text();
    if (username.empty() || password.empty())
        return;
    setBusy(true);
    auto& source = DataSource::sharedDataSource();
    // The slot is taken again because another screen, such as the sign-up form, may have taken it
    // since viewDidLoad.
    source.setDelegate(std::weak_ptr<DataSourceDelegate>(self()));
    source.loginWithUsername(username, password);
}

void SignInNewViewController::signUp()
{
    // The sign-up form comes in its own navigation controller, presented over this screen.
    present(NavigationController::withRoot(std::make_shared<SignUpViewController>()), true);
}

void SignInNewViewController::shrinkFields()
{
    // The 4-inch form has room for the keyboard and never moves.
    if (m_fourInch)
        return;
    Rect frame = m_slidingView->frame();
    if (frame.y() < 0)
        return;
    // The sliding view's frame gives the size. Its top becomes −50 and the whole root view takes
    // that frame, which lifts the form 70 points from its resting top of 20.
    frame.origin.y = kRaisedTop;
    // Already up (the focus moved to the other field): nothing moves.
    if (view()->frame() == frame)
        return;
    Animator::animate(kSlideDuration, [&] { view()->setFrame(frame); });
}

void SignInNewViewController::expandFields()
{
    if (m_fourInch)
        return;
    Rect frame = m_slidingView->frame();
    // Back to y = 20; nothing moves when the view already rests there.
    frame.origin.y = kRestingTop;
    if (view()->frame() == frame)
        return;
    Animator::animate(kSlideDuration, [&] { view()->setFrame(frame); });
}

// --- The answer ---

void SignInNewViewController::didGetLoginResponse(bool success, std::optional<std::string> const&)
{
    // A refusal re-enables the fields and the button and keeps the typed text.
    if (!success) {
        // The reply router has shown the message already.
        setBusy(false);
        return;
    }
    // Only the spinner stops; the fields stay disabled while the screen closes.
    m_signUpButton->setEnabled(true);
    m_signInLoading->stopAnimating();

    auto& source = DataSource::sharedDataSource();
    // A sign-out resets the tabs while this screen is up, which can free the
    // screen that asked; then nobody takes the slot or hears of the sign-in.
    if (auto caller = m_caller.lock()) {
        source.setDelegate(caller);
        caller->didGetLoginResponse(true, std::nullopt);
    } else if (source.delegate().get() == this) {
        source.setDelegate({});
    }
    // The screen closes through its presenter; a screen with no presenter stays up.
    if (auto presenter = presentingViewController())
        presenter->dismiss(true);
}

// --- Helpers ---

void SignInNewViewController::setBusy(bool busy)
{
    m_usernameField->setEnabled(!busy);
    m_passwordField->setEnabled(!busy);
    m_signInButton->setEnabled(!busy);
    // The button reads "Signing in..." while a request is out.
    m_signInButton->setTitle(busy ? kSigningInTitle : kSignInTitle);
    m_signUpButton->setEnabled(!busy);
    if (busy)
        m_signInLoading->startAnimating();
    else
        m_signInLoading->stopAnimating();
}
