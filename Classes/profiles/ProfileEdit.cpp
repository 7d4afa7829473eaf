/*
 * Lets the signed-in user change their avatar and profile fields in a two-section table, and sends
 * the changes to the service. viewDidLoad builds the table, the Cancel and Save buttons, and a
 * hidden progress overlay placed on the window. Save first records a pending save. If a picture
 * was picked, it uploads the picture under the overlay; once the service takes it, saveProfileInfo
 * sends the fields. When an upload's answer is lost, m_unsureUpload remembers it, and the next try
 * asks the service for the account's avatar before sending again. Cancel, a real disappearance and
 * the destructor all stop a running upload or its timer.
 */
#include "ProfileEdit.h"

#include "Classes/shell/Navigator.h"
#include "Classes/shell/QVAccountBarButton.h"
#include "Classes/shell/QVBarButton.h"
#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/ImageRegistry.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

constexpr double kCancelWidth = 65;
constexpr double kSaveWidth = 58;
// The status bar and the navigation bar above the table.
constexpr double kBarsHeight = 64;
// Used both as the table's row height and as the height of the cell's background pictures, so the
// two stay equal.
constexpr double kAvatarRowHeight = 59;
// The size asked for when loading the current avatar from its address; the view that shows it is
// 34 points square.
constexpr double kAvatarDisplaySide = 68;
// Offsets from the sheet's first other button, in the order the sheet lists them.
constexpr int kTakePhotoIndex = 0;
constexpr int kChooseFromLibraryIndex = 1;
// Compared with the upload error alert's raw button index, where Retry is the one other button
// after Cancel.
constexpr int kRetryIndex = 1;

Color const kCaptionGrey = Color::white(197.0 / 255);

}

ProfileEdit::ProfileEdit()
{
    // The editor puts its own Cancel and Save buttons on the navigation item in viewDidLoad.
    setHideDefaultButtons(true);
}

// Whoever closes the editor, the window must not keep its overlay, and no
// upload may go on for it.
ProfileEdit::~ProfileEdit()
{
    if (m_upload)
        m_upload->cancel();
    if (m_uploadTimer)
        RunLoop::main().cancel(m_uploadTimer);
    if (m_uploadHud)
        m_uploadHud->removeFromSuperview();
}

// --- Loading ---

void ProfileEdit::viewDidLoad()
{
    QVViewController::viewDidLoad();
    setTitle("Edit Profile");

    auto self = std::static_pointer_cast<ProfileEdit>(shared_from_this());
    Rect const screen = Screen::bounds();
    // The table fills the screen below the status and navigation bars.
    m_infoTableView = GroupedRowPictures::makeTable({ 0, 0, screen.width(), screen.height() - kBarsHeight }, self);
    m_infoTableView->setContentInset({ 0, 0, kBottomInset, 0 });
    view()->addSubview(m_infoTableView);

    // The bar buttons reach the editor through a weak reference.
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    auto cancel = std::make_shared<QVBarButton>("Cancel", kCancelWidth);
    cancel->addTarget(weakSelf, TouchUpInside, weakAction(*this, &ProfileEdit::cancelEditingProfile));
    navigationItem().setLeftBarButtonItem(std::make_shared<BarButtonItem>(cancel));
    auto save = std::make_shared<QVBarButton>("Save", kSaveWidth);
    save->addTarget(weakSelf, TouchUpInside, weakAction(*this, &ProfileEdit::saveProfile));
    navigationItem().setRightBarButtonItem(std::make_shared<BarButtonItem>(save));

    DataSource::sharedDataSource().setDelegate(std::weak_ptr<DataSourceDelegate>(self));

    auto navigator = Navigator::current();
    auto window = navigator ? navigator->window() : nullptr;
    // The overlay is sized to the window so it covers the bars too. With no navigator or window it
    // takes the screen's bounds and is added to no view.
    m_uploadHud = std::make_shared<ProgressOverlay>(window ? window->bounds() : screen);
    m_uploadHud->setMode(ProgressOverlay::Mode::Determinate);
    m_uploadHud->setLabelText(kUploadingText);
    m_uploadHud->setHidden(true);
    if (window)
        window->addSubview(m_uploadHud);
}

void ProfileEdit::viewWillDisappear(bool animated)
{
    QVViewController::viewWillDisappear(animated);
    // The chooser or the sign-in covering the editor does not close it.
    auto navigation = navigationController();
    // Whoever presents the chooser or the sign-in is asked: the navigation controller if there is
    // one, else the editor itself.
    bool const covered = navigation ? navigation->presentedViewController() != nullptr : presentedViewController() != nullptr;
    if (covered)
        return;
    // The overlay sits on the window, not on the editor's view, so it must be taken off by hand
    // when the editor really goes.
    stopUploading();
    if (m_uploadHud)
        m_uploadHud->removeFromSuperview();
}

