/*
 * Shows alerts, transfer status messages and the sign-in form. ask makes this object the alert's
 * delegate through a weak reference and keeps the answer in m_answers under the alert's address,
 * so alertViewDidDismiss can find the answer and call it once. Transfer messages go to the shared
 * StatusBarOverlay.
 */
#include "AlertPrompts.h"

#include "Navigator.h"
#include "SignInNewViewController.h"

#include "platform/ui/StatusBarOverlay.h"

using namespace platform;

void AlertPrompts::showMessage(std::string const& title, std::string const& message)
{
    // No delegate and no answer, so dismissing it calls nothing.
    std::make_shared<AlertView>(title, message, std::weak_ptr<AlertViewDelegate> {}, "OK")->show();
}

void AlertPrompts::ask(Question question, Answer answer)
{
    auto alert = std::make_shared<AlertView>(std::move(question.title), std::move(question.message),
        std::weak_ptr<AlertViewDelegate>(weak_from_this()), std::move(question.cancelButton), std::move(question.otherButtons));
    alert->setTag(question.tag);
    // Keyed by the alert's address; the entry is removed when the alert is dismissed.
    m_answers[alert.get()] = std::move(answer);
    alert->show();
}

void AlertPrompts::alertViewDidDismiss(AlertView& alert, int index)
{
    auto found = m_answers.find(&alert);
    if (found == m_answers.end())
        return;
    // Moved out and erased before the call, so an answer that opens another alert cannot meet this
    // entry. An empty answer is skipped.
    auto answer = std::move(found->second);
    m_answers.erase(found);
    if (answer)
        answer(index);
}

void AlertPrompts::showTransferStatus(std::string const& text, bool animated)
{
    StatusBarOverlay::shared()->postMessage(text, animated);
}

void AlertPrompts::showTransfersFinished(std::string const& text, double seconds, bool animated)
{
    StatusBarOverlay::shared()->postFinishMessage(text, seconds, animated);
}

void AlertPrompts::showSignIn(std::shared_ptr<DataSourceDelegate> caller, SignInReason reason)
{
    // Two screens asking at once would otherwise stack two forms, and the
    // one underneath would never hear its answer.
    if (SignInNewViewController::isShowing())
        return;
    // After a sign-out, the navigator's signInPresenter shows the form and is also its caller
    // (null if it is not a DataSourceDelegate). Otherwise the caller presents, and must be a
    // ViewController.
    bool const signedOut = reason == SignInReason::SignedOut;
    std::shared_ptr<ViewController> presenter;
    if (signedOut) {
        if (auto navigator = Navigator::current())
            presenter = navigator->signInPresenter();
        caller = std::dynamic_pointer_cast<DataSourceDelegate>(presenter);
    } else {
        presenter = std::dynamic_pointer_cast<ViewController>(caller);
    }
    if (!presenter)
        return;
    // After a sign-out the form fades in at once; asked for by a request, it
    // plays its own entrance.
    auto screen = signedOut ? std::make_shared<SignInNewViewController>() : std::make_shared<SignInNewViewController>(true);
    screen->setCallerViewController(caller);
    screen->setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
    presenter->present(screen, signedOut);
}

void AlertPrompts::resetTabs()
{
    // Does nothing when there is no current navigator.
    if (auto navigator = Navigator::current())
        navigator->resetTabs();
}
