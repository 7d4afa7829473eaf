/*
 * Implements the compose screen. The `Accounts` state (per-service availability and the outbox) is
 * shared by every instance and is registered for reset the first time it is used. `loadView`
 * builds the bar with its two buttons, the text view and one label per attached address. `send`
 * and `cancel` both end in `finish`, which runs once per screen and hands the result to the
 * delegate, the handler or `dismiss`.
 */
#include "ComposeViewController.h"

#include "platform/foundation/SharedResets.h"
#include "platform/net/FormBody.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"
#include "platform/ui/URLOpener.h"

#include <map>

namespace platform {

namespace {

constexpr double kBarHeight = 44;
constexpr double kButtonWidth = 70;
constexpr double kMargin = 6;
constexpr double kTextHeight = 150;

// A missing entry reads as false, so every service counts as available until a test marks it
// otherwise.
struct Accounts {
    std::map<ComposeService, bool> unavailable;
    std::vector<ComposeViewController::Sent> outbox;
};

Accounts& accounts()
{
    static Accounts state;
    // The registration runs once, on the first call, through the static's initializer.
    static bool const entered = (registerReset(ResetStage::State, "ComposeViewController accounts", &ComposeViewController::resetForTesting), true);
    (void)entered;
    return state;
}

std::shared_ptr<Button> barButton(Rect const& frame, std::string title)
{
    auto button = std::make_shared<Button>(frame);
    button->setTitle(std::move(title));
    button->setTitleColor(Color::whiteColor());
    button->titleLabel().setFont(Font::boldSystem(13));
    button->setBackgroundColor(Color::rgb(0.25, 0.32, 0.45));
    button->setCornerRadius(5);
    return button;
}

}

ComposeViewController::ComposeViewController(ComposeService service)
    : m_service(service)
{
    setTitle(heading());
}

bool ComposeViewController::canSend(ComposeService service)
{
    // `operator[]` inserts a false entry for a service not seen before, so the answer is true.
    return !accounts().unavailable[service];
}

void ComposeViewController::setCanSendForTesting(ComposeService service, bool canSend)
{
    accounts().unavailable[service] = !canSend;
}

std::vector<ComposeViewController::Sent> const& ComposeViewController::outbox()
{
    return accounts().outbox;
}

void ComposeViewController::resetForTesting()
{
    // Replacing the whole struct empties the outbox and clears every unavailability.
    accounts() = Accounts();
}

bool ComposeViewController::setInitialText(std::string text)
{
    // Once the view exists, the text view owns the text, so later changes are refused.
    if (isViewLoaded())
        return false;
    m_initialText = std::move(text);
    return true;
}

bool ComposeViewController::addURL(std::string url)
{
    // Empty addresses are refused as well as late ones.
    if (isViewLoaded() || url.empty())
        return false;
    m_urls.push_back(std::move(url));
    return true;
}

std::string ComposeViewController::text() const
{
    // Before `loadView` this is the initial text; afterwards it is the text view's live contents.
    return m_textView ? m_textView->text() : m_initialText;
}

std::string ComposeViewController::heading() const
{
    switch (m_service) {
    case ComposeService::Twitter:
        return "Tweet";
    case ComposeService::Facebook:
        return "Facebook";
    case ComposeService::Mail:
        break;
    }
    return "New Message";
}

std::string ComposeViewController::sendTitle() const
{
    return m_service == ComposeService::Facebook ? "Post" : "Send";
}

void ComposeViewController::loadView()
{
    Rect const screen = Screen::bounds();
    auto view = std::make_shared<View>(screen);
    view->setBackgroundColor(Color::white(0.93));

    auto bar = std::make_shared<View>(Rect { 0, 0, screen.width(), kBarHeight });
    bar->setBackgroundColor(Color::rgb(0.42, 0.5, 0.62));
    // The title starts after one button and its margins (70 + 2*6 = 82) and leaves the same room
    // on the right; on a 320-wide screen it is 156 wide.
    auto title = std::make_shared<Label>(Rect { kButtonWidth + 2 * kMargin, 0, screen.width() - 2 * (kButtonWidth + 2 * kMargin), kBarHeight });
    title->setText(heading());
    title->setFont(Font::boldSystem(18));
    title->setTextColor(Color::whiteColor());
    title->setBackgroundColor(Color::clear());
    title->setTextAlignment(TextAlignment::Center);
    bar->addSubview(title);

    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    // Each handler holds only a weak pointer, so the buttons do not keep the controller alive; a
    // tap after it has gone does nothing.
    auto action = [weakSelf](void (ComposeViewController::*member)()) {
        return [weakSelf, member](Control&) {
            if (auto self = std::static_pointer_cast<ComposeViewController>(weakSelf.lock()))
                (self.get()->*member)();
        };
    };
    auto cancelButton = barButton({ kMargin, 7, kButtonWidth, 30 }, "Cancel");
    cancelButton->addTarget(weakSelf, TouchUpInside, action(&ComposeViewController::cancel));
    bar->addSubview(cancelButton);
    // Right-aligned: on a 320-wide screen x is 320 - 70 - 6 = 244.
    auto sendButton = barButton({ screen.width() - kButtonWidth - kMargin, 7, kButtonWidth, 30 }, sendTitle());
    sendButton->addTarget(weakSelf, TouchUpInside, action(&ComposeViewController::send));
    bar->addSubview(sendButton);
    view->addSubview(bar);

    m_textView = std::make_shared<TextView>(Rect { kMargin, kBarHeight + kMargin, screen.width() - 2 * kMargin, kTextHeight });
    m_textView->setText(m_initialText);
    m_textView->setFont(Font::system(16));
    m_textView->setBackgroundColor(Color::whiteColor());
    view->addSubview(m_textView);

    // Links start below the text view at 44 + 12 + 150 = 206 and are 20 high, 22 apart.
    double y = kBarHeight + 2 * kMargin + kTextHeight;
    for (auto const& url : m_urls) {
        auto link = std::make_shared<Label>(Rect { kMargin, y, screen.width() - 2 * kMargin, 20 });
        link->setText(url);
        link->setFont(Font::system(13));
        link->setTextColor(Color::rgb(0.2, 0.3, 0.6));
        link->setBackgroundColor(Color::clear());
        view->addSubview(link);
        y += 22;
    }
    setView(view);
}

void ComposeViewController::send()
{
    // After the first send or cancel, further taps are ignored.
    if (m_finished)
        return;
    // The outbox keeps the text as edited plus the addresses; the mailto body is built from the
    // text alone.
    accounts().outbox.push_back({ m_service, text(), m_urls });
    if (m_service == ComposeService::Mail)
        URLOpener::shared().open(mailtoAddress(text()));
    finish(ComposeResult::Done);
}

void ComposeViewController::cancel()
{
    if (m_finished)
        return;
    finish(ComposeResult::Cancelled);
}

void ComposeViewController::finish(ComposeResult result)
{
    // Set before calling out, so a send or cancel made from inside the delegate or handler is
    // ignored.
    m_finished = true;
    // Closing this screen may let go of the last hold on it.
    auto keep = shared_from_this();
    // Only the first present choice runs: the delegate, else the handler, else the screen
    // dismisses itself animated.
    if (auto delegate = m_delegate.lock())
        delegate->composeControllerDidFinish(*this, result);
    else if (m_completionHandler)
        m_completionHandler(result);
    else
        dismiss(true);
}

std::string ComposeViewController::mailtoAddress(std::string const& body)
{
    return "mailto:?body=" + FormBody::percentEncoded(body);
}

}
