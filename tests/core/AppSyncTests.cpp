/*
 * Tests app syncing and the application scan against a fake handset tree of system application
 * folders and store containers built under the test handset root. AppSyncTest points AppSync at a
 * loopback server that records each post to the sync address, keeping urlencoded and multipart
 * fields in order and the uploaded file apart. A fixed random source there makes nonces and
 * signatures known ahead. The tests cover the scan records, the one-time prompt, the on=y/n
 * answer, the signed list upload, the staff path through the builder sync, and ApplicationList.
 * AppSyncAgainstService runs the same classes against the local theme service and reads back its
 * journal and kept lists.
 */
#include "CoreFixture.h"

#include "Classes/core/AppSync.h"
#include "Classes/core/AppSyncLists.h"
#include "platform/applist/ApplicationList.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"
#include "platform/net/HttpClient.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ThemeServiceProcess.h"

#include <mutex>
#include <thread>

using platform::Json;
using platform::PlistDictionary;
using platform::PlistFormat;
using platform::PlistValue;

namespace {

// The token signIn uses in SetUp. The nonce and signatures below are derived from it, so changing
// it invalidates them.
constexpr char const* kToken = "TOKEN-1";

// The known answers below were worked out once with md5sum, outside the app,
// from the test settings' client key (KEY) and signing secret (SECRET), the
// token, the fixture's clock at 1700000000 and a random draw of 4242 % 1000:
//   printf '%s' 'TOKEN-11700000000242' | md5sum                      -> the nonce
//   printf '%s' "key=$KEY&t=TOKEN-1&on=y&nonce=$NONCE$SECRET" | md5sum  -> on y
// and the same with on=n, and with h= the md5sum of '{"apps":[]}'.
constexpr char const* kKnownNonce = "b05c9388ace83f6737d0859e34b314f9";
constexpr char const* kAllowedSignature = "008d52e2ca708a70447e3efcef167c3a";
constexpr char const* kRefusedSignature = "ca2fbeafa23aaf4563f231fe7bd7a877";
constexpr char const* kEmptyListHash = "1bece5a43144aeaae175c2b8745e526d";
constexpr char const* kEmptyListSignature = "12f95feb67b27b9b7d278754b237cc45";

// What the sync address received: the fields in their order, and the file.
struct SyncPost {
    // Text fields in the order received, so tests can check order. If a post held several file
    // parts, only the last one would be kept.
    std::vector<std::pair<std::string, std::string>> fields;
    std::string fileField;
    std::string fileName;
    std::string fileContent;
    // Tells an upload (multipart) from an answer (urlencoded), since the two posts of an
    // acceptance may arrive in either order.
    bool multipart { false };
};

PlistValue array(std::vector<std::string> const& texts)
{
    PlistValue::Array values;
    for (auto const& text : texts)
        values.emplace_back(text);
    return values;
}

// The application folders of a handset, under the handset root of the test.
class HandsetApplications {
protected:
    // Maps a path as the handset sees it to the matching place under the test's handset root.
    static std::filesystem::path path(std::string const& handsetPath) { return platform::handsetPath(handsetPath); }

    // The ASSERTs here only return from this helper on failure, so the calling test keeps running
    // with a partial tree. Binary is the default format, and some applications pass XML to cover
    // both readers.
    static void writeInfo(std::string const& appFolder, PlistDictionary info, PlistFormat format = PlistFormat::Binary)
    {
        auto const folder = path(appFolder);
        ASSERT_TRUE(platform::files::createFolder(folder));
        ASSERT_TRUE(platform::writePropertyList(folder / "Info.plist", PlistValue(std::move(info)), format));
    }

    // The content is placeholder text. The parent folder is created first and its result goes
    // unchecked.
    static void touch(std::string const& file)
    {
        platform::files::createFolder(path(file).parent_path());
        ASSERT_TRUE(platform::files::writeAtomically(path(file), "png"));
    }

    static PlistDictionary info(std::initializer_list<std::pair<std::string, PlistValue>> entries)
    {
        PlistDictionary dictionary;
        for (auto const& [key, value] : entries)
            dictionary.set(key, value);
        return dictionary;
    }

