#include "Classes/shell/AlertPrompts.h"
#include "tests/core/RecordingPrompts.h"

namespace {

// The shell's prompts, shown as the app shows them, with a record of the
// sign-ins and tab resets the model asked for, which the screens' tests
// count.
class ShownPrompts final : public Prompts, public core_testing::SignInRecord {
public:
    void showMessage(std::string const& title, std::string const& message) override { m_shown->showMessage(title, message); }
    void ask(Question question, Answer answer) override { m_shown->ask(std::move(question), std::move(answer)); }
    void showTransferStatus(std::string const& text, bool animated) override { m_shown->showTransferStatus(text, animated); }
    void showTransfersFinished(std::string const& text, double seconds, bool animated) override
    {
        m_shown->showTransfersFinished(text, seconds, animated);
    }
    void showSignIn(std::shared_ptr<DataSourceDelegate> caller, SignInReason reason) override
    {
        record(caller, reason);
        m_shown->showSignIn(std::move(caller), reason);
    }
    void resetTabs() override
    {
        ++tabResets;
        m_shown->resetTabs();
    }

private:
    std::shared_ptr<AlertPrompts> m_shown { std::make_shared<AlertPrompts>() };
};

}

// The screens' tests see the model's prompts as a person does: as alerts
// and the sign-in form.
std::shared_ptr<Prompts> core_testing::promptsForTests()
{
    return std::make_shared<ShownPrompts>();
}
