#pragma once

#include "ProfileEditDelegate.h"
#include "ProfileEditFields.h"

#include "Classes/core/DataSource.h"
#include "Classes/core/PendingProfileSave.h"
#include "Classes/shell/QVNetworkImageView.h"
#include "Classes/shell/QVViewController.h"
#include "Classes/shell/lists/GroupedRowPictures.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

// "Edit Profile": the signed-in user's avatar and profile fields in a table,
// presented modally by the own profile page. A new avatar comes from the
// photo chooser, cropped square; Save uploads it first (with "Uploading..."
// over the window), then sends the fields, and tells the page when the
// service has answered them. Cancel closes the editor without sending
// anything, and stops an upload still running.
class ProfileEdit : public QVViewController,
                    public platform::TableViewDataSource,
                    public platform::TableViewDelegate,
                    public platform::TextFieldDelegate,
                    public platform::TextViewDelegate,
                    public platform::AlertViewDelegate,
                    public platform::ImagePickerControllerDelegate,
                    public UploadRequestDelegate {
public:
    static constexpr int kUploadErrorAlertTag = 234;
    static constexpr char const* kUploadFailedMessage = "An error occurred and your icon could not be uploaded.";
    static constexpr char const* kUploadingText = "Uploading...";
    static constexpr double kUploadDelay = 0.1;
    static constexpr double kBottomInset = 10;
    static constexpr double kEditingBottomInset = 226;

    ProfileEdit();
    ~ProfileEdit() override;

    // Before the view loads. The profile is the page's own: what the editor
    // has not shown yet is sent from it.
    void setUserData(std::shared_ptr<User> userData) { m_fields.setUser(std::move(userData)); }
    std::shared_ptr<User> const& userData() const { return m_fields.user(); }
    void setDelegate(std::weak_ptr<ProfileEditDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<ProfileEditDelegate> delegate() const { return m_delegate.lock(); }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    // Cancel drops typed fields and a picked avatar without asking, so
    // Escape leaves an editor holding either as it is.
    bool leavingDropsChanges() const override { return m_newIcon || m_fields.holdChanges(); }

    // The bar buttons.
    void cancelEditingProfile();
    void saveProfile();

    // Table.
    int numberOfSectionsInTableView(platform::TableView&) override { return 2; }
    int numberOfRowsInSection(platform::TableView&, int section) override { return section == 0 ? 1 : ProfileEditFields::kFieldRows; }
    double heightForRowAtIndexPath(platform::TableView&, platform::IndexPath const& indexPath) override;
    double heightForHeaderInSection(platform::TableView&, int) override { return 10; }
    std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView&, int) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, platform::IndexPath const& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath const& indexPath) override;

    // Editing.
    void textFieldDidBeginEditing(platform::TextField& field) override;
    bool shouldChangeCharactersInRange(platform::TextField& field, platform::TextRange range, std::string const& replacement) override;
    bool textFieldShouldReturn(platform::TextField& field) override;
    bool textViewShouldBeginEditing(platform::TextView& textView) override;
    bool shouldChangeTextInRange(platform::TextView& textView, platform::TextRange range, std::string const& replacement) override;

    // Photo.
    void actionSheetDidDismiss(platform::ActionSheet& sheet, int index) override;
    void imagePickerController(platform::ImagePickerController& picker, platform::ImagePickerMediaInfo const& info) override;
    void imagePickerControllerDidCancel(platform::ImagePickerController& picker) override;

    // Saving.
    void uploadNewIcon();
    void saveProfileInfo();
    PendingProfileSave::Edits currentEdits() const { return m_fields.edits(); }
    void uploadRequestFinished(std::shared_ptr<platform::HttpRequest> const& request) override;
    void uploadRequestFailed(std::shared_ptr<platform::HttpRequest> const& request) override;
    void alertViewClickedButton(platform::AlertView& alert, int index) override;
    void didFinishSavingProfile() override;

    std::shared_ptr<platform::TableView> const& infoTableView() const { return m_infoTableView; }
    std::shared_ptr<platform::ProgressOverlay> const& uploadHud() const { return m_uploadHud; }
    std::shared_ptr<platform::Image> const& newIcon() const { return m_newIcon; }
    bool hasChangedIcon() const { return m_hasChangedIcon; }
    bool isUploading() const { return m_upload != nullptr; }
    // The editors, once their rows have been shown.
    std::shared_ptr<ProfileEditField> const& username() const { return m_fields.username(); }
    std::shared_ptr<ProfileEditField> const& fullname() const { return m_fields.fullname(); }
    std::shared_ptr<ProfileEditField> const& location() const { return m_fields.location(); }
    std::shared_ptr<ProfileEditField> const& website() const { return m_fields.website(); }
    std::shared_ptr<platform::TextView> const& aboutMe() const { return m_fields.aboutMe(); }
    std::shared_ptr<platform::Switch> const& privateAccount() const { return m_fields.privateAccount(); }
    std::shared_ptr<QVNetworkImageView> const& avatarView() const { return m_avatar; }

protected:
    // The handset's camera; a seam for the photo sheet, which only a handset
    // with a camera shows.
    virtual bool deviceHasCamera() const;

private:
    std::shared_ptr<platform::TableViewCell> avatarCell();
    void showFieldRow(int row);
    void openPicker(platform::ImagePickerSourceType source);
    void showUploadError(std::string const& message);
    void stopUploading();
    // Uploads the picked picture; `iconBefore` is the account's avatar
    // address before it, to tell later whether the upload landed.
    void sendNewIcon(std::string iconBefore);
    // The upload's answer never came whole: the service may hold the
    // picture already. Asks, and uploads only when it does not.
    void lookBeforeUploadingAgain();
    void settleUnsureUpload(std::optional<std::string> const& icon);
    void avatarAccepted(std::optional<std::string> const& icon);

    std::weak_ptr<ProfileEditDelegate> m_delegate;
    std::shared_ptr<platform::TableView> m_infoTableView;
    ProfileEditFields m_fields;
    std::shared_ptr<platform::ProgressOverlay> m_uploadHud;
    std::shared_ptr<platform::Image> m_newIcon;
    bool m_hasChangedIcon { false };

    std::shared_ptr<platform::TableViewCell> m_avatarCell;
    std::shared_ptr<QVNetworkImageView> m_avatar;

    // The upload or the look under way.
    std::shared_ptr<platform::HttpRequest> m_upload;
    std::string m_iconBeforeUpload;
    // An upload whose answer was lost: the avatar address before it and the
    // picture it sent.
    struct UnsureUpload {
        std::string iconBefore;
        std::shared_ptr<platform::Image> picture;
    };
    std::optional<UnsureUpload> m_unsureUpload;
    platform::TimerHandle m_uploadTimer { 0 };
};