    // A handset with system applications and App Store containers that
    // between them hold every case the scan must get right.
    static void buildHandset()
    {
        // Two URL types whose schemes the builder sync must join in order: http, https, then ftp.
        writeInfo("/Applications/MobileSafari.app",
            info({ { "CFBundleIdentifier", "com.apple.mobilesafari" }, { "CFBundleDisplayName", "Safari" }, { "CFBundleName", "MobileSafari" },
                { "CFBundleIconFiles", array({ "icon.png", "icon@2x.png" }) },
                { "CFBundleURLTypes", PlistValue::Array { PlistValue(info({ { "CFBundleURLSchemes", array({ "http", "https" }) } })), PlistValue(info({ { "CFBundleURLSchemes", array({ "ftp" }) } })) } } }));
        writeInfo("/Applications/VoiceMemos.app", info({ { "CFBundleIdentifier", "com.apple.VoiceMemos" }, { "CFBundleName", "VoiceMemos" } }), PlistFormat::Xml);
        // The display name is empty and there is no CFBundleName. The scan reports "Maps", while
        // the builder sync reports the folder name "Maps~ipad". The extensionless icon name has
        // three variants on disk.
        writeInfo("/Applications/Maps~ipad.app", info({ { "CFBundleIdentifier", "com.apple.Maps" }, { "CFBundleDisplayName", "" }, { "CFBundleIconFile", "Icon" } }));
        touch("/Applications/Maps~ipad.app/Icon.png");
        touch("/Applications/Maps~ipad.app/Icon@2x.png");
        touch("/Applications/Maps~ipad.app/Icon-72.png");
        // No icon key at all: the scan must find icon.png and Icon-72.png by guessed names.
        writeInfo("/Applications/Notes.app", info({ { "CFBundleIdentifier", "com.apple.mobilenotes" }, { "CFBundleDisplayName", "Notes" } }), PlistFormat::Xml);
        touch("/Applications/Notes.app/icon.png");
        touch("/Applications/Notes.app/Icon-72.png");
        // The icon is named with its extension, but only the @2x variant exists, so only that one
        // is listed.
        writeInfo("/Applications/Weather.app",
            info({ { "CFBundleIdentifier", "com.apple.weather" }, { "CFBundleDisplayName", "Weather" }, { "CFBundleIconFile", "Weather.png" } }));
        touch("/Applications/Weather.app/Weather@2x.png");
        // The tag case matters: the scan drops both Tucked ("Hidden") and Gone ("hidden"), but the
        // builder sync drops only Gone.
        writeInfo("/Applications/Tucked.app",
            info({ { "CFBundleIdentifier", "com.apple.tucked" }, { "CFBundleDisplayName", "Tucked" }, { "SBAppTags", array({ "Hidden" }) } }));
        writeInfo("/Applications/Gone.app",
            info({ { "CFBundleIdentifier", "com.apple.gone" }, { "CFBundleDisplayName", "Gone" }, { "SBAppTags", array({ "hidden" }) } }));
        writeInfo("/Applications/WebSheet.app", info({ { "CFBundleIdentifier", "com.apple.webapp" }, { "CFBundleDisplayName", "Web" } }));
        writeInfo("/Applications/Nameless.app", info({ { "CFBundleDisplayName", "No identifier" } }));
        writeInfo("/Applications/SpringBoard.app", info({ { "CFBundleIdentifier", "com.apple.springboard" }, { "CFBundleDisplayName", "SpringBoard" } }));
        // Empty has no Info.plist, and Broken has a truncated one. Neither may produce a record.
        platform::files::createFolder(path("/Applications/Empty.app"));
        platform::files::createFolder(path("/Applications/Broken.app"));
        platform::files::writeAtomically(path("/Applications/Broken.app/Info.plist"), "<?xml version=\"1.0\"?><plist><dict><key>");

        // A container with two application folders and iTunes metadata.
        writeInfo("/private/var/mobile/Applications/1111-AAAA/Alpha.app", info({ { "CFBundleIdentifier", "com.example.alpha" }, { "CFBundleName", "Alpha" } }));
        // CFBundleIconFiles is empty while CFBundleIcons lists Beta57/Beta114. The scan reports
        // the Icon.png on disk; the builder sync reports the listed names.
        writeInfo("/private/var/mobile/Applications/1111-AAAA/Beta.app",
            info({ { "CFBundleIdentifier", "com.example.beta" }, { "CFBundleDisplayName", "Beta" }, { "CFBundleIconFiles", PlistValue::Array {} },
                { "CFBundleIcons", PlistValue(info({ { "CFBundlePrimaryIcon", PlistValue(info({ { "CFBundleIconFiles", array({ "Beta57.png", "Beta114.png" }) } })) } })) },
                { "CFBundleURLTypes", PlistValue::Array { PlistValue(info({ { "CFBundleURLSchemes", array({ "beta" }) } })) } } }),
            PlistFormat::Xml);
        touch("/private/var/mobile/Applications/1111-AAAA/Beta.app/Icon.png");
        // An integer itemId and a true shine flag: the scan reports "284882215" and "1".
        ASSERT_TRUE(platform::writePropertyList(path("/private/var/mobile/Applications/1111-AAAA/iTunesMetadata.plist"),
            PlistValue(info({ { "itemId", PlistValue(std::int64_t { 284882215 }) }, { "softwareIconNeedsShine", true }, { "itemName", "Beta" } })), PlistFormat::Xml));
        // A container without metadata.
        writeInfo("/private/var/mobile/Applications/2222-BBBB/Gamma.app",
            info({ { "CFBundleIdentifier", "com.example.gamma" }, { "CFBundleDisplayName", "Gamma" }, { "CFBundleIconFile", "gamma.png" } }));
        touch("/private/var/mobile/Applications/2222-BBBB/Gamma.app/gamma.png");
        // A container with no application folder at all, and one whose
        // metadata cannot be read.
        touch("/private/var/mobile/Applications/3333-CCCC/Documents/notes.txt");
        writeInfo("/private/var/mobile/Applications/4444-DDDD/Delta.app", info({ { "CFBundleIdentifier", "com.example.delta" }, { "CFBundleDisplayName", "Delta" } }));
        // Delta's metadata is not a property list: its record reads as having no metadata.
        platform::files::writeAtomically(path("/private/var/mobile/Applications/4444-DDDD/iTunesMetadata.plist"), "not a property list");
    }
};

// Every random draw gives the same number, so that nonces can be known ahead.
class FixedRandom final : public platform::RandomSource {
public:
    // Every draw is 4242, which together with the fixture's clock fixes kKnownNonce.
    std::uint32_t next32() override { return 4242; }
};

class AppSyncTest : public core_testing::DataSourceFixture, protected HandsetApplications {
protected:
    testing_support::LoopbackServer server;
    std::mutex mutex;
    std::vector<SyncPost> posts;

