#pragma once

#include "Classes/core/Prompts.h"
#include "platform/ui/ButtonPanel.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace core_testing {

class RecordingPrompts;

// A sign-in the model asked for: who was to hear its answer, and why.
struct SignInAsk {
    std::weak_ptr<DataSourceDelegate> caller;
    SignInReason reason;
};

// What a test's prompts keep of the model's asks beyond its questions: every
// sign-in, oldest first, and how often the tabs were to be put back.
class SignInRecord {
public:
    std::vector<SignInAsk> signIns;
    int tabResets { 0 };

protected:
    void record(std::shared_ptr<DataSourceDelegate> const& caller, SignInReason reason) { signIns.push_back({ caller, reason }); }
};

// A prompt the model asked for, open until a test presses one of its
// buttons; it reads and presses like an alert.
class RecordedPrompt {
public:
    RecordedPrompt(Prompts::Question question, Prompts::Answer answer)
        : m_question(std::move(question))
        , m_answer(std::move(answer))
    {
        if (!m_question.cancelButton.empty())
            m_titles.push_back(m_question.cancelButton);
        m_titles.insert(m_titles.end(), m_question.otherButtons.begin(), m_question.otherButtons.end());
    }

    std::string const& title() const { return m_question.title; }
    std::string const& message() const { return m_question.message; }
    int tag() const { return m_question.tag; }
    std::vector<std::string> const& buttonTitles() const { return m_titles; }

    void pressButtonAtIndex(int index);
    bool pressButtonWithTitle(std::string_view title)
    {
        auto found = std::find(m_titles.begin(), m_titles.end(), title);
        if (found == m_titles.end())
            return false;
        pressButtonAtIndex(int(found - m_titles.begin()));
        return true;
    }

private:
    friend class RecordingPrompts;
    Prompts::Question m_question;
    Prompts::Answer m_answer;
    std::vector<std::string> m_titles;
    std::weak_ptr<RecordingPrompts> m_owner;
};

// The prompts port of the model's tests: it shows nothing and keeps what
// was asked, in order, and the last line of the transfers' overlay.
class RecordingPrompts final : public Prompts, public SignInRecord, public std::enable_shared_from_this<RecordingPrompts> {
public:
    void showMessage(std::string const& title, std::string const& message) override { ask({ title, message, "OK", {}, 0 }, nullptr); }
    void ask(Question question, Answer answer) override
    {
        auto prompt = std::make_shared<RecordedPrompt>(std::move(question), std::move(answer));
        prompt->m_owner = weak_from_this();
        m_open.push_back(std::move(prompt));
    }
    void showTransferStatus(std::string const& text, bool) override { m_status = text; }
    void showTransfersFinished(std::string const& text, double, bool) override { m_status = text; }
    void showSignIn(std::shared_ptr<DataSourceDelegate> caller, SignInReason reason) override { record(caller, reason); }
    void resetTabs() override { ++tabResets; }

    // The prompts open now, oldest first.
    std::vector<std::shared_ptr<RecordedPrompt>> const& open() const { return m_open; }
    std::string const& status() const { return m_status; }
    // Every open prompt goes, unanswered.
    void forget() { m_open.clear(); }

    // Closes the prompt, then gives its answer the button, as an alert does.
    void close(RecordedPrompt& prompt, int index)
    {
        auto found = std::find_if(m_open.begin(), m_open.end(), [&](auto const& open) { return open.get() == &prompt; });
        if (found == m_open.end())
            return;
        auto const keep = *found;
        m_open.erase(found);
        if (auto answer = std::move(keep->m_answer))
            answer(index);
    }

private:
    std::vector<std::shared_ptr<RecordedPrompt>> m_open;
    std::string m_status;
};

inline void RecordedPrompt::pressButtonAtIndex(int index)
{
    if (auto owner = m_owner.lock())
        owner->close(*this, index);
}

// The recording port connected now, or null where the prompts are shown.
inline std::shared_ptr<RecordingPrompts> recordedPrompts()
{
    return std::dynamic_pointer_cast<RecordingPrompts>(Prompts::current());
}

// The prompts the model has open, oldest first; none where they are shown.
inline std::vector<std::shared_ptr<RecordedPrompt>> visiblePrompts()
{
    auto recording = recordedPrompts();
    return recording ? recording->open() : std::vector<std::shared_ptr<RecordedPrompt>> {};
}

// What the connected prompts kept of the sign-ins asked for; nothing where
// they keep no record.
inline SignInRecord* signInRecord()
{
    return dynamic_cast<SignInRecord*>(Prompts::current().get());
}

inline std::vector<SignInAsk> signInAsks()
{
    auto* record = signInRecord();
    return record ? record->signIns : std::vector<SignInAsk> {};
}

inline void forgetSignInAsks()
{
    if (auto* record = signInRecord())
        record->signIns.clear();
}

// The prompts the model's tests get: this test program's choice, recorded
// for the model's own tests, shown as alerts and forms for the screens' (with
// a record of the sign-ins asked for beside them).
std::shared_ptr<Prompts> promptsForTests();

// This test program's prompts, connected for as long as it lives.
class ConnectedPrompts {
public:
    ConnectedPrompts() { Prompts::setCurrent(promptsForTests()); }
    ~ConnectedPrompts() { Prompts::setCurrent(nullptr); }
    ConnectedPrompts(ConnectedPrompts const&) = delete;
    ConnectedPrompts& operator=(ConnectedPrompts const&) = delete;
};

// Closes every alert and prompt, unanswered.
inline void closeAllPrompts()
{
    platform::ButtonPanel::resetForTesting();
    if (auto recording = recordedPrompts())
        recording->forget();
}

}