// --- The bar buttons ---

void ProfileEdit::cancelEditingProfile()
{
    // Stopped before dismissing, so no upload answer reaches a closed editor.
    stopUploading();
    // A save that failed and is given up is not finished at the next start.
    PendingProfileSave::forget();
    dismiss(true);
}

void ProfileEdit::saveProfile()
{
    // One upload at a time: Save stays tappable while a retried upload runs.
    if (m_upload || m_uploadTimer)
        return;
    auto& source = DataSource::sharedDataSource();
    // The pending save is recorded only with a session, under the user's ID; the picture pointer
    // is null when none was picked.
    if (source.isLoggedIn())
        PendingProfileSave::begin(source.userID(), currentEdits(), m_newIcon.get());
    // With no new picture, the fields go out at once and no overlay is shown.
    if (!m_newIcon) {
        saveProfileInfo();
        return;
    }
    // Without a session no answer would take the overlay away: the upload
    // step asks for a sign-in, and the editor stays as it is.
    if (!DataSource::sharedDataSource().isLoggedIn()) {
        uploadNewIcon();
        return;
    }
    m_uploadHud->setProgress(0);
    m_uploadHud->show(true);
    // The upload starts kUploadDelay seconds later. Until then m_uploadTimer is nonzero, so a
    // second Save returns early and stopUploading can cancel it. The callback clears the handle
    // before uploading.
    m_uploadTimer = RunLoop::main().after(kUploadDelay, weak_from_this(), [this] {
        m_uploadTimer = 0;
        uploadNewIcon();
    });
}

// --- Table ---

double ProfileEdit::heightForRowAtIndexPath(TableView&, IndexPath const& indexPath)
{
    // Section 0 holds only the avatar row; section 1's heights come from ProfileEditFields,
    // including the thin separator rows.
    return indexPath.section == 0 ? kAvatarRowHeight : ProfileEditFields::rowHeight(indexPath.row);
}

std::shared_ptr<View> ProfileEdit::viewForHeaderInSection(TableView&, int)
{
    return std::make_shared<View>();
}

std::shared_ptr<TableViewCell> ProfileEdit::cellForRowAtIndexPath(TableView& table, IndexPath const& indexPath)
{
    if (indexPath.section == 0)
        return avatarCell();
    // Odd rows are separators between the fields. For example, row 3 lies between Full Name (2)
    // and About Me (4).
    if (indexPath.row % 2 == 1)
        return GroupedRowPictures::separatorCell(table);
    auto self = std::static_pointer_cast<ProfileEdit>(shared_from_this());
    // m_fields caches each cell, so typed text survives the table reloading or scrolling a row
    // away.
    return m_fields.cell(indexPath.row, std::weak_ptr<TextFieldDelegate>(self), std::weak_ptr<TextViewDelegate>(self));
}

// Made again after a photo is picked, so that it shows the picked image.
std::shared_ptr<TableViewCell> ProfileEdit::avatarCell()
{
    // The picker drops this cache so the next call builds a cell showing the picked picture.
    if (m_avatarCell)
        return m_avatarCell;
    auto cell = ProfileEditFields::rowCell(kAvatarRowHeight, GroupedRowPictures::Position::Both, true);
    cell->setSelectionStyle(TableViewCellSelectionStyle::Blue);

    auto title = std::make_shared<Label>(Rect { 63, 5, 100, 40 });
    title->setText("Profile Icon");
    title->setFont(Font::boldSystem(17));
    title->setTextColor(kCaptionGrey);
    title->setShadowColor(Color::black());
    title->setShadowOffset({ 0, 1 });
    title->setBackgroundColor(Color::clear());
    cell->contentView()->addSubview(title);
    auto chevron = std::make_shared<ImageView>(Rect { 288, 19, 11, 15 });
    chevron->setImage(ImageRegistry::shared().named("chevron.png"));
    chevron->setContentMode(ContentMode::ScaleAspectFill);
    chevron->setTint(kCaptionGrey);
    cell->contentView()->addSubview(chevron);

    m_avatar = std::make_shared<QVNetworkImageView>(Rect { 17, 10, 34, 34 });
    m_avatar->setMaxAge(-1);
    m_avatar->layer().setCornerRadius(3);
    m_avatar->setClipsToBounds(true);
    m_avatar->setBackgroundColor(Color::clear());
    // A picked picture replaces the network image, and the network address is cleared.
    if (m_hasChangedIcon) {
        m_avatar->setPathToNetworkImage("");
        m_avatar->setImage(m_newIcon);
    } else {
        m_avatar->setPathToNetworkImage(m_fields.user()->icon, Size { kAvatarDisplaySide, kAvatarDisplaySide });
    }
    cell->contentView()->addSubview(m_avatar);
    auto frameView = std::make_shared<ImageView>(Rect { 15, 8, 38, 38 });
    frameView->setImage(ImageRegistry::shared().named("viewThemeCommentThumb.png"));
    frameView->setBackgroundColor(Color::clear());
    cell->contentView()->addSubview(frameView);

    m_avatarCell = cell;
    return cell;
}

