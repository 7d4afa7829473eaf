/*
 * Runs the comment editor's flow. viewDidLoad builds the Cancel and Post buttons, a text view
 * sized above the keyboard, the keyboard observers and a hidden, dimming "Posting..." overlay
 * placed on the navigator's window. postComment checks the text, asks for a sign-in when there is
 * no session token, and otherwise shows the overlay, lowers the keyboard and sends through the
 * shared DataSource. The service answers through didPostComment, which tells the delegate, posts a
 * notification and dismisses, or through didFailPostingComment, which hides the overlay and brings
 * the keyboard back. Because the overlay sits on the window rather than this view, close and the
 * destructor both remove it.
 */
#include "CommentsPostViewController.h"

#include "Classes/core/DataSource.h"
#include "Classes/shell/Navigator.h"
#include "Classes/shell/QVBarButton.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <algorithm>

using namespace platform;

namespace {

constexpr double kCancelWidth = 65;
constexpr double kPostWidth = 60;
// The status bar and the navigation bar above the text.
constexpr double kBarsHeight = 64;

// An empty string has no non-blank character, so it counts as blank; "  \t" is blank, but " \n" is
// not.
bool isBlank(std::string const& text)
{
    // Line breaks are words enough: only spaces and tabs make a blank comment.
    return text.find_first_not_of(" \t") == std::string::npos;
}

}

CommentsPostViewController::CommentsPostViewController()
{
    setHideDefaultButtons(true);
}

// Whoever closes the editor, the window must not keep its overlay.
CommentsPostViewController::~CommentsPostViewController()
{
    if (m_progressOverlay)
        m_progressOverlay->removeFromSuperview();
}

void CommentsPostViewController::viewDidLoad()
{
    QVViewController::viewDidLoad();
    setTitle("Comment");

    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    auto cancel = std::make_shared<QVBarButton>("Cancel", kCancelWidth);
    cancel->addTarget(weakSelf, TouchUpInside, weakAction(*this, &CommentsPostViewController::cancelComment));
    navigationItem().setLeftBarButtonItem(std::make_shared<BarButtonItem>(cancel));
    auto post = std::make_shared<QVBarButton>("Post", kPostWidth);
    post->addTarget(weakSelf, TouchUpInside, weakAction(*this, &CommentsPostViewController::postComment));
    navigationItem().setRightBarButtonItem(std::make_shared<BarButtonItem>(post));

    Rect const screen = Screen::bounds();
    // The starting height leaves room for the keyboard that becomeFirstResponder raises below.
    // With a 480-point screen and a 216-point keyboard, that is 480 − 64 − 216 = 200 points.
    m_textView = std::make_shared<TextView>(Rect { 0, 0, screen.width(), screen.height() - kBarsHeight - Keyboard::kHeight });
    m_textView->setFont(Font::system(15));
    view()->addSubview(m_textView);
    // The keyboard goes down while the comment is posted and comes back
    // when the user writes again: the text follows it, leaving no empty
    // band where it stood.
    for (auto const* move : { Keyboard::kWillShowNotification, Keyboard::kWillHideNotification }) {
        // Each observer holds the editor only weakly, so an open subscription never keeps a closed
        // editor alive. A notification whose object is not a KeyboardInfo is ignored.
        NotificationCenter::shared().addObserver(weakSelf, move, [weakSelf](Notification const& notification) {
            auto self = std::static_pointer_cast<CommentsPostViewController>(weakSelf.lock());
            auto const* info = std::any_cast<KeyboardInfo>(&notification.object);
            if (self && info)
                self->fitTextAboveKeyboard(info->frameEnd);
        });
    }
    m_textView->becomeFirstResponder();

    auto navigator = Navigator::current();
    auto window = navigator ? navigator->window() : nullptr;
    // Without a navigator or window, the overlay takes the screen's bounds but is not added to any
    // view.
    m_progressOverlay = std::make_shared<ProgressOverlay>(window ? window->bounds() : screen);
    m_progressOverlay->setMode(ProgressOverlay::Mode::Indeterminate);
    m_progressOverlay->setLabelText(kPostingText);
    m_progressOverlay->setDimsBackground(true);
    m_progressOverlay->setHidden(true);
    if (window)
        window->addSubview(m_progressOverlay);
}

// --- The user's actions ---

void CommentsPostViewController::postComment()
{
    std::string const text = m_textView->text();
    if (isBlank(text)) {
        auto alert = std::make_shared<AlertView>("Error", kBlankMessage, std::weak_ptr<AlertViewDelegate> {}, "OK");
        alert->show();
        return;
    }
    // Without a session nothing would answer the overlay: ask for a sign-in
    // and let the user post again afterwards.
    auto& source = DataSource::sharedDataSource();
    // The typed text stays in place, so Post can be pressed again once the sign-in succeeds.
    if (!source.successToken()) {
        source.loginFromSender(asSender(*this));
        return;
    }
    m_progressOverlay->show(true);
    m_textView->resignFirstResponder();
    // A false return means no request went out and no answer will come, so the overlay is hidden
    // at once.
    if (!send(text))
        returnToEditing();
}

bool CommentsPostViewController::send(std::string const& text)
{
    auto self = asSender(*this);
    auto& source = DataSource::sharedDataSource();
    // A theme id wins: the profile wall is used only when no theme id is set.
    if (!m_themeID.empty())
        return source.postThemeComment(text, m_themeID, self);
    return source.postProfileComment(text, m_userID, self);
}

void CommentsPostViewController::cancelComment()
{
    close();
}

// --- Answers ---

void CommentsPostViewController::didPostComment(std::string const& commentID)
{
    m_progressOverlay->hide(true);
    if (auto listener = delegate())
        listener->finishPostingComment(m_textView->text(), commentID);
    // The user id is sent only for a profile-wall comment, so listeners can tell which list gained
    // a comment.
    NotificationCenter::shared().post(DataSource::kPostedCommentNotification,
        DataSource::PostedComment { m_themeID, m_themeID.empty() ? m_userID : std::string() });
    close();
}

void CommentsPostViewController::didFailPostingComment()
{
    returnToEditing();
}

// --- Helpers ---

void CommentsPostViewController::returnToEditing()
{
    m_progressOverlay->hide(true);
    m_textView->becomeFirstResponder();
}

void CommentsPostViewController::fitTextAboveKeyboard(Rect const& keyboardFrame)
{
    if (!m_textView)
        return;
    double const screenHeight = Screen::bounds().height();
    // The clamp keeps `covered` between 0 and the screen height. On a 480-point screen, a keyboard
    // whose top is at 264 covers 216, leaving 480 − 64 − 216 = 200. A hidden keyboard at 480
    // covers 0, leaving 416.
    double const covered = std::clamp(screenHeight - keyboardFrame.y(), 0.0, screenHeight);
    Rect const frame = m_textView->frame();
    m_textView->setFrame({ frame.x(), frame.y(), frame.width(), std::max(0.0, screenHeight - kBarsHeight - covered) });
}

void CommentsPostViewController::close()
{
    if (m_progressOverlay)
        m_progressOverlay->removeFromSuperview();
    dismiss(true);
}