    void SetUp() override
    {
        DataSourceFixture::SetUp();
        // The address has a double slash because the client appends "/sync" to a base that already
        // ends in "/". A handler at "/api/v3/sync" would receive nothing. The body is read through
        // the content reader for both forms; only the push is done under the lock, since the
        // handler runs on the server's thread.
        server.server().Post("/api/v3//sync", [this](httplib::Request const& request, httplib::Response& response, httplib::ContentReader const& reader) {
            SyncPost post;
            if (request.is_multipart_form_data()) {
                post.multipart = true;
                for (auto const& part : testing_support::LoopbackServer::readMultipart(reader)) {
                    if (part.filename.empty()) {
                        post.fields.emplace_back(part.name, part.content);
                    } else {
                        post.fileField = part.name;
                        post.fileName = part.filename;
                        post.fileContent = part.content;
                    }
                }
            } else {
                post.fields = testing_support::LoopbackServer::decodeUrlEncoded(testing_support::LoopbackServer::readBody(reader));
            }
            std::lock_guard lock(mutex);
            posts.push_back(std::move(post));
            response.set_content("{}", "application/json");
        });
        server.start();

        // Settings go in before AppSync is reset and the token signed in, so both start from this
        // test's handset root and server.
        auto settings = core_testing::testSettings();
        settings.handsetRoot = handset.root();
        settings.apiBaseURL = server.url("/api/v3/");
        platform::Settings::install(settings);
        AppSync::resetForTesting();
        platform::RandomSource::replaceForTesting(std::make_shared<FixedRandom>());
        signIn(kToken);
    }

    void TearDown() override
    {
        server.stop();
        DataSourceFixture::TearDown();
    }

    std::vector<SyncPost> received()
    {
        std::lock_guard lock(mutex);
        return posts;
    }

    // Also used with short timeouts to show that no further post arrives. It returns false on
    // timeout.
    bool waitForPosts(std::size_t count, double seconds = 3)
    {
        return platform::RunLoop::main().runUntil([&] { return received().size() >= count; }, seconds);
    }

    // A missing field reads as "(absent)", never as empty text.
    static std::string field(SyncPost const& post, std::string const& name)
    {
        for (auto const& [key, value] : post.fields) {
            if (key == name)
                return value;
        }
        return "(absent)";
    }

    static std::vector<std::string> fieldNames(SyncPost const& post)
    {
        std::vector<std::string> names;
        for (auto const& field : post.fields)
            names.push_back(field.first);
        return names;
    }