void ProfileEdit::didSelectRowAtIndexPath(TableView& table, IndexPath const& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section != 0)
        return;
    // Without a camera the library opens directly and no sheet is shown.
    if (!deviceHasCamera()) {
        openPicker(ImagePickerSourceType::PhotoLibrary);
        return;
    }
    auto self = std::static_pointer_cast<ProfileEdit>(shared_from_this());
    // The sheet's tag is left unset; actionSheetDidDismiss acts only on sheets whose tag is 0.
    auto sheet = std::make_shared<ActionSheet>("", std::weak_ptr<ActionSheetDelegate>(self), "Cancel", "",
        std::vector<std::string> { "Take Photo", "Choose from Library" });
    sheet->setCancelButtonOnlyCloses(true);
    sheet->showInView(view());
}

// --- Editing ---

// Scrolls only as far as needed to show the row above the keyboard, which
// covers the bottom inset; the table's own scrolling to a row counts the
// rows behind the keyboard as shown.
void ProfileEdit::showFieldRow(int row)
{
    auto const& table = m_infoTableView;
    // Worked example: bounds height 416 gives a shown height of 416 − 226 = 190. With offset 0 and
    // a row spanning 300 to 370, maxY 370 passes 190, so top becomes 180. minY 300 is not above
    // 180, so the table scrolls to 180.
    table->setContentInset({ 0, 0, kEditingBottomInset, 0 });
    Rect const rect = table->rectForRowAtIndexPath(IndexPath::forRow(row, 1));
    double const shownHeight = table->bounds().height() - kEditingBottomInset;
    double top = table->contentOffset().y;
    if (rect.maxY() > top + shownHeight)
        top = rect.maxY() - shownHeight;
    if (rect.minY() < top)
        top = rect.minY();
    if (top != table->contentOffset().y)
        table->setContentOffset({ table->contentOffset().x, top }, true);
}

void ProfileEdit::textFieldDidBeginEditing(TextField& field)
{
    // addField tags each field with its row + 1, so subtracting 1 gives the row back.
    showFieldRow(field.tag() - 1);
}

// A paste that would pass the limit is refused whole rather than cut.
bool ProfileEdit::shouldChangeCharactersInRange(TextField& field, TextRange range, std::string const& replacement)
{
    // The table scrolls on every keystroke as well, in case the row moved.
    showFieldRow(field.tag() - 1);
    std::size_t const length = TextRange::utf16Length(field.text()) + TextRange::utf16Length(replacement);
    // The replaced range is added to the limit rather than subtracted from the length, so the
    // unsigned sum cannot wrap. Example: a limit of 30, 28 UTF‑16 units of text, and a paste of 5
    // replacing 3 gives 33 ≤ 33, which is allowed.
    return length <= ProfileEditFields::lengthLimitForTag(field.tag()) + range.length;
}

bool ProfileEdit::textFieldShouldReturn(TextField& field)
{
    field.resignFirstResponder();
    // Done puts the normal inset back; the scroll offset is left as it is.
    m_infoTableView->setContentInset({ 0, 0, kBottomInset, 0 });
    return true;
}

bool ProfileEdit::textViewShouldBeginEditing(TextView&)
{
    showFieldRow(ProfileEditFields::kAboutMeRow);
    return true;
}

bool ProfileEdit::shouldChangeTextInRange(TextView& textView, TextRange range, std::string const& replacement)
{
    std::size_t const length = TextRange::utf16Length(textView.text()) + TextRange::utf16Length(replacement);
    // The same rule as the text fields, with About Me's limit; this path does not scroll.
    return length <= ProfileEditFields::kAboutMeLimit + range.length;
}

// --- Photo ---

bool ProfileEdit::deviceHasCamera() const
{
    return ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera);
}

