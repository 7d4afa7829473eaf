// The profile page and its editor against the real local theme service: told
// to drop the avatar upload's answer, the service may or may not have taken
// the picture, and Retry uploads it only when it has not; told to hold a
// hostile bio, the page opens with it bounded.
#include "ProfilesFixture.h"

#include "Classes/profiles/ProfileEdit.h"
#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/DisplayText.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/FixedTextMeasurer.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Renderer.h"
#include "tests/support/CountingMeasurer.h"
#include "tests/support/TestPictures.h"
#include "tests/support/ThemeServiceProcess.h"

#include <httplib.h>

#include <gtest/gtest.h>

using namespace platform;
using core_testing::alertTexts;

namespace {

constexpr char const* kPhoto = "/private/var/mobile/Media/DCIM/100APPLE/IMG_0001.PNG";

class ProfileEditAgainstService : public profiles_testing::ProfilesFixture {
protected:
    testing_support::ThemeServiceProcess service;
    std::shared_ptr<ProfileEdit> editor;

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(service.start(&error)) << error;
        ProfilesFixture::SetUp();
        ASSERT_TRUE(service.installAppSettings(handset.root(), &error)) << error;
        // From here on the requests go to the service.
        DataSource::resetForTesting();
        ASSERT_TRUE(source().loginWithUsername("demo", "themes"));
        ASSERT_TRUE(RunLoop::main().runUntil([] { return source().isLoggedIn(); }, 60));
        auto photo = handsetPath(kPhoto);
        files::createFolder(photo.parent_path());
        ASSERT_TRUE(files::writeAtomically(photo, testing_support::coordinatePicture(40, 40)));
    }

    void TearDown() override
    {
        editor.reset();
        ProfilesFixture::TearDown();
    }

    Json control(std::string const& path, Json const& body)
    {
        httplib::Client client(service.host(), service.port());
        auto result = client.Post(path.c_str(), writeJson(body), "application/json");
        return result ? parseJson(result->body).value_or(Json()) : Json();
    }

    // The profile edits the service received: those carrying a picture and
    // those carrying only the fields.
    struct Edits {
        int uploads { 0 };
        int fieldSaves { 0 };
    };
    Edits receivedEdits()
    {
        httplib::Client client(service.host(), service.port());
        auto result = client.Get("/test/journal");
        Json const journal = parseJson(result ? result->body : "").value_or(Json::object());
        Edits edits;
        for (auto const& request : journal.value("requests", Json::array())) {
            bool isEdit = false;
            bool hasPicture = false;
            for (auto const& field : request["fields"]) {
                isEdit = isEdit || (field.value("name", "") == "action" && field.value("value", "") == "my.profile.edit");
                hasPicture = hasPicture || (field.value("name", "") == "icon" && field.contains("file"));
            }
            if (isEdit)
                ++(hasPicture ? edits.uploads : edits.fieldSaves);
        }
        return edits;
    }

    // The account's own page from the service, its Edit button, then a
    // picture picked for the avatar.
    void openEditorWithAPickedPhoto()
    {
        openProfile(std::nullopt);
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return page->infoLoaded() && page->barButton(); }, 30)) << driver->describeScreen();
        editor = tapEdit();
        ASSERT_TRUE(editor);
        auto avatarRow = editor->infoTableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 0));
        ASSERT_TRUE(avatarRow);
        ASSERT_TRUE(driver->tap(*avatarRow));
        TouchDriver::wait(1);
        chooseFirstPhoto();
        ASSERT_TRUE(editor->newIcon());
    }
};

}