    static Json record(std::string name, std::string bundleID, Json icons, std::string fromAppStore, std::string itunesID, std::string shine)
    {
        return Json { { "displayName", name }, { "bundleID", bundleID }, { "iconFiles", icons }, { "fromAppStore", fromAppStore }, { "itunesID", itunesID },
            { "iconNeedsShine", shine } };
    }
};

TEST_F(AppSyncTest, TheScanFindsEachApplicationAsTheHandsetShowsIt)
{
    buildHandset();
    auto const records = app_sync::scanApplications();

    struct Case {
        std::string what;
        Json expected;
    };
    // The cases follow the order the scan returns records: system folders first, then containers.
    // fromAppStore and iconNeedsShine are the texts "1" or "2", and a missing store ID is the text
    // "(null)".
    Case const cases[] = {
        { "a name from CFBundleName of a folder with ~ipad, icons from a CFBundleIconFile without extension",
            record("Maps", "com.apple.Maps", { "Icon.png", "Icon@2x.png", "Icon-72.png" }, "2", "(null)", "2") },
        { "icon files listed in the Info.plist", record("Safari", "com.apple.mobilesafari", { "icon.png", "icon@2x.png" }, "2", "(null)", "2") },
        { "the guessed icon names that exist", record("Notes", "com.apple.mobilenotes", { "icon.png", "Icon-72.png" }, "2", "(null)", "2") },
        { "SpringBoard is an application like any other here", record("SpringBoard", "com.apple.springboard", Json::array(), "2", "(null)", "2") },
        { "VoiceMemos gets its space", record("Voice Memos", "com.apple.VoiceMemos", Json::array(), "2", "(null)", "2") },
        { "only the variants of a CFBundleIconFile that exist", record("Weather", "com.apple.weather", { "Weather@2x.png" }, "2", "(null)", "2") },
        { "the last application folder of a container, with its metadata",
            record("Beta", "com.example.beta", { "Icon.png" }, "1", "284882215", "1") },
        { "a container without metadata", record("Gamma", "com.example.gamma", { "gamma.png" }, "1", "(null)", "2") },
        { "metadata that cannot be read counts as none", record("Delta", "com.example.delta", Json::array(), "1", "(null)", "2") },
    };
    // Nine records are expected. On a mismatch in count the whole list is dumped.
    ASSERT_EQ(records.size(), std::size(cases)) << Json(records).dump(1);
    for (std::size_t index = 0; index < records.size(); ++index) {
        SCOPED_TRACE(cases[index].what);
        EXPECT_EQ(records[index], cases[index].expected);
        // The keys travel in this order.
        std::vector<std::string> keys;
        for (auto const& item : records[index].items())
            keys.push_back(item.key());
        EXPECT_EQ(keys, (std::vector<std::string> { "displayName", "bundleID", "iconFiles", "fromAppStore", "itunesID", "iconNeedsShine" }));
    }
    // Left out: the hidden ones in any case, the web sheet, no identifier,
    // no Info.plist, an unreadable one, and Alpha, which Beta follows.
    for (auto const& record : records) {
        for (auto const& absent : { "com.apple.tucked", "com.apple.gone", "com.apple.webapp", "com.example.alpha" })
            EXPECT_NE(record["bundleID"], absent);
    }
}

// The same container is rewritten on each pass. A whole number is kept as text, but 1e19 is
// already past the largest signed 64-bit value (about 9.22e18), so it and both 1e300 cases read as
// "(null)".
TEST_F(AppSyncTest, AnItemIdBeyondAWholeNumberCountsAsAbsent)
{
    struct Case {
        char const* itemId;
        char const* itunesID;
    } const cases[] = {
        { "<real>284882215</real>", "284882215" },
        { "<real>1e300</real>", "(null)" },
        { "<real>-1e300</real>", "(null)" },
        { "<real>1e19</real>", "(null)" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.itemId);
        writeInfo("/private/var/mobile/Applications/5555-EEEE/Epsilon.app", info({ { "CFBundleIdentifier", "com.example.epsilon" }, { "CFBundleName", "Epsilon" } }));
        ASSERT_TRUE(platform::files::writeAtomically(path("/private/var/mobile/Applications/5555-EEEE/iTunesMetadata.plist"),
            std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>itemId</key>") + c.itemId + "</dict></plist>"));
        auto const records = app_sync::scanApplications();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0]["itunesID"], c.itunesID);
    }
}

// Both an absent tree and /Applications being a plain file give an empty scan rather than an
// error.
TEST_F(AppSyncTest, MissingApplicationFoldersGiveAnEmptyList)
{
    EXPECT_TRUE(app_sync::scanApplications().empty());
    platform::files::writeAtomically(path("/Applications"), "a file, not a folder");
    EXPECT_TRUE(app_sync::scanApplications().empty());
}

// The first call shows the prompt and marks it asked at once. The second call, made while the
// prompt is still open, adds no second alert. Button 0 refuses, which sends one urlencoded post
// and no upload.
TEST_F(AppSyncTest, ThePromptIsShownOnceAndRefusingSendsNoAndUploadsNothing)
{
    buildHandset();
    source().setSyncAppsAsked(false);
    source().setSyncApps(false);
    AppSync::shared().initiateSync();
    EXPECT_EQ(core_testing::alertTexts(), std::vector<std::string> { std::string("App Syncing|Quorvalent will sync your iOS apps with the desktop website to make theming building easier.|[Don't Allow][OK]") });
    EXPECT_TRUE(source().syncAppsAsked());

    AppSync::shared().initiateSync();
    EXPECT_EQ(core_testing::alertTexts().size(), 1u);

    core_testing::visiblePrompts()[0]->pressButtonAtIndex(0);
    EXPECT_FALSE(source().syncApps());
    ASSERT_TRUE(waitForPosts(1));
    EXPECT_FALSE(waitForPosts(2, 0.4));

    auto const post = received()[0];
    EXPECT_FALSE(post.multipart);
    // The answer's fields go in this exact order, with sig before version.
    EXPECT_EQ(fieldNames(post), (std::vector<std::string> { "key", "t", "on", "nonce", "sig", "version" }));
    EXPECT_EQ(field(post, "on"), "n");
    EXPECT_EQ(field(post, "key"), core_testing::testSettings().clientKey);
    EXPECT_EQ(field(post, "t"), kToken);
    EXPECT_EQ(field(post, "version"), "2.1.1");
    EXPECT_EQ(field(post, "nonce"), kKnownNonce);
    EXPECT_EQ(field(post, "sig"), kRefusedSignature);
    EXPECT_FALSE(platform::files::exists(AppSync::documentPath()));

    // Asked already, and refused: later activations do nothing.
    AppSync::shared().initiateSync();
    EXPECT_TRUE(core_testing::alertTexts().empty());
    EXPECT_FALSE(waitForPosts(2, 0.3));
}

// Button 1 accepts. The answer and the upload are told apart by form, because their arrival order
// is not fixed.
TEST_F(AppSyncTest, AcceptingSendsYesAndUploadsTheSignedListAtOnce)
{
    buildHandset();
    source().setSyncAppsAsked(false);
    AppSync::shared().initiateSync();
    ASSERT_EQ(core_testing::visiblePrompts().size(), 1u);
    core_testing::visiblePrompts()[0]->pressButtonAtIndex(1);
    EXPECT_TRUE(source().syncApps());
    ASSERT_TRUE(waitForPosts(2));

    auto const posts = received();
    auto const answer = posts[0].multipart ? posts[1] : posts[0];
    auto const upload = posts[0].multipart ? posts[0] : posts[1];
    EXPECT_EQ(field(answer, "on"), "y");
    EXPECT_EQ(field(answer, "sig"), kAllowedSignature);

    ASSERT_TRUE(upload.multipart);
    EXPECT_EQ(fieldNames(upload), (std::vector<std::string> { "key", "t", "h", "nonce", "sig", "version" }));
    EXPECT_EQ(upload.fileField, "list");
    EXPECT_EQ(upload.fileName, "QuorvalentApps.plist");
    // The uploaded bytes must be exactly the document written under the handset's Documents
    // folder.
    auto const written = platform::files::readFile(AppSync::documentPath());
    ASSERT_TRUE(written);
    EXPECT_EQ(upload.fileContent, *written);
    EXPECT_EQ(AppSync::documentPath(), platform::handsetPath("/private/var/mobile/Documents/QuorvalentApps.plist"));

    // The document is an object holding only "apps", equal to a fresh scan of the same tree.
    auto const document = platform::parseJsonObject(*written);
    ASSERT_TRUE(document);
    EXPECT_EQ((*document)["apps"], Json(app_sync::scanApplications()));
    EXPECT_EQ(document->size(), 1u);

    std::string const hash = field(upload, "h");
    EXPECT_EQ(hash, platform::MD5Encode(*written));
    EXPECT_EQ(field(upload, "nonce"), kKnownNonce);
    // The list's hash depends on the scan; the signature routine itself is
    // held to known answers below.
    EXPECT_EQ(field(upload, "sig"), AppSync::signature(kToken, "h", hash, kKnownNonce));
    EXPECT_EQ(field(upload, "t"), kToken);
    EXPECT_EQ(field(upload, "version"), "2.1.1");
}

// Pins the routines themselves to the known answers, independent of any scan.
TEST_F(AppSyncTest, TheNonceAndSignatureAreTheDigestsAnOutsideToolWorksOut)
{
    EXPECT_EQ(AppSync::shared().generateNonce(kToken), kKnownNonce);
    struct Case {
        char const* name;
        char const* value;
        char const* expected;
    };
    Case const cases[] = {
        { "on", "y", kAllowedSignature },
        { "on", "n", kRefusedSignature },
        { "h", kEmptyListHash, kEmptyListSignature },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        EXPECT_EQ(AppSync::signature(kToken, c.name, c.value, kKnownNonce), c.expected);
    }
    EXPECT_EQ(platform::MD5Encode(R"({"apps":[]})"), kEmptyListHash);
}

TEST_F(AppSyncTest, EveryActivationWithTheSyncOnUploadsAFreshList)
{
    buildHandset();
    ASSERT_TRUE(source().syncAppsAsked());
    ASSERT_TRUE(source().syncApps());
    AppSync::shared().initiateSync();
    ASSERT_TRUE(waitForPosts(1));
    EXPECT_TRUE(core_testing::alertTexts().empty());

    platform::files::removeRecursively(path("/private/var/mobile/Applications"));
    AppSync::shared().initiateSync();
    ASSERT_TRUE(waitForPosts(2));
    auto const document = platform::parseJsonObject(received()[1].fileContent);
    ASSERT_TRUE(document);
    EXPECT_EQ((*document)["apps"].size(), 6u);
}

TEST_F(AppSyncTest, TheStaffPathSendsTheApplicationListThroughTheBuilderSync)
{
    buildHandset();
    AppSync::shared().bundleSync();
    // Removing every container leaves only the system applications, so the second upload holds 6
    // records: the nine scanned before minus Beta, Gamma and Delta. The list is read from the file
    // part of the second recorded post.
    ASSERT_EQ(sent.size(), 1u);
    // The staff path posts through the data source's recorded requests, with the data field
    // holding a JSON object keyed by bundle identifier.
    EXPECT_EQ(DataSourceFixture::field(*sent[0], "action"), "builder.appsync");
    auto const data = platform::parseJsonObject(DataSourceFixture::field(*sent[0], "data"));
    ASSERT_TRUE(data);

    struct Case {
        std::string identifier;
        Json expected; // null: left out
    };
    // This path differs from the scan: Alpha is kept, SpringBoard and the web application are
    // dropped, raw icon names such as "Icon" are kept, and VoiceMemos keeps its name unspaced.
    Case const cases[] = {
        { "com.apple.mobilesafari",
            { { "displayName", "Safari" }, { "urlSchemes", { "http", "https", "ftp" } }, { "iconFiles", { "icon.png", "icon@2x.png" } }, { "system", "1" } } },
        { "com.apple.Maps", { { "displayName", "Maps~ipad" }, { "urlSchemes", Json::array() }, { "iconFiles", { "Icon" } }, { "system", "1" } } },
        { "com.apple.VoiceMemos", { { "displayName", "VoiceMemos" }, { "urlSchemes", Json::array() }, { "iconFiles", Json::array() }, { "system", "1" } } },
        // Only the exact tag "hidden" leaves an application out here.
        { "com.apple.tucked", { { "displayName", "Tucked" }, { "urlSchemes", Json::array() }, { "iconFiles", Json::array() }, { "system", "1" } } },
        { "com.apple.gone", nullptr },
        { "com.apple.springboard", nullptr },
        { "com.apple.webapp", nullptr },
        { "com.example.beta", { { "displayName", "Beta" }, { "urlSchemes", { "beta" } }, { "iconFiles", { "Beta57.png", "Beta114.png" } }, { "system", "2" } } },
        { "com.example.alpha", { { "displayName", "Alpha" }, { "urlSchemes", Json::array() }, { "iconFiles", Json::array() }, { "system", "2" } } },
        { "com.example.gamma", { { "displayName", "Gamma" }, { "urlSchemes", Json::array() }, { "iconFiles", { "gamma.png" } }, { "system", "2" } } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.identifier);
        auto const* found = platform::jsonMember(*data, c.identifier);
        if (c.expected.is_null()) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, c.expected);
    }
}

