/*
 * Exercises the builder actions of the theme service through a signed-in client. The tests page
 * preset pictures by kind, upload, list, serve and remove a user's images, and save and then edit
 * a theme document before downloading and unzipping it. They also check that malformed saves are
 * refused and that schemes and app data are served. The fixture signs the shared client in before
 * each body runs, so every action here carries a session. Answers are JSON: success and more flags
 * arrive as the text "1", and a refusal carries an error member.
 */
#include "SignedServiceClient.h"

#include "platform/foundation/Files.h"

namespace service_tests {

using platform::Json;

// Signs the client in after the base SetUp, so every builder action in these tests is sent with a
// session.
class BuilderTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        client->signIn();
    }
};

TEST_F(BuilderTest, PresetsPageThroughEachKind)
{
    struct Case {
        char const* type;
        std::size_t total;
    };
    // Expected totals per kind with pages of 10. Icons at 24 take three pages (10, 10, 4), so the
    // loop depends on more turning off after the last page. Wallpapers at 10 fill exactly one
    // page, and an empty page after it would not change the sum.
    Case const cases[] = { { "icons", 24 }, { "wallpapers", 10 }, { "docks", 6 } };
    for (auto const& entry : cases) {
        SCOPED_TRACE(entry.type);
        std::size_t seen = 0;
        // Pages are numbered from 1 and capped at 9, so a service that never clears more cannot
        // loop forever; hitting the cap shows up as a count mismatch instead.
        for (int page = 1; page < 10; ++page) {
            Json result = client->action({ { "action", "builder.presets" }, { "type", entry.type }, { "start", std::to_string(page) }, { "max", "10" } })["result"];
            ASSERT_TRUE(result.is_object());
            seen += result["list"].size();
            for (auto const& item : result["list"]) {
                EXPECT_TRUE(item.contains("thumb"));
                EXPECT_TRUE(item.contains("image"));
            }
            // Any value other than the text "1" ends the paging for this kind, and so does a
            // missing member.
            if (result["more"] != "1")
                break;
        }
        EXPECT_EQ(seen, entry.total);
    }
    // A bundleID with max 1 gives a single icon, whose image address is fetched to show that
    // presets point at real pictures.
    Json icons = client->action({ { "action", "builder.presets" }, { "type", "icons" }, { "bundleID", "com.apple.mobilesafari" }, { "start", "1" }, { "max", "1" } });
    auto image = client->get(icons["result"]["list"][0]["image"].get<std::string>());
    ASSERT_TRUE(image);
    // The body must begin with the PNG signature bytes.
    EXPECT_TRUE(image->body.starts_with("\x89PNG"));
    // A kind outside the three paged above is refused with an error rather than answered with an
    // empty list.
    EXPECT_TRUE(client->action({ { "action", "builder.presets" }, { "type", "sounds" }, { "start", "1" }, { "max", "10" } }).contains("error"));
}

TEST_F(BuilderTest, AnUploadedImageIsListedServedAndRemoved)
{
    std::string png = onePixelPng();
    // The file part is named icon even for a wallpaper; the type field decides where the upload is
    // filed, as the per-type listings below show.
    Json uploaded = client->upload({ { "action", "builder.upload" }, { "type", "wallpapers" } }, { "icon", "upload.png", "image/png", png });
    std::string image = platform::jsonTextOr(uploaded, "image");
    ASSERT_FALSE(image.empty()) << uploaded.dump();
    auto served = client->get(image);
    ASSERT_TRUE(served);
    // The served picture must be byte for byte what was uploaded.
    EXPECT_EQ(served->body, png);

    // Queries again on every call, so each check sees the list as it stands after the preceding
    // action.
    auto uploads = [&](char const* type) {
        return client->action({ { "action", "builder.uploads" }, { "type", type }, { "start", "1" }, { "max", "20" } })["result"]["list"];
    };
    ASSERT_EQ(uploads("wallpapers").size(), 1u);
    EXPECT_EQ(uploads("wallpapers")[0]["image"], image);
    // Uploads are kept per type, so the wallpaper does not appear among icons.
    EXPECT_TRUE(uploads("icons").empty());

    // A second client signed in as another user must not be able to remove this user's upload.
    SignedServiceClient other(service);
    other.signIn("aurora");
    EXPECT_TRUE(other.action({ { "action", "builder.uploads.remove" }, { "type", "wallpapers" }, { "image", image } }).contains("error"));

    EXPECT_EQ(client->action({ { "action", "builder.uploads.remove" }, { "type", "wallpapers" }, { "image", image } })["success"], "1");
    EXPECT_TRUE(uploads("wallpapers").empty());
    // Removing the same image a second time is an error, not a silent success.
    EXPECT_TRUE(client->action({ { "action", "builder.uploads.remove" }, { "type", "wallpapers" }, { "image", image } }).contains("error"));
    // Bytes sent with an image content type but holding no picture are refused.
    EXPECT_TRUE(client->upload({ { "action", "builder.upload" }, { "type", "icons" } }, { "icon", "upload.png", "image/png", "not a picture" }).contains("error"));
}

