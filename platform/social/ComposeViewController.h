#pragma once

#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class ComposeViewController;
class TextView;

enum class ComposeService { Twitter,
    Facebook,
    Mail };
enum class ComposeResult { Cancelled,
    Done };

// Told when a compose screen closes with its send or cancel button.
class ComposeViewControllerDelegate {
public:
    virtual ~ComposeViewControllerDelegate() = default;
    virtual void composeControllerDidFinish(ComposeViewController&, ComposeResult) { }
};

// Stands in for the system's tweet sheet, Facebook post sheet and mail
// composer: a small screen showing the text and the attached addresses,
// with a cancel and a send button. Sending reaches no service: what would
// have gone is kept in the outbox; mail alone leaves the app, as a mailto:
// address handed to the URL opener (the desktop's mail program).
class ComposeViewController : public ViewController {
public:
    struct Sent {
        ComposeService service;
        std::string text;
        std::vector<std::string> urls;
        friend bool operator==(Sent const&, Sent const&) = default;
    };
    using CompletionHandler = std::function<void(ComposeResult)>;

    explicit ComposeViewController(ComposeService service);

    // Whether an account for the service is set up; here there always is,
    // unless a test says otherwise.
    static bool canSend(ComposeService service);
    static void setCanSendForTesting(ComposeService service, bool canSend);
    // Everything sent since the start, oldest first.
    static std::vector<Sent> const& outbox();
    // Test-only: empties the outbox and sets every service up again.
    static void resetForTesting();

    ComposeService service() const { return m_service; }
    // The text and addresses to start with; they no longer change once the
    // screen shows, as on the handset. Answer whether they were taken.
    bool setInitialText(std::string text);
    bool addURL(std::string url);
    // The text as it stands, with the person's edits.
    std::string text() const;
    std::vector<std::string> const& urls() const { return m_urls; }

    // The finish goes to the delegate when there is one, else to the
    // handler; with neither, the screen closes itself.
    void setDelegate(std::weak_ptr<ComposeViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    void setCompletionHandler(CompletionHandler handler) { m_completionHandler = std::move(handler); }

    void loadView() override;

    void send();
    void cancel();

    // The address a mail of `body` opens as: no recipient, no subject.
    static std::string mailtoAddress(std::string const& body);

private:
    void finish(ComposeResult result);
    std::string sendTitle() const;
    std::string heading() const;

    ComposeService m_service;
    std::string m_initialText;
    std::vector<std::string> m_urls;
    std::shared_ptr<TextView> m_textView;
    std::weak_ptr<ComposeViewControllerDelegate> m_delegate;
    CompletionHandler m_completionHandler;
    bool m_finished { false };
};

}