TEST_F(AppSyncTest, TheApplicationListReadsTheSameFolders)
{
    buildHandset();
    // ApplicationList reads the same tree but keeps what the scan drops: the web application
    // (flagged as such) and Tucked with its tags as written.
    auto const names = platform::ApplicationList::sharedInstance().applications();
    EXPECT_EQ(names.at("com.apple.mobilesafari"), "Safari");
    EXPECT_EQ(names.at("com.example.alpha"), "Alpha");
    EXPECT_EQ(names.count("com.example.nothing"), 0u);
    EXPECT_FALSE(names.count("")); // no identifier, no entry

    auto const web = platform::ApplicationList::sharedInstance().application("com.apple.webapp");
    ASSERT_TRUE(web);
    EXPECT_TRUE(web->isWebApplication);
    auto const beta = platform::ApplicationList::sharedInstance().application("com.example.beta");
    ASSERT_TRUE(beta);
    EXPECT_FALSE(beta->isSystemApplication);
    EXPECT_EQ(beta->bundlePath, path("/private/var/mobile/Applications/1111-AAAA/Beta.app"));
    auto const tucked = platform::ApplicationList::sharedInstance().application("com.apple.tucked");
    ASSERT_TRUE(tucked);
    EXPECT_TRUE(tucked->isSystemApplication);
    EXPECT_EQ(tucked->tags, std::vector<std::string> { "Hidden" });
}

