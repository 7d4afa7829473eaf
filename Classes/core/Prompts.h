#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// What the model asks of the person holding the handset: a message to read,
// a question to answer, and the transfers' line over the status bar. The
// model shows no interface of its own; the app connects the shell's alerts
// at launch, and until something is connected the model asks nobody.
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

    static std::shared_ptr<Prompts> current() { return slot(); }
    static void setCurrent(std::shared_ptr<Prompts> prompts) { slot() = std::move(prompts); }

private:
    static std::shared_ptr<Prompts>& slot()
    {
        static std::shared_ptr<Prompts> prompts;
        return prompts;
    }
};
