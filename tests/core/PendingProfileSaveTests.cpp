// A profile save is two requests; what an app ended between them left is
// finished at the next sign-in.
#include "CoreFixture.h"

#include "Classes/core/PendingProfileSave.h"
#include "platform/foundation/SecureStore.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpRequest.h"

#include <gtest/gtest.h>

namespace {

// An answer that does not say the service took anything.
struct FailedAnswer {
    char const* what;
    int status;
    char const* body;
};

class PendingProfileSaveTest : public core_testing::DataSourceFixture {
protected:
    static PendingProfileSave::Edits edits()
    {
        return { "kim2", "Kim Park", "Themes at night", "Oslo", "http://kim.example", true };
    }

    // Signs in as user 42, keeping what the sign-in sends after it.
    void signInAs42()
    {
        source().loginWithUsername("kim", "hunter2");
        auto login = sent.back();
        sent.clear();
        answer(login, R"({"success":"TOKEN-1","userID":"42","username":"kim","usericon":"http://i/old.png"})");
    }

    // Answers a request that its own callbacks take, not the reply router.
    static void answerDirectly(std::shared_ptr<platform::HttpRequest> const& request, int status, std::string body)
    {
        request->response().statusCode = status;
        request->response().body = std::move(body);
        request->onFinished(request);
    }

    // Signed in as user 42 (avatar "http://i/old.png"), Save with a new
    // avatar is pressed and the app ends before anything is answered; at the
    // next sign-in the save first looks at the account's avatar. Answers
    // that look, with `sent` cleared of it.
    std::shared_ptr<platform::HttpRequest> saveThenStartAgain()
    {
        auto const avatar = platform::Image::blank(40, 40);
        PendingProfileSave::forget();
        freshDataSource();
        signInAs42();
        PendingProfileSave::begin("42", edits(), avatar.get());
        freshDataSource();
        signInAs42();
        auto look = lastSent("my.profile");
        sent.clear();
        return look;
    }

    static bool hasFilePart(platform::HttpRequest const& request)
    {
        for (auto const& part : request.formBody().parts()) {
            if (part.isFile)
                return true;
        }
        return false;
    }
};

TEST_F(PendingProfileSaveTest, TheTextThatNeverWentAfterALandedAvatarGoesAtTheNextSignIn)
{
    auto const avatar = platform::Image::blank(40, 40);
    PendingProfileSave::begin("42", edits(), avatar.get());
    PendingProfileSave::avatarSaved(); // the app ended here

    signInAs42();
    auto request = lastSent("my.profile.edit");
    ASSERT_TRUE(request);
    EXPECT_FALSE(hasFilePart(*request)) << "the avatar is not sent again";
    for (auto const& [name, value] : std::vector<std::pair<std::string, std::string>> {
             { "username", "kim2" }, { "fullname", "Kim Park" }, { "aboutme", "Themes at night" }, { "location", "Oslo" }, { "website", "http://kim.example" }, { "privateAccount", "1" } })
        EXPECT_EQ(field(*request, name), value) << name;

    answerDirectly(request, 200, R"({"success":"1"})");
    EXPECT_FALSE(PendingProfileSave::isPending());
    EXPECT_EQ(source().userName(), "kim2");
}

TEST_F(PendingProfileSaveTest, ASaveOfWhichNothingLandedSendsTheAvatarThenTheTextAndKeepsTheNewAvatar)
{
    auto look = saveThenStartAgain();
    ASSERT_TRUE(look);
    // The account's avatar is still the one from before the save.
    answerDirectly(look, 200, R"({"id":"42","username":"kim","icon":"http://i/old.png"})");
    ASSERT_EQ(sent.size(), 1u);
    auto upload = sent.back();
    ASSERT_TRUE(hasFilePart(*upload));
    sent.clear();
    answerDirectly(upload, 200, R"({"success":"1","usericon":"http://i/new.png"})");
    EXPECT_EQ(source().userIcon(), "http://i/new.png");
    EXPECT_EQ(platform::SecureStore::shared().get("userIcon"), "http://i/new.png") << "the next start shows the avatar the service holds";

    auto text = lastSent("my.profile.edit");
    ASSERT_TRUE(text);
    EXPECT_FALSE(hasFilePart(*text));
    answerDirectly(text, 200, R"({"success":"1"})");
    EXPECT_FALSE(PendingProfileSave::isPending());
}

// The service took the avatar, and the app ended before its answer came:
// the account's avatar address has changed, so only the text goes.
TEST_F(PendingProfileSaveTest, AnAvatarTheServiceTookBeforeTheAppEndedIsNotUploadedAgain)
{
    auto look = saveThenStartAgain();
    ASSERT_TRUE(look);
    answerDirectly(look, 200, R"({"id":"42","username":"kim","icon":"http://i/landed.png"})");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(hasFilePart(*sent.back())) << "the avatar is not sent again";
    EXPECT_EQ(field(*sent.back(), "action"), "my.profile.edit");
    EXPECT_EQ(source().userIcon(), "http://i/landed.png");
    answerDirectly(sent.back(), 200, R"({"success":"1"})");
    EXPECT_FALSE(PendingProfileSave::isPending());
}

// Whether the avatar landed cannot be told: nothing is sent blind, and the
// save waits for the next start.
TEST_F(PendingProfileSaveTest, ALookThatGetsNoAnswerSendsNothingAndKeepsTheSave)
{
    FailedAnswer const cases[] = {
        { "a server error", 500, "<html>Internal Server Error</html>" },
        { "an answer cut short", 200, R"({"ic)" },
        { "the service's error", 200, R"({"error":"Try again later.","error_code":"104"})" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto look = saveThenStartAgain();
        ASSERT_TRUE(look);
        answerDirectly(look, c.status, c.body);
        EXPECT_TRUE(sent.empty());
        EXPECT_TRUE(PendingProfileSave::isPending());
    }
}

TEST_F(PendingProfileSaveTest, ASaveTheServiceDidNotTakeWaitsForTheNextStartAndAnotherAccountsIsDropped)
{
    FailedAnswer const cases[] = {
        { "a server error", 500, "<html>Internal Server Error</html>" },
        { "a refusal", 200, R"({"error":"Try again later."})" },
        { "an answer cut short", 200, R"({"succ)" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        freshDataSource();
        PendingProfileSave::begin("42", edits(), nullptr);
        signInAs42();
        auto request = lastSent("my.profile.edit");
        ASSERT_TRUE(request);
        answerDirectly(request, c.status, c.body);
        EXPECT_TRUE(PendingProfileSave::isPending());
    }

    freshDataSource();
    PendingProfileSave::begin("7", edits(), nullptr);
    signInAs42();
    EXPECT_FALSE(lastSent("my.profile.edit")) << "user 7's edits are not made to user 42";
    EXPECT_FALSE(PendingProfileSave::isPending());
}

}
