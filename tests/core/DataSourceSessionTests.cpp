/*
 * Tests how the data source restores, starts and ends a signed-in session. Each test drives the
 * fixture's source() with recording screens, then checks the requests captured in sent, the
 * sign-in asks, and the secure store and preferences. A stored session is the values token,
 * userID, username and verify, plus userIcon; it is used only when verify equals verificationValue
 * of the other three. Advancing the handset clock fires the delayed tab reset that a sign-out
 * schedules.
 */
#include "CoreFixture.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SecureStore.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <map>

using namespace core_testing;

namespace {

class DataSourceSession : public DataSourceFixture { };

using Items = std::map<std::string, std::string>;

// Each case starts from an empty private folder, a reset secure store and preferences, and a fresh
// data source, so no earlier case's session or migration carries over.
TEST_F(DataSourceSession, TheStoredSessionSignsInByTokenOnlyWhenItIsIntactOtherwiseTheSignInScreenShows)
{
    // Built from T0K, 42 and kim. In the "name changed" case the same value sits next to username
    // eve, so it no longer matches and the session is refused.
    std::string const good = DataSource::sharedDataSource().verificationValue("T0K", "42", "kim");
    struct Case {
        char const* name;
        Items secure;
        Items preferences;
        bool tokenSignIn;
    } const cases[] = {
        { "nothing stored", {}, {}, false },
        { "an empty token", { { "token", "" }, { "userID", "42" }, { "username", "kim" }, { "verify", good } }, {}, false },
        { "a verification value that does not match", { { "token", "T0K" }, { "userID", "42" }, { "username", "kim" }, { "verify", "forged" } }, {}, false },
        { "a name changed behind our back", { { "token", "T0K" }, { "userID", "42" }, { "username", "eve" }, { "verify", good } }, {}, false },
        { "an intact session", { { "token", "T0K" }, { "userID", "42" }, { "username", "kim" }, { "userIcon", "http://i/k.png" }, { "verify", good } }, {}, true },
        { "a session an earlier installation kept in the preferences", {},
            { { "token", "T0K" }, { "userID", "42" }, { "username", "kim" }, { "userIcon", "http://i/k.png" }, { "verify", good } }, true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(handset.root() / "private");
        platform::SecureStore::resetForTesting();
        platform::UserDefaults::resetForTesting();
        freshDataSource();
        // The values are written after freshDataSource(), so the source has to find them when the
        // featured request arrives.
        for (auto const& [name, value] : c.secure)
            platform::SecureStore::shared().set(name, value);
        for (auto const& [name, value] : c.preferences)
            platform::UserDefaults::standard().set(name, value);

        auto screen = std::make_shared<RecordingScreen>();
        // Returns false in every case: the screen's request is held back for either the sign-in
        // screen or a token sign-in.
        EXPECT_FALSE(source().getBrowseFeatured(screen, "1", "20")) << "the screen's own request is never sent";

        // Refused session: nothing goes out, and exactly one sign-in ask is made, whose weak
        // caller locks to this screen.
        if (!c.tokenSignIn) {
            EXPECT_TRUE(sent.empty());
            auto const asks = signInAsks();
            ASSERT_EQ(asks.size(), 1u);
            EXPECT_EQ(asks[0].reason, SignInReason::RequestWhileSignedOut) << "shown with the entrance animation";
            EXPECT_EQ(asks[0].caller.lock(), screen);
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(signInAsks().empty());
        // ownFields gives the login's own pairs in order, ending with u set to the stored user ID;
        // signing fields are checked separately below.
        EXPECT_EQ(ownFields(*sent[0]), (Pairs { { "action", "login" }, { "dev_identifier", DataSource::deviceUniqueIdentifier() }, { "dev_model", "iPhone4,1" }, { "dev_name", "Kim's iPhone" }, { "dev_version", "5.1.1" }, { "dev_modified", "1" }, { "u", "42" } }));
        auto const fields = fieldsOf(*sent[0]);
        // The signing step adds t from the restored token, so the login must not add a t of its
        // own.
        EXPECT_EQ(std::count_if(fields.begin(), fields.end(), [](auto const& f) { return f.first == "t"; }), 1) << "never a second token";
        EXPECT_EQ(field(*sent[0], "t"), "T0K");
        EXPECT_EQ(tagName(*sent[0]), "Login");
        EXPECT_TRUE(tagOf(*sent[0]).tokenLogin);
        // The name and icon come from the store straight away, but successToken stays empty until
        // the login answer arrives.
        EXPECT_FALSE(source().successToken()) << "held only once the service agrees";
        EXPECT_EQ(source().userName(), "kim");
        EXPECT_EQ(source().userIcon(), "http://i/k.png");
        // Whatever the preferences held is in the secure store now, and only there.
        EXPECT_EQ(platform::SecureStore::shared().get("token"), "T0K");
        // In the preferences case the session moves to the secure store and its keys are removed
        // from the preferences.
        EXPECT_EQ(platform::UserDefaults::standard().object("token"), nullptr);
        EXPECT_EQ(platform::UserDefaults::standard().object("verify"), nullptr);
    }
}

TEST_F(DataSourceSession, WhileASignInIsOutNoSecondOneStarts)
{
    std::string const good = source().verificationValue("T0K", "42", "kim");
    for (auto const& [name, value] : Items { { "token", "T0K" }, { "userID", "42" }, { "username", "kim" }, { "verify", good } })
        platform::SecureStore::shared().set(name, value);

    auto first = std::make_shared<RecordingScreen>();
    auto second = std::make_shared<RecordingScreen>();
    EXPECT_FALSE(source().getBrowseFeatured(first, "1", "20"));
    ASSERT_EQ(countSent("login"), 1);
    // isSigningIn stays true from the token login until its answer, and any other sign-in attempt
    // is dropped during that time.
    EXPECT_TRUE(source().isSigningIn());

    // Another screen's request, and the start's own sign-in, find it out.
    EXPECT_FALSE(source().getThemeInfo(second, "101"));
    source().loginFromSender(second);
    EXPECT_EQ(countSent("login"), 1);
    EXPECT_TRUE(signInAsks().empty());

    // Once it is answered, a later request may sign in again.
    fail(lastSent("login"));
    EXPECT_FALSE(source().isSigningIn());
    sent.clear();
    for (auto const& [name, value] : Items { { "token", "T0K" }, { "userID", "42" }, { "username", "kim" }, { "verify", good } })
        platform::SecureStore::shared().set(name, value);
    source().loginFromSender(second);
    EXPECT_EQ(countSent("login"), 1);
}

TEST_F(DataSourceSession, ASuccessfulSignInStoresTheSessionAndTellsTheDelegate)
{
    auto screen = std::make_shared<RecordingScreen>();
    source().setDelegate(screen);
    std::vector<std::string> avatars;
    auto observer = std::make_shared<int>(0);
    platform::NotificationCenter::shared().addObserver(observer, "QVAccount_AvatarUpdated",
        [&](platform::Notification const& note) { avatars.push_back(std::any_cast<std::string>(note.object)); });

    // Returns true because a login was sent. The password goes into the pairs raw, and any
    // escaping happens only in the encoded body.
    ASSERT_TRUE(source().loginWithUsername("kim", "pass&word"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(ownFields(*sent[0]).back(), (std::pair<std::string, std::string> { "p", "pass&word" }));
    EXPECT_EQ(field(*sent[0], "t"), "(absent)");
    // userID arrives as a number and must read back as "42"; syncapps "1" gives syncApps true, and
    // syncapps_asked "2" is expected to give false.
    answer(sent[0], R"({"success":"S3SSION","userID":42,"username":"kim","usericon":"http://i/k.png","syncapps":"1","syncapps_asked":"2"})");
    // The delegate call and the avatar notification wait on the main run loop, so they are heard
    // only after runPending.
    platform::RunLoop::main().runPending();

    EXPECT_EQ(screen->heard, (std::vector<std::string> { "didGetLoginResponse:yes,(none)" }));
    EXPECT_TRUE(source().isLoggedIn());
    EXPECT_EQ(source().userID(), "42") << "a number reads as text";
    EXPECT_TRUE(source().syncApps());
    EXPECT_FALSE(source().syncAppsAsked());
    EXPECT_EQ(avatars, (std::vector<std::string> { "http://i/k.png" }));

    auto& store = platform::SecureStore::shared();
    EXPECT_EQ(store.get("token"), "S3SSION");
    // verify is recomputed from the new token, so the stored session passes the intact check on
    // the next start.
    EXPECT_EQ(store.get("verify"), source().verificationValue("S3SSION", "42", "kim"));

    // A second sign-in while one is held sends nothing.
    EXPECT_FALSE(source().loginWithUsername("kim", "again"));
    EXPECT_EQ(sent.size(), 1u);

    // Neither the answer nor the password ever reached the log.
    for (auto const& line : platform::DeviceLog::shared().recentLines()) {
        EXPECT_EQ(line.find("S3SSION"), std::string::npos) << line;
        EXPECT_EQ(line.find("pass&word"), std::string::npos) << line;
    }
}

TEST_F(DataSourceSession, SignOutForgetsTheSessionButKeepsTheAvatar)
{
    // The fixture's signIn leaves nothing in sent; only the logout request is expected afterwards.
    signIn("TOKEN-9");
    source().signOut();

    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(field(*sent[0], "action"), "logout");
    EXPECT_EQ(field(*sent[0], "t"), "TOKEN-9") << "the session being closed goes with it";
    // The Ignore route means the logout's answer is only logged, so even an error answer raises no
    // alert.
    EXPECT_EQ(tagOf(*sent[0]).route, DataSourceRequestTag::Route::Ignore);

    EXPECT_FALSE(source().successToken());
    EXPECT_EQ(source().userID(), "");
    EXPECT_FALSE(source().syncApps());
    // After sign-out syncApps resets to false and syncAppsAsked to true. The avatar URL stays in
    // memory and in the store.
    EXPECT_TRUE(source().syncAppsAsked());
    EXPECT_EQ(source().userIcon(), "http://i/kim.png");
    auto& store = platform::SecureStore::shared();
    for (char const* name : { "token", "userID", "username", "verify" })
        EXPECT_EQ(store.get(name), "") << name;
    EXPECT_EQ(store.get("userIcon"), "http://i/kim.png");

    // Its answer is written down and otherwise dropped.
    answer(sent[0], R"({"error":"whatever"})");
    EXPECT_TRUE(alertTexts().empty());
}

TEST_F(DataSourceSession, SignOutAsksForTheSignInAtOnceAndForTheTabsBackASecondLater)
{
    signIn();
    source().signOut();
    auto const asks = signInAsks();
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].reason, SignInReason::SignedOut) << "it fades in without the entrance";
    EXPECT_EQ(asks[0].caller.lock(), nullptr) << "the interface finds the screen that hears of it";

    auto const& record = *signInRecord();
    // 0.9 s is still inside the one-second delay; another 0.2 s, 1.1 s in all, passes it, and the
    // tabs reset exactly once.
    handset.clock().advance(0.9);
    EXPECT_EQ(record.tabResets, 0) << "the tabs wait a second";
    handset.clock().advance(0.2);
    EXPECT_EQ(record.tabResets, 1);
    EXPECT_EQ(signInAsks().size(), 1u);
}

// A sign-in made within the second after a sign-out must not have its
// screens started over under it when the second ends: the last account's
// screens go at once, before anyone hears of the new sign-in, and once.
TEST_F(DataSourceSession, ASignInWithinTheSecondAfterASignOutStartsTheTabsOverFirstAndOnlyOnce)
{
    // Records tabResets at the moment the login response is heard, to prove the reset came first.
    struct ScreenThatCounts : RecordingScreen {
        SignInRecord const* record { nullptr };
        std::vector<int> resetsWhenHeard;
        void didGetLoginResponse(bool success, std::optional<std::string> const& message) override
        {
            resetsWhenHeard.push_back(record->tabResets);
            RecordingScreen::didGetLoginResponse(success, message);
        }
    };
    signIn();
    source().signOut();
    auto const& record = *signInRecord();
    auto screen = std::make_shared<ScreenThatCounts>();
    screen->record = &record;
    // 0.4 s after the sign-out the new sign-in flushes the pending reset at once, so the screen
    // hears it with one reset already done.
    handset.clock().advance(0.4);
    source().setDelegate(screen);
    signIn("TOKEN-2");
    EXPECT_EQ(screen->resetsWhenHeard, std::vector<int> { 1 }) << "the tabs start over before the sign-in is heard";

    // A second sign-out before the first one's second ends waits a whole
    // second of its own; the first one's second ends with nothing to do.
    handset.clock().advance(0.2);
    source().signOut();
    // 1.1 s after the first sign-out: its timer finds the reset already done and adds none.
    handset.clock().advance(0.5);
    EXPECT_EQ(record.tabResets, 1) << "a second after the first sign-out";
    // 1.1 s after the second sign-out, its reset runs. Two more seconds add nothing.
    handset.clock().advance(0.6);
    EXPECT_EQ(record.tabResets, 2) << "a second after the second";
    handset.clock().advance(2.0);
    EXPECT_EQ(record.tabResets, 2);
}

TEST_F(DataSourceSession, TheDeviceIdentifierIsMadeOnceAndKept)
{
    auto const first = DataSource::deviceUniqueIdentifier();
    // 36 characters is the length of a hyphenated UUID string.
    EXPECT_EQ(first.size(), 36u);
    EXPECT_EQ(DataSource::deviceUniqueIdentifier(), first);
    // Clearing the preferences does not change the identifier, so it is not kept only there.
    platform::UserDefaults::resetForTesting();
    EXPECT_EQ(DataSource::deviceUniqueIdentifier(), first) << "it survives a restart";
}

}
