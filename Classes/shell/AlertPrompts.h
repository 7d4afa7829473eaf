#pragma once

#include "Classes/core/Prompts.h"
#include "platform/ui/AlertView.h"

#include <map>
#include <memory>
#include <string>

// The model's prompts as a person sees them: alerts in the middle of the
// screen, the transfers' line in the overlay over the status bar, and the
// sign-in form over the screen that asked (after a sign-out, over the one
// the navigator gives).
class AlertPrompts final : public Prompts,
                           public platform::AlertViewDelegate,
                           public std::enable_shared_from_this<AlertPrompts> {
public:
    void showMessage(std::string const& title, std::string const& message) override;
    void ask(Question question, Answer answer) override;
    void showTransferStatus(std::string const& text, bool animated) override;
    void showTransfersFinished(std::string const& text, double seconds, bool animated) override;
    void showSignIn(std::shared_ptr<DataSourceDelegate> caller, SignInReason reason) override;
    void resetTabs() override;

    void alertViewDidDismiss(platform::AlertView& alert, int index) override;

private:
    // What each open question's answer goes to.
    std::map<platform::AlertView const*, Answer> m_answers;
};