// The app's real classes against the real local theme service, which checks
// both signatures and keeps what it was sent.
class AppSyncAgainstService : public ::testing::Test, protected HandsetApplications {
protected:
    testing_support::HandsetFixture handset;
    core_testing::ConnectedPrompts prompts;
    testing_support::ThemeServiceProcess service;
    // Records each delegate callback as a line of text, so tests can wait on and compare what the
    // data source reported.
    std::shared_ptr<core_testing::RecordingScreen> screen = std::make_shared<core_testing::RecordingScreen>();

    // After signing in with the demo account and hearing one successful login response, heard is
    // cleared so tests count callbacks from zero.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(service.start(&error)) << error;
        ASSERT_TRUE(service.installAppSettings(handset.root(), &error)) << error;
        core_testing::closeAllPrompts();
        AppSync::resetForTesting();
        restartDataSource();
        ASSERT_TRUE(source().loginWithUsername("demo", "themes"));
        ASSERT_TRUE(waitUntilHeard(1));
        ASSERT_EQ(screen->heard.back(), "didGetLoginResponse:yes,(none)");
        screen->heard.clear();
    }

    void TearDown() override
    {
        core_testing::closeAllPrompts();
    }

    // A DataSource as after a restart: it signs in again with the stored
    // token on its first request.
    void restartDataSource()
    {
        // The delegate has to be set again after each reset, or the new instance reports to no
        // one.
        DataSource::resetForTesting();
        source().setDelegate(screen);
    }

    static DataSource& source() { return DataSource::sharedDataSource(); }

    bool waitUntilHeard(std::size_t count)
    {
        return platform::RunLoop::main().runUntil([&] { return screen->heard.size() >= count; }, 60);
    }

    Json getJson(std::string const& path)
    {
        httplib::Client client(service.host(), service.port());
        auto result = client.Get(path);
        return result ? platform::parseJson(result->body).value_or(Json()) : Json();
    }

    // The posts to the sync address, as the service's journal recorded them.
    std::vector<Json> syncPosts()
    {
        std::vector<Json> posts;
        Json const journal = getJson("/test/journal");
        for (auto const& request : journal["requests"]) {
            if (request["path"] == "/api/v3//sync")
                posts.push_back(request);
        }
        return posts;
    }

    // The application lists the service stored for the demo user.
    Json keptLists() { return getJson("/test/applists?user=demo")["lists"]; }

    // Polls the service while the main loop runs, so that nothing waits on it.
    bool waitFor(std::function<bool()> const& done, double seconds = 10)
    {
        return platform::RunLoop::main().runUntil([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return done();
        },
            seconds);
    }

    static std::vector<std::string> fieldNames(Json const& post)
    {
        std::vector<std::string> names;
        for (auto const& field : post["fields"])
            names.push_back(field["name"]);
        return names;
    }

    static Json fieldOf(Json const& post, std::string const& name)
    {
        for (auto const& field : post["fields"]) {
            if (field["name"] == name)
                return field;
        }
        return Json();
    }

    // The ASSERT only returns from this helper, so a missing prompt shows as a failure here, and
    // the caller's later waits then time out.
    void answerThePrompt(int button)
    {
        AppSync::shared().initiateSync();
        ASSERT_EQ(core_testing::alertTexts(), std::vector<std::string> { std::string("App Syncing|Quorvalent will sync your iOS apps with the desktop website to make theming building easier.|[Don't Allow][OK]") });
        core_testing::visiblePrompts()[0]->pressButtonAtIndex(button);
    }

    // What the service tells the handset at its next sign-in.
    void signInAgainAfterARestart()
    {
        restartDataSource();
        // The first request after a restart has to sign in again, so the first thing heard must be
        // the login response. The flag checks that follow read what that sign-in brought.
        EXPECT_FALSE(source().getBrowseFeatured(screen, "1", "20"));
        ASSERT_TRUE(waitUntilHeard(1));
        EXPECT_EQ(screen->heard.front(), "didGetLoginResponse:yes,(none)");
    }
};

