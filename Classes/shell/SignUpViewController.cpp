/*
 * Runs the sign-up form: a grouped table whose five cells carry text fields for the user name, the
 * password and its confirmation, and the email and its confirmation, with a footer that opens the
 * terms page. viewDidLoad wires the table, the bar buttons, the spinner and the fields; makeFields
 * builds the fields once, and the cells only borrow them as accessory views. Go, or return on the
 * last field after kSubmitDelay, checks the entries and sends them through DataSource, taking its
 * delegate slot. didGetSignUpResponse either shows a success alert whose dismissal closes the
 * form, or reports the error and re-enables the fields. close cancels any pending submit and gives
 * back the delegate slot if this form holds it.
 */
#include "SignUpViewController.h"

#include "QVBarButton.h"
#include "QVNavigationBar.h"
#include "Navigator.h"

#include "Classes/core/DataSource.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Settings.h"
#include "platform/graphics/ImageRegistry.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

#include <algorithm>

using namespace platform;

namespace {

// Widths of the Cancel and Go bar buttons, in points.
constexpr double kCancelWidth = 65;
constexpr double kGoWidth = 56;
// The spinner's frame in the navigation bar's view, where viewDidLoad adds it.
Rect const kSpinnerFrame { 210, 11, 20, 20 };
// Every field's size; each cell places its field as the accessory view beside the title.
Rect const kFieldFrame { 0, 0, 185, 23 };

struct FieldLook {
    char const* title;
    char const* placeholder;
    ReturnKeyType returnKey;
    KeyboardType keyboard;
    bool secure;
};

// One entry a field, in tag order (tag = index + 1).
constexpr FieldLook kFieldLooks[] = {
    { "Username", "Required", ReturnKeyType::Next, KeyboardType::Default, false },
    { "Password", SignUpViewController::kPasswordPlaceholder, ReturnKeyType::Next, KeyboardType::Default, true },
    { "Confirm", SignUpViewController::kPasswordPlaceholder, ReturnKeyType::Next, KeyboardType::Default, true },
    { "Email", SignUpViewController::kEmailPlaceholder, ReturnKeyType::Next, KeyboardType::EmailAddress, false },
    { "Confirm", SignUpViewController::kEmailPlaceholder, ReturnKeyType::Go, KeyboardType::EmailAddress, false },
};
// Must equal the number of entries in kFieldLooks; rowOfTag's table and the cell index both assume
// five.
constexpr int kFieldCount = 5;

}

std::shared_ptr<SignUpViewController> SignUpViewController::self()
{
    return std::static_pointer_cast<SignUpViewController>(shared_from_this());
}

std::string SignUpViewController::termsAddress()
{
    // The terms page lives under the settings' web base address; the footer shows this address and
    // openTerms opens it.
    return Settings::shared().webBaseURL + "/terms/";
}

// What the interface file holds: a grouped table over the whole screen.
void SignUpViewController::loadView()
{
    Rect screen = Screen::bounds();
    auto view = std::make_shared<View>(screen);
    m_scrollView = std::make_shared<TableView>(Rect { 0, 0, screen.width(), screen.height() }, TableViewStyle::Grouped);
    view->addSubview(m_scrollView);
    setView(view);
}

void SignUpViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto me = self();
    m_scrollView->setDataSource(std::weak_ptr<TableViewDataSource>(me));
    m_scrollView->setDelegate(std::weak_ptr<TableViewDelegate>(me));

    auto& images = ImageRegistry::shared();
    auto navigation = navigationController();
    // The bar gets its image only where QVNavigationBar::isFirmwareOS5 holds; the black tint is
    // set for any navigation controller.
    if (navigation && QVNavigationBar::isFirmwareOS5())
        navigation->navigationBar().setBackgroundImage(images.named("navBar.png"));
    // Without the pattern image, the view keeps its own background.
    if (auto pattern = images.named(Screen::isTall() ? "background-568h.png" : "background.png"))
        view()->setBackgroundPattern(pattern);
    if (navigation)
        navigation->navigationBar().setTintColor(Color::black());
    setTitle("Sign Up");
    // Clear, so that the pattern shows through the grouped table.
    m_scrollView->setBackgroundColor(Color::clear());
    m_scrollView->setOpaque(false);

    makeBarButtons();
    m_activityView = std::make_shared<ActivityIndicatorView>(ActivityIndicatorView::Style::White);
    m_activityView->setHidesWhenStopped(true);
    m_activityView->setFrame(kSpinnerFrame);
    // Without a navigation controller the spinner is made but added nowhere.
    if (navigation)
        navigation->navigationBarView()->addSubview(m_activityView);
    // The fields are made here, and cellForRowAtIndexPath fetches them from m_fields by index.
    makeFields();

    std::weak_ptr<SignUpViewController> weakSelf = me;
    // Clears the keyboard insets when the keyboard hides. The weak capture means that, once the
    // screen is freed, the call is dropped.
    NotificationCenter::shared().addObserver(weakSelf, Keyboard::kDidHideNotification, [weakSelf](Notification const&) {
        if (auto screen = weakSelf.lock())
            screen->keyboardDidHide();
    });
}

// The table fills whatever room the navigation bar leaves.
void SignUpViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    m_scrollView->setFrame(view()->bounds());
}

bool SignUpViewController::leavingDropsChanges() const
{
    // True as soon as any field holds text; null entries count as empty.
    return std::ranges::any_of(m_fields, [](auto const& field) { return field && !field->text().empty(); });
}

void SignUpViewController::makeBarButtons()
{
    std::weak_ptr<SignUpViewController> weakSelf = self();
    auto cancel = std::make_shared<QVBarButton>("Cancel", kCancelWidth);
    cancel->addTarget(weakSelf, TouchUpInside, [weakSelf](Control&) {
        if (auto screen = weakSelf.lock())
            screen->cancelButtonAction();
    });
    // Both buttons hold the screen weakly, so a tap after it is freed does nothing.
    navigationItem().setLeftBarButtonItem(std::make_shared<BarButtonItem>(cancel));
    auto go = std::make_shared<QVBarButton>("Go", kGoWidth);
    go->addTarget(weakSelf, TouchUpInside, [weakSelf](Control&) {
        if (auto screen = weakSelf.lock())
            screen->signUpButtonAction();
    });
    navigationItem().setRightBarButtonItem(std::make_shared<BarButtonItem>(go));
}

void SignUpViewController::makeFields()
{
    auto me = self();
    for (int index = 0; index < kFieldCount; ++index) {
        auto const& look = kFieldLooks[index];
        auto field = std::make_shared<TextField>(kFieldFrame);
        // Tags start at 1 (field index + 1). textFieldShouldReturn and rowOfTag rely on this
        // numbering; for example, tag 2 is the password, at index 1.
        field->setTag(index + 1);
        field->setPlaceholder(look.placeholder);
        field->setReturnKeyType(look.returnKey);
        field->setKeyboardType(look.keyboard);
        field->setSecureTextEntry(look.secure);
        field->setAutocapitalizationType(TextAutocapitalization::None);
        field->setFont(Font::system(15));
        field->setTextColor(Color::rgb(0.22, 0.33, 0.53));
        field->setBackgroundColor(Color::clear());
        field->setOpaque(false);
        field->setDelegate(std::weak_ptr<TextFieldDelegate>(me));
        m_fields[index] = field;
    }
}

// --- The table ---

int SignUpViewController::numberOfRowsInSection(TableView&, int section)
{
    // Section 0 holds the user name; sections 1 and 2 hold the password pair and the email pair.
    return section == 0 ? 1 : 2;
}

IndexPath SignUpViewController::rowOfTag(int tag)
{
    // The row of each tag, in order; for example, tag 4 (the first email field) is section 2, row
    // 0. A tag outside 1–5 is clamped, so 0 maps to the user name and 9 to the email confirmation.
    static constexpr IndexPath kRows[] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 2, 0 }, { 2, 1 } };
    return kRows[std::clamp(tag, 1, kFieldCount) - 1];
}

