/*
 * Drives the profile editor through the touch driver, the way a person would use it. The fixture
 * pushes the user's own profile page, taps Edit and keeps the editor. The tests then check the
 * table of fields, the per-field length limits, the keyboard insets, the photo chooser and the
 * save. With a picked picture, the save is two steps: the picture is uploaded first, and the text
 * fields follow only after an answer that is a JSON object. Requests the editor makes collect in
 * `sent` and are answered by hand through answer, fail or answerUpload. The tests then check the
 * alerts, the overlay, the avatar notifications gathered in `heard`, and the pending-save marker.
 */
#include "ProfilesFixture.h"

#include "Classes/profiles/ProfileEdit.h"
#include "Classes/shell/QVAccountBarButton.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhotoCropViewController.h"
#include "tests/support/TestPictures.h"

#include <functional>
#include <optional>

using namespace platform;
using core_testing::alertTexts;
using profiles_testing::kAvatar;
using profiles_testing::ProfilesFixture;
using profiles_testing::userRecord;

namespace {

// The avatar address that a successful upload answer reports. Tests expect it in the AvatarUpdated
// notification and in the data source's userIcon.
constexpr char const* kNewAvatar = "http://127.0.0.1:9/uploads/77.png";
// The on-handset path of the one picture in the photo folder. SetUp writes a picture there through
// handsetPath, and the picker must list exactly this path.
constexpr char const* kPhoto = "/private/var/mobile/Media/DCIM/100APPLE/IMG_0001.PNG";

// An editor on a handset that has a camera, which none here has.
class ProfileEditWithCamera final : public ProfileEdit {
protected:
    // Returning true makes the avatar row show the Take Photo / Choose from Library sheet instead
    // of going straight to the photo folder.
    bool deviceHasCamera() const override { return true; }
};

// A profile page whose Edit button builds the camera editor. A test hands it in through
// openEditor's second argument.
class ProfilePageWithCamera final : public ProfileViewerController {
protected:
    // Stands in for the page's editor factory. The editor gets the page's own shared user data and
    // the page as its delegate.
    std::shared_ptr<ViewController> makeProfileEditor() override
    {
        auto editor = std::make_shared<ProfileEditWithCamera>();
        editor->setUserData(sharedUserData());
        // The page reaches itself through shared_from_this, so it must already be owned by a
        // shared_ptr when Edit is tapped; openEditor's make_shared sees to that. Being a weak_ptr,
        // the delegate link does not keep the page alive.
        editor->setDelegate(std::weak_ptr<ProfileEditDelegate>(std::static_pointer_cast<ProfileViewerController>(shared_from_this())));
        return editor;
    }
};

// The own profile page of "kim" (user 42) with the editor opened from its
// Edit button; a 40 x 40 picture waits in the photo folder.
class ProfileEditTest : public ProfilesFixture {
protected:
    // The editor that tapEdit returned when openEditor ran. Most tests reach the fields and the
    // overlay through it.
    std::shared_ptr<ProfileEdit> editor;
    // One entry per avatar notification: the name, then a space and the address when the
    // notification carries a std::string object. For example, "QVAccount_AvatarUpdated " followed
    // by kNewAvatar.
    std::vector<std::string> heard;
    // A token object whose identity registers both observers. It lives exactly as long as the
    // fixture.
    std::shared_ptr<int> listener { std::make_shared<int>(0) };

    // Writes the 40 x 40 picture before any page loads so the picker finds it, then subscribes to
    // both avatar notifications.
    void SetUp() override
    {
        ProfilesFixture::SetUp();
        auto photo = handsetPath(kPhoto);
        files::createFolder(photo.parent_path());
        // writeAtomically reports failure as false, and the ASSERT stops SetUp, so no test runs
        // without its picture.
        ASSERT_TRUE(files::writeAtomically(photo, testing_support::coordinatePicture(40, 40)));
        for (char const* name : { QVAccountBarButton::kAvatarCleared, QVAccountBarButton::kAvatarUpdated }) {
            NotificationCenter::shared().addObserver(listener, name, [this](Notification const& notification) {
                // any_cast on a pointer yields null instead of throwing when the object holds
                // something other than std::string. A notification without an address is therefore
                // recorded by its name alone.
                auto const* address = std::any_cast<std::string>(&notification.object);
                heard.push_back(notification.name + (address ? " " + *address : ""));
            });
        }
    }

    void TearDown() override
    {
        editor.reset();
        ProfilesFixture::TearDown();
    }

    // Pushes the page without animation, waits a tenth of a second for it to appear, loads the
    // record into it, taps Edit and keeps the editor. The default record is user 42 with only an
    // id and a username given; userRecord fills in the rest.
    void openEditor(Json const& record = userRecord({ { "id", "42" }, { "username", "kim" } }),
        std::shared_ptr<ProfileViewerController> ownPage = nullptr)
    {
        // A page supplied by the caller replaces the plain one; this is how the camera variant
        // gets in.
        page = ownPage ? ownPage : std::make_shared<ProfileViewerController>();
        navigator->stack()->pushViewController(page, false);
        TouchDriver::wait(0.1);
        showProfile(record);
        editor = tapEdit();
        ASSERT_TRUE(editor);
        // Drops the requests made while showing the profile and opening the editor, so lastSent,
        // countSent, uploads and fieldSaves see only what the editor sends.
        sent.clear();
        // The sign-in's own avatar news has been heard by now.
        heard.clear();
    }

