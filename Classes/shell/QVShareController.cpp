/*
 * Keeps one shared instance that stores a target address and an optional theme title, and shows a
 * five-choice share sheet over the asking screen. Each share call overwrites the target and then
 * shows the sheet. Dismissal runs the chosen action and then clears both fields, so every action
 * must read them at once. Composers are presented over the root tab bar controller when one
 * exists, otherwise over the asking screen.
 */
#include "QVShareController.h"

#include "QVViewController.h"

#include "platform/ui/TabBarController.h"
#include "platform/foundation/SharedSlot.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/URLOpener.h"

using namespace platform;

namespace {

constexpr char const* kDefaultSocialHandle = "@Quorvalent";

}

QVShareController& QVShareController::shareController()
{
    // Every caller gets the instance held by the shared slot, which also acts as the sheet and
    // mail delegate.
    return *SharedSlot<QVShareController>::instance();
}

void QVShareController::resetForTesting()
{
    SharedSlot<QVShareController>::reset();
}

std::string QVShareController::themePageAddress(std::string const& themeID)
{
    std::string base = Settings::shared().webBaseURL;
    // Trailing slashes are stripped so that the join has exactly one: a base ending in two slashes
    // plus theme ID 42 gives the base followed by /themes/42.
    while (base.ends_with('/'))
        base.pop_back();
    return base + "/themes/" + themeID;
}

void QVShareController::shareThemeWithID(std::string const& themeID, std::string const& title, std::shared_ptr<ViewController> const& from)
{
    m_targetURL = themePageAddress(themeID);
    m_targetTitle = title;
    showShareSheet(from);
}

void QVShareController::shareURL(std::string const& url, std::shared_ptr<ViewController> const& from)
{
    m_targetURL = url;
    // A plain address carries no theme title, so the tweet, post and mail fall back to the bare
    // link.
    m_targetTitle.reset();
    showShareSheet(from);
}

// There is no system share sheet here, so it is always our own.
void QVShareController::showShareSheet(std::shared_ptr<ViewController> const& from)
{
    // Without a screen nothing is shown, and the target just set stays until the next share call
    // replaces it.
    if (!from)
        return;
    m_asker = from;
    auto self = SharedSlot<QVShareController>::instance();
    // The entry titles follow the order of Entry, so the dismissing button's index maps straight
    // onto it.
    auto sheet = std::make_shared<ActionSheet>("Share", std::weak_ptr<ActionSheetDelegate>(self), "Cancel", "",
        std::vector<std::string> { "Twitter", "Facebook", "Email", "Copy Link", "Open in Safari" });
    sheet->setCancelButtonOnlyCloses(true);
    sheet->showInView(from->view());
}

void QVShareController::actionSheetDidDismiss(ActionSheet&, int index)
{
    // A dismissal with no target, or with an index outside the listed entries, does nothing but
    // clear the fields.
    if (m_targetURL) {
        switch (index) {
        case Twitter:
            tweet();
            break;
        case Facebook:
            postToFacebook();
            break;
        case Email:
            email();
            break;
        case CopyLink:
            Pasteboard::general().setString(*m_targetURL);
            break;
        case OpenInSafari:
            URLOpener::shared().open(*m_targetURL);
            break;
        default:
            break;
        }
    }
    m_targetURL.reset();
    m_targetTitle.reset();
}

void QVShareController::tweet()
{
    if (!ComposeViewController::canSend(ComposeService::Twitter)) {
        showNoAccountAlert("No Twitter Accounts", "There are no Twitter accounts configured. You can add an account in Settings.");
        return;
    }
    auto sheet = std::make_shared<ComposeViewController>(ComposeService::Twitter);
    if (m_targetTitle)
        sheet->setInitialText("\"" + *m_targetTitle + "\" on " + Settings::shared().text("social_handle", kDefaultSocialHandle) + ":");
    sheet->addURL(*m_targetURL);
    if (auto root = rootController())
        root->present(sheet, true);
}

void QVShareController::postToFacebook()
{
    auto sheet = std::make_shared<ComposeViewController>(ComposeService::Facebook);
    if (m_targetTitle)
        sheet->setInitialText("Check out the theme \"" + *m_targetTitle + "\" on Quorvalent.");
    sheet->addURL(*m_targetURL);
    auto root = rootController();
    std::weak_ptr<ViewController> weakRoot = root;
    // The completion holds the root only weakly and dismisses it, so the post sheet closes
    // whatever the result.
    sheet->setCompletionHandler([weakRoot](ComposeResult) {
        if (auto root = weakRoot.lock())
            root->dismiss(true);
    });
    if (root)
        root->present(sheet, true);
}

void QVShareController::email()
{
    if (!ComposeViewController::canSend(ComposeService::Mail)) {
        showNoAccountAlert("No E-mail Accounts", "There are no e-mail accounts configured. You can add an account in Settings.");
        return;
    }
    auto composer = std::make_shared<ComposeViewController>(ComposeService::Mail);
    // The mail composer reports to the shared instance, whose composeControllerDidFinish dismisses
    // it from the root.
    composer->setDelegate(std::weak_ptr<ComposeViewControllerDelegate>(SharedSlot<QVShareController>::instance()));
    if (m_targetTitle)
        composer->setInitialText("Check out the theme \"" + *m_targetTitle + "\" on Quorvalent:\n\n" + *m_targetURL);
    else
        composer->setInitialText(*m_targetURL);
    if (auto root = rootController())
        root->present(composer, true);
}

void QVShareController::composeControllerDidFinish(ComposeViewController&, ComposeResult)
{
    if (auto root = rootController())
        root->dismiss(true);
}

std::shared_ptr<ViewController> QVShareController::rootController() const
{
    // The app's root tab bar controller is preferred; the asking screen is the fallback and may
    // already be gone.
    if (auto root = QVViewController::rootTabBarController())
        return root;
    return m_asker.lock();
}

void QVShareController::showNoAccountAlert(std::string const& title, std::string const& message)
{
    // The alert has no delegate and only an OK button.
    std::make_shared<AlertView>(title, message, std::weak_ptr<AlertViewDelegate> {}, "OK")->show();
}