std::shared_ptr<TableViewCell> SignUpViewController::cellForRowAtIndexPath(TableView& table, IndexPath const& indexPath)
{
    auto cell = table.dequeueReusableCellWithIdentifier("Cell");
    if (!cell)
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, "Cell");
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    // The reverse of rowOfTag: section 1, row 1 gives 1 × 2 − 1 + 1 = 2, the password
    // confirmation; section 2, row 1 gives 4.
    int index = indexPath.section == 0 ? 0 : indexPath.section * 2 - 1 + indexPath.row;
    // A row without a field gets the cell as it is.
    if (index < 0 || index >= kFieldCount)
        return cell;
    auto const& title = cell->textLabel();
    title->setText(kFieldLooks[index].title);
    // The field leaves the title little room; a wide font shrinks to fit.
    title->setFont(Font::boldSystem(16));
    title->setAdjustsFontSizeToFitWidth(true);
    title->setMinimumFontSize(11);
    // A reused cell gets this row's field as its accessory, replacing the field of whatever row it
    // showed before.
    cell->setAccessoryView(m_fields[index]);
    cell->setNeedsLayout();
    return cell;
}

double SignUpViewController::heightForFooterInSection(TableView&, int section)
{
    // Only the email section has the terms footer; the other sections keep the table's default
    // height.
    return section == 2 ? kFooterHeight : kAutomatic;
}

std::shared_ptr<View> SignUpViewController::viewForFooterInSection(TableView&, int section)
{
    if (section != 2)
        return nullptr;
    // The whole footer answers a tap, so the address need not be hit exactly.
    auto container = std::make_shared<Control>(Rect { 10, 0, 300, kFooterHeight });
    container->setBackgroundColor(Color::clear());
    container->setOpaque(false);
    auto label = std::make_shared<Label>(Rect { 0, 0, Screen::bounds().width(), kFooterHeight });
    label->setNumberOfLines(4);
    label->setTextAlignment(TextAlignment::Center);
    label->setFont(Font::system(13));
    label->setTextColor(Color::gray());
    label->setBackgroundColor(Color::clear());
    label->setOpaque(false);
    label->setShadowColor(Color::black().withAlpha(0.5));
    label->setShadowOffset({ 0, 1 });
    // Opens with a newline, so the text starts one line down from the email section.
    label->setText("\nBy tapping Go, you agree to\nQuorvalent's Terms of Service at\n" + termsAddress() + ".");
    container->addSubview(label);
    std::weak_ptr<SignUpViewController> weakSelf = self();
    container->addTarget(weakSelf, TouchUpInside, [weakSelf](Control&) {
        if (auto screen = weakSelf.lock())
            screen->openTerms();
    });
    return container;
}

// --- The person's actions ---

void SignUpViewController::signUpButtonAction()
{
    // Indices follow kFieldLooks: 0 is the name, 1 and 2 are the passwords, 3 and 4 are the
    // emails.
    auto text = [this](int index) { return m_fields[index]->text(); };
    // The empty check comes first, so two empty password fields are reported as unfilled, not as
    // matching.
    for (auto const& field : m_fields) {
        if (field->text().empty()) {
            showAlertViewWithTitle("Error", "Please fill in all fields.");
            return;
        }
    }
    if (text(1) != text(2)) {
        showAlertViewWithTitle("Error", "Passwords don't match.");
        return;
    }
    if (text(3) != text(4)) {
        showAlertViewWithTitle("Error", "Emails don't match.");
        return;
    }
    // From here until the answer, the fields are disabled, and m_requestOut stops a delayed
    // return-key submit from sending a second request.
    setFieldsEnabled(false);
    m_activityView->startAnimating();
    m_requestOut = true;
    auto& source = DataSource::sharedDataSource();
    // Takes DataSource's delegate slot, which the sign-in screen under this form may hold, so that
    // the answer comes here.
    source.setDelegate(std::weak_ptr<DataSourceDelegate>(self()));
    // Sends the user name, the password and the email; the confirmations serve only the checks
    // above.
    source.signUpWithUsername(text(0), text(1), text(3));
}

void SignUpViewController::cancelButtonAction()
{
    // Takes the same path that a successful sign-up closes through.
    close();
}

void SignUpViewController::openTerms()
{
    auto navigator = Navigator::current();
    auto navigation = navigationController();
    // With no current navigator or no navigation controller, the tap does nothing.
    if (!navigator || !navigation)
        return;
    if (auto page = navigator->makeWebPage(termsAddress()))
        navigation->pushViewController(page, true);
}