TEST_F(AppSyncAgainstService, AcceptedTheServiceKeepsTheHandsetsListAndTheChoice)
{
    buildHandset();
    answerThePrompt(1);
    // The test waits for both posts and the kept list, and dumps the journal on a timeout.
    ASSERT_TRUE(waitFor([&] { return syncPosts().size() >= 2 && keptLists().size() >= 1; })) << getJson("/test/journal").dump(1);

    auto const posts = syncPosts();
    auto const answer = posts[0]["form"] == "urlencoded" ? posts[0] : posts[1];
    auto const upload = posts[0]["form"] == "multipart" ? posts[0] : posts[1];
    EXPECT_EQ(answer["form"], "urlencoded");
    EXPECT_EQ(fieldNames(answer), (std::vector<std::string> { "key", "t", "on", "nonce", "sig", "version" }));
    EXPECT_EQ(fieldOf(answer, "on")["value"], "y");
    EXPECT_EQ(upload["form"], "multipart");
    // The service journal lists the file part as a field named list, after the text fields.
    EXPECT_EQ(fieldNames(upload), (std::vector<std::string> { "key", "t", "h", "nonce", "sig", "version", "list" }));
    EXPECT_EQ(fieldOf(upload, "list")["file"], "QuorvalentApps.plist");

    // Kept only because both signatures and the hash held: byte for byte
    // the document the handset wrote.
    auto const written = platform::files::readFile(AppSync::documentPath());
    ASSERT_TRUE(written);
    // Exactly one kept entry, marked as coming from the sync.
    EXPECT_EQ(keptLists(), (Json { { { "source", "sync" }, { "content", *written } } }));
    EXPECT_EQ(fieldOf(upload, "h")["value"], platform::MD5Encode(*written));

    signInAgainAfterARestart();
    EXPECT_TRUE(source().syncAppsAsked());
    EXPECT_TRUE(source().syncApps());
}