    // Section 0 holds the single avatar row; section 1 holds the fields and the thin spacers
    // between them.
    TableView& table() { return *editor->infoTableView(); }
    // A table hands out cells only for rows on screen, so the row is scrolled to first, and
    // layoutIfNeeded makes its cell exist before it is asked for. The section defaults to 1, the
    // fields.
    std::shared_ptr<TableViewCell> cell(int row, int section = 1)
    {
        IndexPath const path = IndexPath::forRow(row, section);
        table().scrollToRowAtIndexPath(path, TableViewScrollPosition::None, false);
        table().layoutIfNeeded();
        return table().cellForRowAtIndexPath(path);
    }
    // Looks for the row among the visible index paths of section 1 without scrolling, unlike cell.
    bool rowIsVisible(int row)
    {
        auto rows = table().indexPathsForVisibleRows();
        return std::find(rows.begin(), rows.end(), IndexPath::forRow(row, 1)) != rows.end();
    }

    // Taps the avatar row, the picture and Choose, as a person does.
    void pickPhoto()
    {
        // Row 0 of section 0 is the avatar row. The one-second wait lets the chooser finish
        // appearing before chooseFirstPhoto acts on it.
        ASSERT_TRUE(driver->tap(*cell(0, 0)));
        TouchDriver::wait(1);
        chooseFirstPhoto();
    }

    // Save, and the upload that starts 0.1 s later.
    std::shared_ptr<HttpRequest> saveWithPhoto()
    {
        // With a picture picked, Save only shows the overlay. Waiting kUploadDelay plus 10 ms lets
        // the delayed upload go out, and that upload is then the last my.profile.edit request. The
        // result is null if nothing was sent.
        EXPECT_TRUE(driver->tapText("Save"));
        TouchDriver::wait(ProfileEdit::kUploadDelay + 0.01);
        return lastSent("my.profile.edit");
    }

    // Fills in the response and calls the request's own completion callback directly, as the HTTP
    // client would. It then waits half a second so alerts, notifications and follow-up requests
    // have happened.
    static void answerUpload(std::shared_ptr<HttpRequest> const& request, int status, std::string body)
    {
        request->response().statusCode = status;
        request->response().body = std::move(body);
        request->onFinished(request);
        TouchDriver::wait(0.5);
    }

    // The upload and the fields save both use the my.profile.edit action, so a file part in the
    // form body is what tells the upload apart.
    static bool hasFilePart(HttpRequest const& request)
    {
        for (auto const& part : request.formBody().parts()) {
            if (part.isFile)
                return true;
        }
        return false;
    }

    // Counts my.profile.edit requests without a file part. For example, one upload followed by one
    // fields save gives 2 - 1 = 1.
    int fieldSaves() { return countSent("my.profile.edit") - uploads(); }
    // Counts every request in sent with a file part, whatever its action; the bool adds as 0 or 1.
    int uploads()
    {
        int count = 0;
        for (auto const& request : sent)
            count += hasFilePart(*request);
        return count;
    }
};

}

// Section 0 must hold one avatar row 59 points high. Section 1 must hold eleven rows in which
// captioned rows alternate with 2-point spacers; About Me is taller at 95 and Private Account
// shorter at 50. It also checks the field tags, texts and Done keys, the bio, the switch state,
// and where the avatar loads from.
TEST_F(ProfileEditTest, TheEditorShowsTheAvatarRowAndTheRecordsFieldsInATable)
{
    openEditor(userRecord({ { "id", "42" }, { "username", "kim" }, { "fullname", "Kim K" }, { "bio", "Dark themes." },
        { "location", "Oslo" }, { "website", "kim.example" }, { "privateAccount", "1" } }));
    EXPECT_EQ(driver->navigationStack(), std::vector<std::string> { "Edit Profile" });
    EXPECT_TRUE(driver->isTextVisible("Cancel"));
    EXPECT_TRUE(driver->isTextVisible("Save"));
    EXPECT_TRUE(driver->isTextVisible("Profile Icon"));
    // 10 points is the resting bottom inset; editing a field raises it, as the keyboard test
    // shows.
    EXPECT_EQ(table().contentInset().bottom, 10);
    EXPECT_EQ(table().numberOfRowsInSection(0), 1);
    EXPECT_EQ(table().numberOfRowsInSection(1), 11);
    // While the editor is open it is the data source's delegate, so the source's answers reach the
    // editor and not the page.
    EXPECT_EQ(source().delegate(), editor);

    struct Row {
        int row;
        double height;
        char const* caption;
    };
    // Odd rows are spacers with no caption. Each captioned row's caption must be on screen once
    // cell has scrolled its row into view.
    Row const rows[] = { { 0, 70, "Username" }, { 1, 2, nullptr }, { 2, 70, "Full Name" }, { 3, 2, nullptr }, { 4, 95, "About Me" },
        { 5, 2, nullptr }, { 6, 70, "Location" }, { 7, 2, nullptr }, { 8, 70, "Website" }, { 9, 2, nullptr }, { 10, 50, "Private Account" } };
    for (auto const& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(table().rectForRowAtIndexPath(IndexPath::forRow(r.row, 1)).height(), r.height);
        auto shown = cell(r.row);
        ASSERT_TRUE(shown);
        if (r.caption) {
            EXPECT_TRUE(driver->isTextVisible(r.caption)) << driver->describeScreen();
        }
    }
    EXPECT_EQ(table().rectForRowAtIndexPath(IndexPath::forRow(0, 0)).height(), 59);

    struct Field {
        std::shared_ptr<ProfileEditField> field;
        int tag;
        char const* text;
    };
    // Each field's tag is its row plus one: Username sits in row 0 with tag 1, and Location in row
    // 6 with tag 7.
    Field const fields[] = { { editor->username(), 1, "kim" }, { editor->fullname(), 3, "Kim K" }, { editor->location(), 7, "Oslo" },
        { editor->website(), 9, "kim.example" } };
    for (auto const& f : fields) {
        ASSERT_TRUE(f.field);
        EXPECT_EQ(f.field->tag(), f.tag);
        EXPECT_EQ(f.field->text(), f.text);
        EXPECT_EQ(f.field->returnKeyType(), ReturnKeyType::Done);
        // The text rect and the editing rect must match, so the text stays put when editing
        // begins.
        EXPECT_EQ(f.field->textRectForBounds(f.field->bounds()), (Rect { 8, 5, 274, 26 })) << "the text sits inside the grey well";
        EXPECT_EQ(f.field->editingRectForBounds(f.field->bounds()), (Rect { 8, 5, 274, 26 }));
    }
    ASSERT_TRUE(editor->aboutMe());
    EXPECT_EQ(editor->aboutMe()->text(), "Dark themes.");
    ASSERT_TRUE(editor->privateAccount());
    EXPECT_TRUE(editor->privateAccount()->isOn());

    auto avatar = editor->avatarView();
    ASSERT_TRUE(avatar);
    // Only the prefix is compared, because the address the avatar view loads may carry more after
    // the record's icon address.
    EXPECT_EQ(avatar->lastPathToNetworkImage().substr(0, std::string(kAvatar).size()), kAvatar);
    EXPECT_LT(avatar->maxAge(), 0) << "the avatar is loaded afresh every time";
}