void ProfileEdit::actionSheetDidDismiss(ActionSheet& sheet, int index)
{
    QVViewController::actionSheetDidDismiss(sheet, index);
    if (sheet.tag() != 0)
        return;
    // The choice is made relative to the first other button; Cancel or any index outside both
    // choices does nothing.
    int const choice = index - sheet.firstOtherButtonIndex();
    if (choice == kTakePhotoIndex)
        openPicker(ImagePickerSourceType::Camera);
    else if (choice == kChooseFromLibraryIndex)
        openPicker(ImagePickerSourceType::PhotoLibrary);
}

void ProfileEdit::openPicker(ImagePickerSourceType source)
{
    auto picker = std::make_shared<ImagePickerController>();
    picker->setSourceType(source);
    picker->setAllowsEditing(true);
    picker->setDelegate(std::weak_ptr<ImagePickerControllerDelegate>(std::static_pointer_cast<ProfileEdit>(shared_from_this())));
    // The picker gets the custom bar background only when the picture exists.
    if (auto bar = ImageRegistry::shared().named("navBar.png"))
        picker->navigationBar().setBackgroundImage(bar);
    present(picker, true);
}

void ProfileEdit::imagePickerController(ImagePickerController& picker, ImagePickerMediaInfo const& info)
{
    // The cropped picture is preferred, since editing is allowed; the original is the fallback.
    auto const& picked = info.editedImage ? info.editedImage : info.originalImage;
    if (picked) {
        // The bitmap alone: the service gets the picture's pixels one for one.
        m_newIcon = picked->withScale(1);
        // This flag stays set after avatarAccepted clears m_newIcon.
        m_hasChangedIcon = true;
    }
    picker.dismiss(true);
    // A pick without a picture, or one made before the table exists, leaves nothing to redraw.
    if (!picked || !m_infoTableView)
        return;
    m_avatarCell.reset();
    m_infoTableView->reloadRowsAtIndexPaths({ IndexPath::forRow(0, 0) }, TableViewRowAnimation::None);
}

void ProfileEdit::imagePickerControllerDidCancel(ImagePickerController& picker)
{
    picker.dismiss(true);
}

// --- Saving ---

void ProfileEdit::uploadNewIcon()
{
    // With nothing picked there is nothing to send; this covers a Retry after a success has
    // cleared the picture.
    if (!m_newIcon)
        return;
    auto& source = DataSource::sharedDataSource();
    // A lost answer with a session means look first. Without a session it goes straight to
    // sending, which is where the sign-in is asked for.
    if (m_unsureUpload && source.isLoggedIn()) {
        lookBeforeUploadingAgain();
        return;
    }
    sendNewIcon(source.userIcon());
}

void ProfileEdit::sendNewIcon(std::string iconBefore)
{
    // Sending replaces any earlier unsure upload; its before-address becomes the one to compare
    // against.
    m_iconBeforeUpload = std::move(iconBefore);
    m_unsureUpload.reset();
    auto self = std::static_pointer_cast<ProfileEdit>(shared_from_this());
    // The upright copy is sent when one can be made, else the picture as stored.
    auto upright = m_newIcon->upright();
    m_upload = DataSource::sharedDataSource().updateProfileIcon(self, upright ? *upright : *m_newIcon,
        std::weak_ptr<UploadRequestDelegate>(self), std::weak_ptr<HttpProgressReceiver>(m_uploadHud));
    // When no request was made, no answer will come, so the overlay is taken down here.
    if (!m_upload && m_uploadHud)
        m_uploadHud->hide(true);
}

void ProfileEdit::lookBeforeUploadingAgain()
{
    std::weak_ptr<ProfileEdit> weakSelf = std::static_pointer_cast<ProfileEdit>(shared_from_this());
    // The look is kept in m_upload, so Save stays blocked, isUploading is true, and stopUploading
    // cancels it.
    m_upload = DataSource::sharedDataSource().lookUpOwnIcon([weakSelf](std::shared_ptr<HttpRequest> const& look, std::optional<std::string> const& icon) {
        auto self = weakSelf.lock();
        // An answer for a look that was cancelled or replaced no longer matches m_upload and is
        // ignored.
        if (!self || look != self->m_upload)
            return;
        self->m_upload.reset();
        self->settleUnsureUpload(icon);
    });
}