bool SignUpViewController::textFieldShouldReturn(TextField& field)
{
    int tag = field.tag();
    // Tags 1 to 4 move the focus to the field with the next tag: m_fields[tag] is that field,
    // since index = tag − 1.
    if (tag >= 1 && tag < kFieldCount) {
        m_fields[tag]->becomeFirstResponder();
        return false;
    }
    // Only the last field (tag 5), or a tag outside 1–4, gets here; it submits after kSubmitDelay
    // rather than at once.
    field.resignFirstResponder();
    // A second return before the first one's submit adds nothing.
    auto& loop = RunLoop::main();
    if (loop.isScheduled(m_pendingSubmit))
        return false;
    std::weak_ptr<SignUpViewController> weakSelf = self();
    m_pendingSubmit = loop.after(kSubmitDelay, weakSelf, [weakSelf] {
        auto screen = weakSelf.lock();
        // If a request went out after the return, Go was tapped in between, and the delayed submit
        // does nothing.
        if (screen && !screen->m_requestOut)
            screen->signUpButtonAction();
    });
    return false;
}

void SignUpViewController::textFieldDidBeginEditing(TextField& field)
{
    // The insets are added only when none are set, so moving between fields keeps them until
    // keyboardDidHide clears them.
    if (m_scrollView->contentInset().bottom == 0) {
        m_scrollView->setContentInset({ 0, 0, kKeyboardContentInset, 0 });
        m_scrollView->setScrollIndicatorInsets({ 0, 0, kKeyboardIndicatorInset, 0 });
    }
    int tag = field.tag();
    // The last field scrolls to the top of the visible area; the others scroll to its bottom.
    auto position = tag == kFieldCount ? TableViewScrollPosition::Top : TableViewScrollPosition::Bottom;
    m_scrollView->scrollToRowAtIndexPath(rowOfTag(tag), position, true);
}

void SignUpViewController::keyboardDidHide()
{
    m_scrollView->setContentInset({});
    m_scrollView->setScrollIndicatorInsets({});
}

void SignUpViewController::showAlertViewWithTitle(std::string const& title, std::string const& content)
{
    // Made without a delegate; only the success alert, which has one, carries the tag that closes
    // the form.
    std::make_shared<AlertView>(title, content, std::weak_ptr<AlertViewDelegate>(), "OK")->show();
}

void SignUpViewController::alertViewDidDismiss(AlertView& alert, int)
{
    // Only the success alert closes the form, whichever button dismissed it.
    if (alert.tag() == kSuccessAlertTag)
        close();
}

// --- The answer ---

void SignUpViewController::didGetSignUpResponse(bool success, std::optional<std::string> const& message)
{
    // The request is over whatever the answer, so a later return on the last field may submit
    // again.
    m_requestOut = false;
    m_activityView->stopAnimating();
    if (success) {
        auto alert = std::make_shared<AlertView>("Success", message.value_or(""), std::weak_ptr<AlertViewDelegate>(self()), "OK");
        alert->setTag(kSuccessAlertTag);
        alert->setCancelButtonOnlyCloses(true);
        alert->show();
        return;
    }
    // On failure the entries stay as typed and become editable again; the message may be empty.
    showAlertViewWithTitle("Error", message.value_or(""));
    setFieldsEnabled(true);
}

// --- Helpers ---

void SignUpViewController::setFieldsEnabled(bool enabled)
{
    for (auto const& field : m_fields) {
        // Disabling also ends any editing, so no keyboard stays up on a disabled field.
        if (!enabled)
            field->endEditing();
        field->setEnabled(enabled);
    }
}

void SignUpViewController::close()
{
    // A return-key submit that is still waiting must not fire after the form closes.
    RunLoop::main().cancel(m_pendingSubmit);
    auto& source = DataSource::sharedDataSource();
    // Gives back the delegate slot only if this form still holds it; any other holder keeps it.
    if (source.delegate().get() == this)
        source.setDelegate({});
    m_activityView->stopAnimating();
    dismiss(true);
}