TEST_F(BuilderTest, ASavedThemeCanBeEditedDownloadedAndUnpacked)
{
    // Two wallpaper presets: the first becomes the home screen background, and the second is used
    // later for the lock screen.
    Json presets = client->action({ { "action", "builder.presets" }, { "type", "wallpapers" }, { "start", "1" }, { "max", "2" } })["result"]["list"];
    Json icons = client->action({ { "action", "builder.presets" }, { "type", "icons" }, { "start", "1" }, { "max", "1" } })["result"]["list"];
    // The homescreen section points at preset addresses, device describes one app, and meta
    // carries the form fields; numbers such as the transparency travel as text.
    Json document {
        { "homescreen", { { "background", presets[0]["image"] }, { "icons-bundles", { { "com.apple.mobilesafari", icons[0]["image"] } } }, { "icon-transparency", "0.500000" } } },
        { "device", { { "app-bundles", { { "com.apple.mobilesafari", { { "displayName", "Safari" }, { "urlSchemes", Json::array({ "http" }) }, { "iconFiles", Json::array() } } } } } } },
        { "meta", { { "title", "My First Theme" }, { "description", "Made here" }, { "category", "Abstract" }, { "public", "1" } } },
    };
    Json saved = client->action({ { "action", "builder.save" }, { "theme_data", platform::writeJson(document) } });
    // On success the success member holds the new theme id instead of "1".
    std::string id = platform::jsonTextOr(saved, "success");
    ASSERT_FALSE(id.empty()) << saved.dump();

    Json data = client->action({ { "action", "user.theme.json" }, { "theme", id } })["data"];
    EXPECT_EQ(data["homescreen"]["background"], presets[0]["image"]);
    // The stored data drops meta and turns the app-bundles map into a bundles-info list of
    // bundleID and title entries.
    EXPECT_FALSE(data.contains("meta"));
    ASSERT_EQ(data["device"]["bundles-info"].size(), 1u);
    EXPECT_EQ(data["device"]["bundles-info"][0]["bundleID"], "com.apple.mobilesafari");
    EXPECT_EQ(data["device"]["bundles-info"][0]["title"], "Safari");

    // An edit names its theme in meta.editing and sends only the section that changes.
    Json edit { { "lockscreen", { { "background", presets[1]["image"] } } }, { "meta", { { "editing", id } } } };
    // Saving an edit answers the same id rather than creating a new theme.
    EXPECT_EQ(platform::jsonTextOr(client->action({ { "action", "builder.save" }, { "theme_data", platform::writeJson(edit) } }), "success"), id);
    Json edited = client->action({ { "action", "user.theme.json" }, { "theme", id } })["data"];
    EXPECT_EQ(edited["lockscreen"]["background"], presets[1]["image"]);
    // The homescreen section left out of the edit survives, so a save merges sections into the
    // stored theme.
    EXPECT_EQ(edited["homescreen"]["background"], presets[0]["image"]);

    Json info = client->action({ { "action", "user.theme.download" }, { "theme", id } });
    // The download member holds an address on the same service, fetched like any other.
    auto archive = client->get(platform::jsonTextOr(info, "download"));
    ASSERT_TRUE(archive);
    testing_support::TemporaryFolder folder;
    platform::files::writeAtomically(folder / "theme.zip", archive->body);
    // unzip exiting with 0 means the archive is a readable zip.
    ASSERT_EQ(testing_support::runShell("unzip -q '" + (folder / "theme.zip").string() + "' -d '" + (folder / "out").string() + "'"), 0);
    // The archive holds one folder named after meta.title plus .theme, with both backgrounds and
    // the icon file named after its bundle ID followed by -large.
    EXPECT_TRUE(platform::files::isRegularFile(folder / "out" / "My First Theme.theme" / "Wallpaper.png"));
    EXPECT_TRUE(platform::files::isRegularFile(folder / "out" / "My First Theme.theme" / "LockBackground.png"));
    EXPECT_TRUE(platform::files::isRegularFile(folder / "out" / "My First Theme.theme" / "IconBundles" / "com.apple.mobilesafari-large.png"));
}

TEST_F(BuilderTest, SavingRefusesIncompleteFormsAndOtherPeoplesThemes)
{
    struct Case {
        char const* name;
        std::string themeData;
    };
    // Each case fails for its own reason: truncated JSON, an empty title, a category outside the
    // accepted set, editing theme 101 that this user did not create, a number as a picture, and a
    // section that is not an object.
    Case const cases[] = {
        { "not JSON", "{\"homescreen\": " },
        { "no title", R"({"meta":{"title":"","description":"","category":"Abstract","public":"1"}})" },
        { "unknown category", R"({"meta":{"title":"T","description":"","category":"Food","public":"1"}})" },
        { "someone else's theme", R"({"meta":{"editing":"101"}})" },
        { "a number where a picture goes", R"({"homescreen":{"background":5},"meta":{"title":"T","description":"","category":"Abstract","public":"1"}})" },
        { "a section that is no dictionary", R"({"homescreen":"flat","meta":{"title":"T","description":"","category":"Abstract","public":"1"}})" },
    };
    for (auto const& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_TRUE(client->action({ { "action", "builder.save" }, { "theme_data", entry.themeData } }).contains("error"));
    }
    // Theme 101 also cannot be read through user.theme.json by this user.
    EXPECT_TRUE(client->action({ { "action", "user.theme.json" }, { "theme", "101" } }).contains("error"));
}

TEST_F(BuilderTest, SchemesAndApplicationDataAreServed)
{
    Json schemes = client->action({ { "action", "builder.schemes" } });
    ASSERT_TRUE(schemes["result"].is_array());
    EXPECT_FALSE(schemes["result"].empty());
    // appsync takes the app map as JSON text in the data field; text that does not parse, such as
    // a lone brace, is refused.
    Json synced = client->action({ { "action", "builder.appsync" }, { "data", R"({"com.apple.mobilesafari":{"displayName":"Safari","urlSchemes":[],"iconFiles":[],"system":"1"}})" } });
    EXPECT_EQ(synced["success"], "1");
    EXPECT_TRUE(client->action({ { "action", "builder.appsync" }, { "data", "{" } }).contains("error"));
}

}