TEST_F(AppSyncAgainstService, RefusedTheServiceKeepsTheChoiceAndGetsNoList)
{
    buildHandset();
    answerThePrompt(0);
    ASSERT_TRUE(waitFor([&] { return syncPosts().size() >= 1; }));
    // A half-second window in which no upload may arrive after the refusal.
    EXPECT_FALSE(waitFor([&] { return syncPosts().size() >= 2; }, 0.5));
    EXPECT_EQ(fieldOf(syncPosts()[0], "on")["value"], "n");
    EXPECT_TRUE(keptLists().empty());
    EXPECT_FALSE(platform::files::exists(AppSync::documentPath()));

    signInAgainAfterARestart();
    EXPECT_TRUE(source().syncAppsAsked());
    EXPECT_FALSE(source().syncApps());
}

// The staff path ends in a success alert. The service keeps one list marked appsync, whose content
// parses to the library's records.
TEST_F(AppSyncAgainstService, TheStaffSyncIsConfirmedAndKeptAsTheLibrarySawIt)
{
    buildHandset();
    AppSync::shared().bundleSync();
    ASSERT_TRUE(waitFor([] { return !core_testing::alertTexts().empty(); }));
    EXPECT_EQ(core_testing::alertTexts(), std::vector<std::string> { "Success|Your app data has been saved.|[OK]" });
    auto const kept = keptLists();
    ASSERT_EQ(kept.size(), 1u) << kept.dump();
    EXPECT_EQ(kept[0]["source"], "appsync");
    EXPECT_EQ(platform::parseJson(kept[0]["content"].get<std::string>()).value_or(Json()), app_sync::libraryRecords());
}

}