// Runs one sequence on each of the five text editors: fill to one unit under the limit, add one
// unit, have one more refused, replace the last unit, and see an emoji counted as two units. The
// limits are 60, 60, 1500, 38 and 500.
TEST_F(ProfileEditTest, TextsStopAtTheirLimitsCountedInUtf16Units)
{
    openEditor();
    // Scrolling to About Me (row 4) and then Website (row 8) makes their editors exist before the
    // accessors below read them.
    cell(4);
    cell(8);
    struct Case {
        char const* name;
        std::function<std::string()> text;
        std::function<void(std::string)> set;
        std::function<bool(TextRange, std::string)> replace;
        std::shared_ptr<View> editorView;
        std::size_t limit;
    };
    // Wraps a field's accessors in closures so the text fields and the About Me text view can go
    // through one loop.
    auto fieldCase = [](char const* name, std::shared_ptr<ProfileEditField> field, std::size_t limit) {
        return Case { name, [field] { return field->text(); }, [field](std::string text) { field->setText(std::move(text)); },
            [field](TextRange range, std::string text) { return field->replaceCharacters(range, text); }, field, limit };
    };
    auto about = editor->aboutMe();
    std::vector<Case> const cases {
        fieldCase("Username", editor->username(), 60),
        fieldCase("Full Name", editor->fullname(), 60),
        fieldCase("Location", editor->location(), 1500),
        fieldCase("Website", editor->website(), 38),
        { "About Me", [about] { return about->text(); }, [about](std::string text) { about->setText(std::move(text)); },
            [about](TextRange range, std::string text) { return about->replaceCharacters(range, text); }, about, 500 },
    };
    std::string const emoji = "\xF0\x9F\x98\x80"; // two UTF-16 units
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.editorView->becomeFirstResponder());

        // Starting empty, with Website's limit of 38: typing 37 a's gives 37, b makes 38, and c
        // leaves it at 38.
        c.set("");
        driver->type(std::string(c.limit - 1, 'a'));
        EXPECT_EQ(c.text().size(), c.limit - 1) << "a paste under the limit goes in";
        driver->type("b");
        EXPECT_EQ(c.text().size(), c.limit) << "the last unit fits";
        driver->type("c");
        EXPECT_EQ(c.text().size(), c.limit) << "one more is refused";
        // Swapping one unit for one unit leaves the length at the limit, so the replacement is
        // accepted.
        EXPECT_TRUE(c.replace({ c.limit - 1, 1 }, "z")) << "replacing at the limit is allowed";
        EXPECT_EQ(c.text(), std::string(c.limit - 1, 'a') + "z");

        // At limit - 1, the two-unit emoji would make limit + 1 and is refused; at limit - 2 it
        // makes exactly the limit and goes in.
        c.set(std::string(c.limit - 1, 'a'));
        driver->type(emoji);
        EXPECT_EQ(c.text().size(), c.limit - 1) << "an emoji counts two";
        c.set(std::string(c.limit - 2, 'a'));
        driver->type(emoji);
        EXPECT_EQ(c.text(), std::string(c.limit - 2, 'a') + emoji);

        // "ab" plus limit - 1 x's would come to limit + 1, so the whole insertion is rejected.
        c.set("ab");
        driver->type(std::string(c.limit - 1, 'x'));
        EXPECT_EQ(c.text(), "ab") << "a paste over the limit is refused whole, not cut";
        c.editorView->resignFirstResponder();
    }
}