// Whether the first upload reached the service or not, the service ends up
// with the picture once and the fields once, and the account shows the
// address the service gave the picture.
TEST_F(ProfileEditAgainstService, AnAvatarTheServiceTookBeforeItsAnswerWasCutIsNotUploadedAgain)
{
    struct Case {
        char const* name;
        char const* mode;
        int uploads;
    };
    Case const cases[] = {
        { "taken, then the answer cut", "cut-after-saving", 1 },
        { "the connection dropped before the service took it", "close", 2 },
    };
    std::string const failed = std::string("Error|") + ProfileEdit::kUploadFailedMessage + "|[Cancel][Retry]";
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // The editor of the case before has gone, and its page with it.
        TouchDriver::wait(1);
        ASSERT_FALSE(presented());
        if (page)
            navigator->stack()->popToRootViewController(false);
        RunLoop::main().runUntil([] { return !HttpClient::shared().hasUnansweredRequests(); }, 30);
        ASSERT_NO_FATAL_FAILURE(openEditorWithAPickedPhoto());
        std::string const iconBefore = source().userIcon();
        control("/test/journal/clear", Json::object());
        control("/test/fail", { { "count", 1 }, { "mode", c.mode }, { "action", "my.profile.edit" } });

        ASSERT_TRUE(driver->tapText("Save"));
        // The upload starts a tenth of a second later on the handset's clock.
        TouchDriver::wait(ProfileEdit::kUploadDelay + 0.01);
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return alertTexts() == std::vector<std::string> { failed }; }, 60))
            << ::testing::PrintToString(alertTexts()) << ::testing::PrintToString(DeviceLog::shared().recentLines());
        EXPECT_EQ(receivedEdits().uploads, 1);

        ASSERT_TRUE(TouchDriver::pressAlertButton("Retry"));
        ASSERT_TRUE(RunLoop::main().runUntil([] { return !PendingProfileSave::isPending(); }, 30))
            << "the save was not finished\n"
            << ::testing::PrintToString(alertTexts());
        Edits const received = receivedEdits();
        EXPECT_EQ(received.uploads, c.uploads);
        EXPECT_EQ(received.fieldSaves, 1);
        EXPECT_TRUE(alertTexts().empty()) << ::testing::PrintToString(alertTexts());
        EXPECT_NE(source().userIcon(), iconBefore) << "the account shows the new avatar";
        EXPECT_FALSE(editor->newIcon());
        editor.reset();
    }
}

// A bio no editing form lets through, which the service is told to hold:
// one letter under fifty thousand combining accents. Laid out whole, such a
// text held the main loop for close to a minute as the page opened. The
// bio row is measured, and the page drawn, with the letter and a few of its
// accents; the text view keeps the bio as it came.
TEST_F(ProfileEditAgainstService, ABioOfFiftyThousandAccentsIsMeasuredAndDrawnWithAFew)
{
    std::string const accent = "\u0301";
    std::string hostile = "a";
    for (int i = 0; i < 50'000; ++i)
        hostile += accent;
    ASSERT_TRUE(control("/test/texts", { { "user", "demo" }, { "bio", hostile } }).value("set", false));
    auto counting = std::make_shared<testing_support::CountingMeasurer>(std::make_shared<FixedTextMeasurer>(), accent);
    TextMeasurer::replaceForTesting(counting);

    openProfile(std::nullopt);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return page->infoLoaded(); }, 60)) << driver->describeScreen();
    EXPECT_EQ(page->userData().bio, hostile);
    EXPECT_EQ(page->descriptionHeight(), ProfileViewerController::kMinimumBioHeight) << "one line: the letter under its accents";
    auto bio = profileCell(2);
    ASSERT_TRUE(bio);
    EXPECT_EQ(bio->descriptionLabel()->text(), hostile);

    int const beforeDrawing = counting->measurements;
    ASSERT_TRUE(Renderer::render(*window));
    EXPECT_GT(counting->measurements, beforeDrawing) << "the text view measures its content as it draws";

    EXPECT_LE(counting->longestRun, kMostMarksPerCharacter) << "no measurement got more accents in a row than a letter keeps";
    EXPECT_LE(counting->longest, 3 * kLongestText);
    TextMeasurer::replaceForTesting(std::make_shared<FixedTextMeasurer>());
}