void ProfileEdit::settleUnsureUpload(std::optional<std::string> const& icon)
{
    if (!icon) {
        // Still not known: sent blind it could land twice, so it fails as
        // it did and stays unsure for the next try.
        m_uploadHud->hide(true);
        showUploadError(kUploadFailedMessage);
        return;
    }
    // Another picture picked since goes up whatever became of the first.
    if (m_unsureUpload->picture == m_newIcon && *icon != m_unsureUpload->iconBefore) {
        platform::logLine("The service already holds the avatar; it is not uploaded again");
        m_unsureUpload.reset();
        m_uploadHud->hide(true);
        avatarAccepted(icon);
        return;
    }
    // Sent now, the upload's overlay, if Save showed one, stays up for it.
    sendNewIcon(*icon);
}

void ProfileEdit::saveProfileInfo()
{
    auto self = std::static_pointer_cast<ProfileEdit>(shared_from_this());
    auto const edits = currentEdits();
    // Every field is sent, shown or not; the answer arrives as didFinishSavingProfile.
    DataSource::sharedDataSource().updateProfile(self, edits.username, edits.fullname, edits.aboutMe, edits.location, edits.website, edits.privateAccount);
}

// An answer that is no JSON object, or an error status without the
// service's message, is a failed upload too: nothing says the picture was
// taken.
void ProfileEdit::uploadRequestFinished(std::shared_ptr<HttpRequest> const& request)
{
    // Only the request under way counts; cancelled or stale ones are dropped.
    if (!request || request != m_upload)
        return;
    m_upload.reset();
    m_uploadHud->hide(true);
    auto const answer = AvatarUpload::from(request->response().body);
    // An explicit refusal is not recorded as unsure, because the service said no, so a Retry sends
    // the picture again without looking first.
    if (answer.refused) {
        showUploadError(answer.error.value_or(kUploadFailedMessage));
        return;
    }
    // A missing answer or an error status may still mean the picture landed, so the next try looks
    // first.
    if (!answer.answered || request->statusCode() >= 400) {
        m_unsureUpload = UnsureUpload { m_iconBeforeUpload, m_newIcon };
        showUploadError(kUploadFailedMessage);
        return;
    }
    avatarAccepted(answer.userIcon);
}

void ProfileEdit::avatarAccepted(std::optional<std::string> const& icon)
{
    if (icon) {
        DataSource::sharedDataSource().setUserIcon(*icon);
        // Listeners hear the clear first, then the new address.
        NotificationCenter::shared().post(QVAccountBarButton::kAvatarCleared);
        NotificationCenter::shared().post(QVAccountBarButton::kAvatarUpdated, *icon);
    }
    // The picture is done, so the pending save keeps only the fields.
    PendingProfileSave::avatarSaved();
    // Cleared so that a later Save or Retry does not upload the same picture again, then the
    // fields follow.
    m_newIcon.reset();
    saveProfileInfo();
}

void ProfileEdit::uploadRequestFailed(std::shared_ptr<HttpRequest> const& request)
{
    if (!request || request != m_upload)
        return;
    m_upload.reset();
    m_uploadHud->hide(true);
    // The connection may have dropped after the service took the picture.
    m_unsureUpload = UnsureUpload { m_iconBeforeUpload, m_newIcon };
    showUploadError(kUploadFailedMessage);
}

void ProfileEdit::showUploadError(std::string const& message)
{
    auto self = std::static_pointer_cast<ProfileEdit>(shared_from_this());
    auto alert = std::make_shared<AlertView>("Error", message, std::weak_ptr<AlertViewDelegate>(self), "Cancel", std::vector<std::string> { "Retry" });
    alert->setTag(kUploadErrorAlertTag);
    // Cancel only closes the alert; Retry is the one button acted on.
    alert->setCancelButtonOnlyCloses(true);
    alert->show();
}

// Cancel keeps the picked image, so the next Save uploads it again.
void ProfileEdit::alertViewClickedButton(AlertView& alert, int index)
{
    if (alert.tag() == kUploadErrorAlertTag && index == kRetryIndex)
        uploadNewIcon();
}

void ProfileEdit::didFinishSavingProfile()
{
    // The save finished, so nothing is left for the next start to complete.
    PendingProfileSave::forget();
    if (auto listener = delegate())
        listener->profileChanged();
}

// --- Helpers ---

void ProfileEdit::stopUploading()
{
    // Shared by Cancel, a real disappearance and nothing else here. It clears the timer and the
    // request and hides the overlay without animation, but leaves m_unsureUpload in place.
    if (m_uploadTimer)
        RunLoop::main().cancel(m_uploadTimer);
    m_uploadTimer = 0;
    if (m_upload)
        m_upload->cancel();
    m_upload.reset();
    if (m_uploadHud)
        m_uploadHud->hide(false);
}