TEST_F(ProfileEditTest, EditingMakesRoomForTheKeyboardAndKeepsTheRowInView)
{
    openEditor();
    auto location = editor->location();
    ASSERT_TRUE(location) << "the Location row shows on a 480-point screen";
    // Starts at the top so the checks below show the editor itself scrolling the row into view.
    table().setContentOffset({ 0, 0 }, false);

    ASSERT_TRUE(driver->tap(*location));
    TouchDriver::wait(1);
    EXPECT_TRUE(location->isEditing());
    // While the keyboard is up, the bottom inset rises from its resting 10 to 226.
    EXPECT_EQ(table().contentInset().bottom, 226);
    Rect const row = table().rectForRowAtIndexPath(IndexPath::forRow(ProfileEditFields::kLocationRow, 1));
    // The visible bottom is the offset plus the table's height less the bottom inset; the half
    // point absorbs rounding.
    auto visibleBottom = [&] { return table().contentOffset().y + table().bounds().height() - table().contentInset().bottom; };
    EXPECT_LE(row.maxY(), visibleBottom() + 0.5) << "the row stands above the keyboard";

    // Every keystroke brings the row back.
    table().setContentOffset({ 0, 0 }, false);
    driver->type("O");
    TouchDriver::wait(1);
    EXPECT_LE(row.maxY(), visibleBottom() + 0.5);
    // The record's location evidently starts as "Lisbon", with the cursor at its end.
    EXPECT_EQ(location->text(), "LisbonO");

    driver->pressReturn();
    TouchDriver::wait(1);
    EXPECT_FALSE(location->isEditing());
    EXPECT_FALSE(Keyboard::shared().isVisible());
    // Return ends editing, hides the keyboard and brings the inset back to 10.
    EXPECT_EQ(table().contentInset().bottom, 10);

    // About Me makes room too, and nothing takes it back when it ends.
    table().setContentOffset({ 0, 0 }, false);
    auto about = editor->aboutMe();
    ASSERT_TRUE(about);
    ASSERT_TRUE(about->becomeFirstResponder());
    TouchDriver::wait(1);
    EXPECT_EQ(table().contentInset().bottom, 226);
    Rect const aboutRow = table().rectForRowAtIndexPath(IndexPath::forRow(ProfileEditFields::kAboutMeRow, 1));
    EXPECT_LE(aboutRow.maxY(), visibleBottom() + 0.5);
    about->resignFirstResponder();
    TouchDriver::wait(1);
    EXPECT_EQ(table().contentInset().bottom, 226);
}

// A fields-only save goes out the moment Save is tapped. Its success answer clears the pending
// marker, closes the editor and makes the page fetch the profile again.
TEST_F(ProfileEditTest, SaveWithoutAPhotoSendsTheFieldsAtOnceAndTheAnswerReloadsThePage)
{
    openEditor(userRecord({ { "id", "42" }, { "username", "kim" }, { "fullname", "Kim K" }, { "bio", "Dark." }, { "location", "Oslo" },
        { "website", "kim.example" }, { "privateAccount", "2" } }));
    ASSERT_TRUE(driver->tap(*editor->location()));
    driver->type(", Norway");
    driver->pressReturn();
    // The switch row lies below the screen, so it is scrolled to; that creates the switch so it
    // can be turned on.
    cell(ProfileEditFields::kPrivateAccountRow);
    ASSERT_TRUE(editor->privateAccount());
    editor->privateAccount()->setOn(true);

    ASSERT_TRUE(driver->tapText("Save"));
    auto request = lastSent("my.profile.edit");
    ASSERT_TRUE(request) << "no waiting without a photo";
    // The record's "2" becomes "1" once the switch is on. The bio is sent under the key aboutme,
    // and the typed suffix follows the location.
    EXPECT_EQ(ownFields(*request), (core_testing::Pairs { { "action", "my.profile.edit" }, { "username", "kim" }, { "fullname", "Kim K" }, { "aboutme", "Dark." }, { "location", "Oslo, Norway" }, { "website", "kim.example" }, { "privateAccount", "1" } }));
    EXPECT_FALSE(hasFilePart(*request));
    // Without a picture no overlay shows, and nothing is heard from the avatar notifications
    // afterwards.
    EXPECT_FALSE(editor->uploadHud()->isShowing());
    TouchDriver::wait(1);
    EXPECT_TRUE(heard.empty());

    // The marker is already set while the request is out, and the success answer clears it.
    EXPECT_TRUE(PendingProfileSave::isPending());
    answer(request, R"({"success":"1"})");
    EXPECT_FALSE(PendingProfileSave::isPending()) << "the save is done";
    TouchDriver::wait(1);
    EXPECT_EQ(presented(), nullptr) << "the page closed the editor";
    EXPECT_TRUE(lastSent("my.profile")) << "and asks for the profile again";
}

