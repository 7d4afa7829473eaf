#pragma once

#include "platform/foundation/SharedResets.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class DataSourceDelegate;

// Why the model asks for the sign-in form.
enum class SignInReason {
    // A request that needs a session was made while nobody is signed in:
    // the form plays its entrance over the screen that made it.
    RequestWhileSignedOut,
    // The person signed out: the form fades in over the first tab's screen,
    // which then hears of the next sign-in.
    SignedOut,
};

// What the model asks of the person holding the handset: a message to read,
// a question to answer, the transfers' line over the status bar, and the
// sign-in. The model shows no interface of its own; the app connects the
// shell's alerts and forms at launch, and until something is connected the
// model asks nobody.
class Prompts {
public:
    // The cancel button, when there is one, answers 0; the others follow in
    // the order given. The tag tells one kind of question from another.
    struct Question {
        std::string title;
        std::string message;
        std::string cancelButton;
        std::vector<std::string> otherButtons;
        int tag { 0 };
    };
    // Gets the index of the button pressed, once, after the question has
    // gone.
    using Answer = std::function<void(int buttonIndex)>;

    virtual ~Prompts() = default;

    // A message with an "OK" button and nothing to answer.
    virtual void showMessage(std::string const& title, std::string const& message) = 0;
    virtual void ask(Question question, Answer answer) = 0;
    // The transfers' line over the status bar: while they run, and the line
    // that ends them, which goes after `seconds`.
    virtual void showTransferStatus(std::string const& text, bool animated) = 0;
    virtual void showTransfersFinished(std::string const& text, double seconds, bool animated) = 0;
    // The sign-in form, for `caller` to hear the sign-in's answer (none after
    // a sign-out: the form finds its own). One form is up at a time; an ask
    // while it is up shows nothing more.
    virtual void showSignIn(std::shared_ptr<DataSourceDelegate> caller, SignInReason reason) = 0;
    // Every tab back at its first screen, as after a sign-out.
    virtual void resetTabs() = 0;

    static std::shared_ptr<Prompts> current() { return slot(); }
    static void setCurrent(std::shared_ptr<Prompts> prompts) { slot() = std::move(prompts); }

private:
    static std::shared_ptr<Prompts>& slot()
    {
        static std::shared_ptr<Prompts> prompts;
        [[maybe_unused]] static bool const entered = (platform::registerReset(platform::ResetStage::State, "Prompts", [] { slot() = nullptr; }), true);
        return prompts;
    }
};