TEST_F(ProfileEditTest, RowsNeverShownSendTheRecordsValues)
{
    struct Case {
        char const* name;
        Json privateAccount;
        bool scrollToSwitch;
        char const* sent;
    };
    // Private Account is sent as "1" for on and "2" for off. An empty or missing value counts as
    // off and the number 1 counts as on, whether or not the switch was ever created.
    Case const cases[] = {
        { "private, row never shown", "1", false, "1" },
        { "public, row never shown", "2", false, "2" },
        { "empty, row never shown", "", false, "2" },
        { "missing, row never shown", nullptr, false, "2" },
        { "a number, row never shown", 1, false, "1" },
        { "private, switch shown", "1", true, "1" },
        { "missing, switch shown", nullptr, true, "2" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Json record = userRecord({ { "id", "42" }, { "username", "kim" }, { "website", "kim.example" } });
        // A null Json in a case means the key is removed from the record, not set to JSON null.
        if (c.privateAccount.is_null())
            record.erase("privateAccount");
        else
            record["privateAccount"] = c.privateAccount;
        openEditor(record);
        ASSERT_FALSE(editor->privateAccount()) << "the Private Account row lies below a 480-point screen";
        if (c.scrollToSwitch) {
            cell(ProfileEditFields::kPrivateAccountRow);
            ASSERT_TRUE(editor->privateAccount());
            // Once created, the switch shows the same reading of the record that the save sends.
            EXPECT_EQ(editor->privateAccount()->isOn(), std::string(c.sent) == "1");
        }
        // Calls saveProfile directly, since the Save button's request is the same.
        editor->saveProfile();
        auto request = lastSent("my.profile.edit");
        ASSERT_TRUE(request);
        EXPECT_EQ(field(*request, "privateAccount"), c.sent);
        EXPECT_EQ(field(*request, "website"), "kim.example");
        // "Night themes." is the bio that userRecord supplies; it goes unchanged because About Me
        // is never edited here.
        EXPECT_EQ(field(*request, "aboutme"), "Night themes.");
        // Closes the editor and pops the page so the next case opens a fresh pair.
        editor->cancelEditingProfile();
        TouchDriver::wait(1);
        navigator->stack()->popViewController(false);
        TouchDriver::wait(0.1);
    }
}

TEST_F(ProfileEditTest, APickedPhotoIsUploadedAfterTheOverlayShowsThenTheFieldsAreSaved)
{
    openEditor();
    pickPhoto();
    EXPECT_EQ(presented()->presentedViewController(), nullptr) << "the chooser closed";
    ASSERT_TRUE(editor->newIcon());
    EXPECT_TRUE(editor->hasChangedIcon());
    EXPECT_EQ(editor->newIcon()->pixelWidth(), 40);
    // The picked picture shows at once, and the avatar view no longer waits on its network image.
    EXPECT_EQ(editor->avatarView()->image(), editor->newIcon()) << "the avatar row shows the picked picture";
    EXPECT_FALSE(editor->avatarView()->isLoading());

    ASSERT_TRUE(driver->tapText("Save"));
    EXPECT_TRUE(editor->uploadHud()->isShowing());
    EXPECT_EQ(editor->uploadHud()->labelText(), "Uploading...");
    EXPECT_EQ(editor->uploadHud()->progress(), 0);
    EXPECT_EQ(editor->uploadHud()->mode(), ProgressOverlay::Mode::Determinate);
    // sent is empty because openEditor cleared it and the upload holds back for kUploadDelay.
    EXPECT_TRUE(sent.empty()) << "the upload waits a tenth of a second";
    TouchDriver::wait(ProfileEdit::kUploadDelay + 0.01);
    ASSERT_EQ(sent.size(), 1u);
    auto upload = sent.back();
    // The upload carries only the action among its plain fields; the picture goes as the last form
    // part.
    EXPECT_EQ(ownFields(*upload), (core_testing::Pairs { { "action", "my.profile.edit" } }));
    ASSERT_TRUE(hasFilePart(*upload));
    auto const& part = upload->formBody().parts().back();
    auto uploaded = Image::decode(part.value);
    ASSERT_TRUE(uploaded) << "the picture goes as PNG";
    EXPECT_EQ(uploaded->pixelWidth(), 40);
    // The test picture encodes positions in its pixels, so finding (39, 20) at (39, 20) shows the
    // picture went up neither scaled nor shifted.
    EXPECT_EQ(uploaded->pixelAt(39, 20), (Pixel { 39, 20, 255, 255 }));

    EXPECT_TRUE(PendingProfileSave::isPending()) << "written down as Save was pressed";
    answerUpload(upload, 200, std::string(R"({"success":"1","usericon":")") + kNewAvatar + R"("})");
    EXPECT_FALSE(editor->uploadHud()->isShowing());
    // Cleared comes first, then Updated with the address from the answer.
    EXPECT_EQ(heard, (std::vector<std::string> { "QVAccount_AvatarCleared", std::string("QVAccount_AvatarUpdated ") + kNewAvatar }));
    EXPECT_EQ(source().userIcon(), kNewAvatar);
    // The fields save is sent only after the upload is answered; the page has not been told yet.
    EXPECT_EQ(fieldSaves(), 1) << "the fields follow the accepted picture";
    // The picked picture is dropped once uploaded, but hasChangedIcon stays true.
    EXPECT_EQ(editor->newIcon(), nullptr);
    EXPECT_TRUE(editor->hasChangedIcon());

    // The service's answer to the fields is lost: Save again sends only them.
    sent.clear();
    ASSERT_TRUE(driver->tapText("Save"));
    EXPECT_EQ(uploads(), 0);
    EXPECT_EQ(fieldSaves(), 1);
}

// A 1280 x 960 picture comes out of the chooser as a 640 x 640 square, and that square is what
// gets uploaded.
TEST_F(ProfileEditTest, AFullSizePhotoIsUploadedAsASquareOfAtMost640Pixels)
{
    ASSERT_TRUE(files::writeAtomically(handsetPath(kPhoto), testing_support::coordinatePicture(1280, 960)));
    openEditor();
    pickPhoto();
    ASSERT_TRUE(editor->newIcon());
    // The square crop and the scaling happen on picking, so the stored icon is already 640 wide
    // before Save.
    EXPECT_EQ(editor->newIcon()->pixelWidth(), 640);
    auto upload = saveWithPhoto();
    ASSERT_TRUE(upload);
    ASSERT_TRUE(hasFilePart(*upload));
    auto uploaded = Image::decode(upload->formBody().parts().back().value);
    ASSERT_TRUE(uploaded);
    EXPECT_EQ(uploaded->pixelWidth(), 640);
    EXPECT_EQ(uploaded->pixelHeight(), 640);
}

TEST_F(ProfileEditTest, ARefusedUploadOffersRetryAndCancelKeepsThePicture)
{
    openEditor();
    pickPhoto();
    auto upload = saveWithPhoto();
    ASSERT_TRUE(upload);
    answerUpload(upload, 200, R"({"error":"Images can be at most 5 MB.","error_code":"104"})");
    // The alert text reads title, message and buttons; a refusal shows the service's own message
    // with Cancel and Retry.
    EXPECT_EQ(alertTexts(), std::vector<std::string> { "Error|Images can be at most 5 MB.|[Cancel][Retry]" });
    ASSERT_EQ(AlertView::visibleAlerts().size(), 1u);
    // The tag marks this as the upload-error alert, whose buttons lead to retrying or giving up.
    EXPECT_EQ(AlertView::visibleAlerts().back()->tag(), ProfileEdit::kUploadErrorAlertTag);
    EXPECT_FALSE(editor->uploadHud()->isShowing());
    // After a refused upload no fields are saved and no avatar notification goes out.
    EXPECT_EQ(fieldSaves(), 0);
    EXPECT_TRUE(heard.empty());

    // Retry sends the same picture at once, with no overlay.
    sent.clear();
    ASSERT_TRUE(TouchDriver::pressAlertButton("Retry"));
    ASSERT_EQ(uploads(), 1) << "no tenth of a second's wait";
    EXPECT_FALSE(editor->uploadHud()->isShowing());
    // The retry sends the very bytes of the first upload.
    EXPECT_EQ(sent.back()->formBody().parts().back().value, upload->formBody().parts().back().value);

    // The service cannot be reached: the same alert with our own words.
    auto retried = sent.back();
    // onFailed is the client's path for an unreachable service; here it is called by hand.
    retried->onFailed(retried);
    TouchDriver::wait(0.5);
    EXPECT_EQ(alertTexts(), std::vector<std::string> { std::string("Error|An error occurred and your icon could not be uploaded.|[Cancel][Retry]") });
    ASSERT_TRUE(TouchDriver::pressAlertButton("Cancel"));
    TouchDriver::wait(0.5);
    EXPECT_TRUE(alertTexts().empty());
    ASSERT_TRUE(editor->newIcon()) << "Cancel keeps the picture";
    EXPECT_EQ(editor->avatarView()->image(), editor->newIcon());

    // That upload may have reached the service before the line dropped: the
    // next Save first looks at the account's avatar, unchanged here, and
    // then uploads the picture again.
    sent.clear();
    ASSERT_TRUE(driver->tapText("Save"));
    TouchDriver::wait(ProfileEdit::kUploadDelay + 0.01);
    EXPECT_EQ(uploads(), 0);
    auto look = lastSent("my.profile");
    ASSERT_TRUE(look);
    // The answer repeats the account's current icon, which shows the dropped upload never landed,
    // so the editor uploads the picture again.
    answer(look, Json { { "id", "42" }, { "username", "kim" }, { "icon", source().userIcon() } }.dump());
    EXPECT_EQ(uploads(), 1) << "the next Save uploads it again";
    EXPECT_EQ(fieldSaves(), 0);
}

// A 200 answer that is a JSON object counts as done even without a usericon text: the fields are
// saved and the picture dropped, yet nothing is heard and the icon stays. Every other answer,
// including an error status or a non-object, raises the upload alert and keeps the picture.
TEST_F(ProfileEditTest, AnswersThatDoNotConfirmThePictureKeepTheOldAvatar)
{
    struct Case {
        char const* name;
        int status;
        std::string body;
        bool failed;
    };
    Case const cases[] = {
        { "an HTML error page", 500, "<html><body><h1>Internal Server Error</h1></body></html>", true },
        { "an HTML page with success status", 200, "<html><body>Welcome</body></html>", true },
        { "a JSON list", 200, R"(["usericon"])", true },
        { "cut-off JSON", 200, R"({"usericon":"http://127.)", true },
        { "an empty body", 200, "", true },
        { "an error status without error", 413, R"({"usericon":"http://127.0.0.1:9/x.png"})", true },
        { "an object without usericon", 200, R"({"success":"1"})", false },
        { "a usericon that is no text", 200, R"({"success":"1","usericon":["a"]})", false },
    };
    // Taken once before the loop; every case must leave the data source's icon at this value.
    std::string const heldAvatar = source().userIcon();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        openEditor();
        pickPhoto();
        auto upload = saveWithPhoto();
        ASSERT_TRUE(upload);
        // Cleared so fieldSaves counts only what the answer itself triggers.
        sent.clear();
        answerUpload(upload, c.status, c.body);
        EXPECT_FALSE(editor->uploadHud()->isShowing());
        EXPECT_TRUE(heard.empty()) << "no notification";
        EXPECT_EQ(source().userIcon(), heldAvatar);
        if (c.failed) {
            EXPECT_EQ(alertTexts(), std::vector<std::string> { std::string("Error|An error occurred and your icon could not be uploaded.|[Cancel][Retry]") });
            EXPECT_EQ(fieldSaves(), 0);
            EXPECT_TRUE(editor->newIcon()) << "the picture stays for another try";
            // The alert is dismissed before the editor closes for the next case.
            TouchDriver::pressAlertButton("Cancel");
            TouchDriver::wait(0.5);
        } else {
            EXPECT_TRUE(alertTexts().empty());
            EXPECT_EQ(fieldSaves(), 1) << "the fields are saved";
            EXPECT_FALSE(editor->newIcon());
        }
        editor->cancelEditingProfile();
        TouchDriver::wait(1);
        navigator->stack()->popViewController(false);
        TouchDriver::wait(0.1);
    }
}

TEST_F(ProfileEditTest, ClosingTheEditorStopsItsUpload)
{
    openEditor();
    pickPhoto();
    auto first = saveWithPhoto();
    ASSERT_TRUE(first);
    // The error answer raises the upload alert, and Retry sends the upload again without the
    // overlay.
    answerUpload(first, 200, R"({"error":"Try again."})");
    ASSERT_TRUE(TouchDriver::pressAlertButton("Retry"));
    auto retried = sent.back();
    ASSERT_TRUE(editor->isUploading());
    // What the HTTP client would call had the answer already been on its way.
    auto const onItsWay = retried->onFinished;
    ASSERT_TRUE(onItsWay);

    // The retried upload runs without the overlay, so Cancel can be tapped.
    std::weak_ptr<ProfileEdit> closed = editor;
    ASSERT_TRUE(driver->tapText("Cancel")) << driver->describeScreen();
    TouchDriver::wait(1);
    EXPECT_EQ(presented(), nullptr);
    EXPECT_TRUE(retried->isCancelled());
    EXPECT_FALSE(editor->isUploading());
    // Closing removes the overlay from the window even though it was not showing.
    EXPECT_EQ(editor->uploadHud()->superview(), nullptr) << "the overlay left the window";

    // Even an answer that was already on its way reaches nobody.
    sent.clear();
    retried->response().statusCode = 200;
    retried->response().body = std::string(R"({"usericon":")") + kNewAvatar + R"("})";
    // Calling the saved callback after the close must send nothing, notify nothing and raise no
    // alert.
    onItsWay(retried);
    TouchDriver::wait(0.5);
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(alertTexts().empty());
    editor.reset();
    EXPECT_TRUE(closed.expired()) << "nothing keeps the closed editor";
}

TEST_F(ProfileEditTest, CancelSendsNothingAndKeepsThePage)
{
    openEditor();
    ASSERT_TRUE(driver->tap(*editor->username()));
    // The username now reads "kimberly", an edit that Cancel must throw away without sending it.
    driver->type("berly");
    ASSERT_TRUE(driver->tapText("Cancel"));
    TouchDriver::wait(1);
    EXPECT_EQ(presented(), nullptr);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(editor->uploadHud()->superview(), nullptr);
    // The page's own table still has its 7 rows in section 0.
    EXPECT_EQ(profileTable().numberOfRowsInSection(0), 7);
    EXPECT_FALSE(PendingProfileSave::isPending());
}

TEST_F(ProfileEditTest, SignedOutTheUploadAsksForASignInWithoutTheOverlay)
{
    openEditor();
    pickPhoto();
    // The sign-out comes after picking. The wait lets it settle, and both logs are cleared so only
    // the save's effects are counted.
    source().signOut();
    TouchDriver::wait(1);
    sent.clear();
    core_testing::forgetSignInAsks();

    editor->saveProfile();
    TouchDriver::wait(1);
    EXPECT_FALSE(editor->uploadHud()->isShowing());
    EXPECT_EQ(uploads(), 0);
    // The save asks for a sign-in exactly once instead of showing the overlay or uploading.
    EXPECT_EQ(core_testing::signInAsks().size(), 1u);
    EXPECT_FALSE(editor->isUploading());
    ASSERT_TRUE(editor->newIcon()) << "the picture waits for the next Save";
}

TEST_F(ProfileEditTest, WithoutACameraTheAvatarRowOpensThePhotoFolderAndCancelChangesNothing)
{
    openEditor();
    ASSERT_TRUE(driver->tap(*cell(0, 0)));
    TouchDriver::wait(1);
    // Without a camera, no sheet is shown and the picker opens directly.
    EXPECT_TRUE(ActionSheet::visibleSheets().empty());
    auto picker = ImagePickerController::onScreen(driver->presentedChain());
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->allowsEditing()) << "the square crop";
    EXPECT_EQ(picker->shownPicturePaths(), std::vector<std::string> { kPhoto });
    EXPECT_FALSE(table().indexPathForSelectedRow()) << "the tapped row is deselected";

    // Kept so the check after Cancel can show the row still has the same cell.
    auto avatarCell = cell(0, 0);
    ASSERT_TRUE(driver->tapText("Cancel"));
    TouchDriver::wait(1);
    EXPECT_FALSE(ImagePickerController::onScreen(driver->presentedChain()));
    EXPECT_FALSE(editor->hasChangedIcon());
    EXPECT_EQ(cell(0, 0), avatarCell);
    EXPECT_TRUE(presented()) << "the editor stays";
}

TEST_F(ProfileEditTest, WithACameraASheetOffersBothSources)
{
    openEditor(userRecord({ { "id", "42" }, { "username", "kim" } }), std::make_shared<ProfilePageWithCamera>());
    struct Case {
        char const* button;
        bool opensChooser;
    };
    // Each button is pressed on a fresh sheet; Cancel closes the sheet without opening a chooser.
    Case const cases[] = { { "Cancel", false }, { "Choose from Library", true }, { "Take Photo", true } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(driver->tap(*cell(0, 0)));
        TouchDriver::wait(1);
        auto sheets = ActionSheet::visibleSheets();
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(sheets.back()->title(), "");
        EXPECT_EQ(sheets.back()->buttonTitles(), (std::vector<std::string> { "Take Photo", "Choose from Library", "Cancel" }));
        ASSERT_TRUE(TouchDriver::pressAlertButton(c.button));
        TouchDriver::wait(1);
        auto picker = ImagePickerController::onScreen(driver->presentedChain());
        EXPECT_EQ(picker != nullptr, c.opensChooser);
        if (!picker)
            continue;
        // There is no camera after all: the photo folder stands in.
        EXPECT_EQ(picker->sourceType(), ImagePickerSourceType::PhotoLibrary);
        // Closes the chooser so the next case starts from the editor again.
        ASSERT_TRUE(driver->tapText("Cancel"));
        TouchDriver::wait(1);
    }
}

TEST_F(ProfileEditTest, RowsScrolledAwayAndBackKeepTheirOwnContent)
{
    openEditor();
    ASSERT_TRUE(driver->tap(*editor->username()));
    driver->type("berly");
    driver->pressReturn();
    auto avatarCell = cell(0, 0);
    auto usernameCell = cell(ProfileEditFields::kUsernameRow);
    // Scrolling to the last field row pushes the avatar row off the top.
    cell(ProfileEditFields::kPrivateAccountRow);
    EXPECT_FALSE(table().cellForRowAtIndexPath(IndexPath::forRow(0, 0))) << "the avatar row scrolled away";
    // The rows come back with the very cells they had, so the username field keeps both its cell
    // and its edited text.
    EXPECT_EQ(cell(ProfileEditFields::kUsernameRow), usernameCell);
    EXPECT_EQ(cell(0, 0), avatarCell);
    EXPECT_EQ(editor->username()->text(), "kimberly");
    EXPECT_EQ(editor->username()->superview(), usernameCell->contentView());
    EXPECT_TRUE(driver->isTextVisible("Profile Icon"));
}

TEST_F(ProfileEditTest, AFieldsSaveThatFailsLeavesTheEditsForAnotherSave)
{
    openEditor();
    ASSERT_TRUE(driver->tap(*editor->fullname()));
    driver->type(" II");
    driver->pressReturn();
    // Both a refusal and an unreachable service show an alert with OK only. The editor stays open
    // with the edit in place, ready for another Save.
    struct Case {
        char const* name;
        std::function<void(std::shared_ptr<HttpRequest> const&)> answer;
        std::string alert;
    };
    std::vector<Case> const cases {
        { "the service refuses", [this](std::shared_ptr<HttpRequest> const& request) { answer(request, R"({"error":"That username is already taken.","error_code":"104"})"); },
            "Error|That username is already taken.|[OK]" },
        { "the service cannot be reached", [this](std::shared_ptr<HttpRequest> const& request) { fail(request); },
            std::string("Error|") + DataSource::kConnectionFailedMessage + "|[OK]" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        ASSERT_TRUE(driver->tapText("Save"));
        auto request = lastSent("my.profile.edit");
        ASSERT_TRUE(request);
        c.answer(request);
        TouchDriver::wait(0.5);
        EXPECT_EQ(alertTexts(), std::vector<std::string> { c.alert });
        ASSERT_TRUE(TouchDriver::pressAlertButton("OK"));
        TouchDriver::wait(0.5);
        EXPECT_TRUE(presented()) << "the editor stays open";
        // userRecord's full name, "Night Owl", with the typed " II" after it.
        EXPECT_EQ(editor->fullname()->text(), "Night Owl II");
    }
    sent.clear();
    ASSERT_TRUE(driver->tapText("Save"));
    ASSERT_TRUE(lastSent("my.profile.edit"));
    // The save after both failures still carries the edited full name.
    EXPECT_EQ(field(*lastSent("my.profile.edit"), "fullname"), "Night Owl II");
}
