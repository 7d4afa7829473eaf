/*
 * Checks what the service keeps between runs. With a database file, two processes in turn share
 * accounts, likes, uploads and profile edits; without one, each start begins from the seed. A
 * start on an unfinished or missing catalogue fails and writes nothing. Each test starts its own
 * ThemeServiceProcess instead of using the fixture. Where a database is kept, the first process is
 * closed by leaving its scope before the second one opens the same file.
 */
#include "SignedServiceClient.h"

namespace service_tests {

using platform::Json;

TEST(ServiceState, AKeptDatabaseRemembersAccountsLikesAndUploadsBetweenRuns)
{
    testing_support::TemporaryFolder folder;
    std::string database = (folder / "service.sqlite").string();
    std::string image;
    {
        testing_support::ThemeServiceProcess service({ .pushPort = 0, .databaseFile = database });
        std::string error;
        ASSERT_TRUE(service.start(&error)) << error;
        SignedServiceClient client(service);
        // A newly registered account shows that the like and the upload seen later come from this
        // run, not from the seed.
        ASSERT_TRUE(client.postFields(client.signedPairs({ { "action", "register" }, { "u", "keeper" }, { "p", "secret1" }, { "email", "keeper@example.com" } }, std::nullopt)).contains("success"));
        client.signIn("keeper", "secret1");
        client.action({ { "action", "user.theme.like" }, { "theme", "110" }, { "likes", "1" } });
        image = platform::jsonTextOr(client.upload({ { "action", "builder.upload" }, { "type", "icons" } }, { "icon", "upload.png", "image/png", onePixelPng() }), "image");
        ASSERT_FALSE(image.empty());
    }
    testing_support::ThemeServiceProcess again({ .pushPort = 0, .databaseFile = database });
    std::string error;
    ASSERT_TRUE(again.start(&error)) << error;
    SignedServiceClient client(again);
    client.signIn("keeper", "secret1");
    Json theme = client.action({ { "action", "user.theme" }, { "theme", "110" } })["theme"];
    // The like made in the first run is still reported as ilike "1".
    EXPECT_EQ(theme["ilike"], "1");
    Json uploads = client.action({ { "action", "builder.uploads" }, { "type", "icons" }, { "start", "1" }, { "max", "20" } })["result"]["list"];
    // The single upload from the first run is still listed.
    ASSERT_EQ(uploads.size(), 1u);
    // The address names the new port; the picture is the same.
    auto served = client.get(uploads[0]["image"].get<std::string>());
    ASSERT_TRUE(served);
    EXPECT_EQ(served->body, onePixelPng());
}

TEST(ServiceState, AWebAddressOnTheServiceSavedBackNamesTheNextRunsPort)
{
    // The profile editor sends the demo user's own page back as it showed
    // it, with the port of the moment.
    testing_support::TemporaryFolder folder;
    std::string database = (folder / "service.sqlite").string();
    {
        testing_support::ThemeServiceProcess service({ .pushPort = 0, .databaseFile = database });
        std::string error;
        ASSERT_TRUE(service.start(&error)) << error;
        SignedServiceClient client(service);
        client.signIn();
        std::string const website = platform::jsonTextOr(client.action({ { "action", "my.profile" } }), "website");
        // The website first reads as this run's address followed by /people/demo.
        ASSERT_EQ(website, service.address() + "/people/demo");
        ASSERT_EQ(client.action({ { "action", "my.profile.edit" }, { "website", website } })["success"], "1");
    }
    testing_support::ThemeServiceProcess again({ .pushPort = 0, .databaseFile = database });
    std::string error;
    ASSERT_TRUE(again.start(&error)) << error;
    SignedServiceClient client(again);
    client.signIn();
    // Saved back with the old port, it is answered under the new run's address, so the old port
    // does not survive the restart.
    EXPECT_EQ(platform::jsonTextOr(client.action({ { "action", "my.profile" } }), "website"), again.address() + "/people/demo");
}

TEST(ServiceState, WithoutAKeptDatabaseEveryStartBeginsFromTheSeed)
{
    // Both runs register the same username, and the second can succeed only if the first run's
    // account was not kept.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        testing_support::ThemeServiceProcess service;
        std::string error;
        ASSERT_TRUE(service.start(&error)) << error;
        SignedServiceClient client(service);
        Json answer = client.postFields(client.signedPairs({ { "action", "register" }, { "u", "fresh" }, { "p", "secret1" }, { "email", "fresh@example.com" } }, std::nullopt));
        EXPECT_TRUE(answer.contains("success")) << answer.dump();
    }
}

TEST(ServiceState, AStartOnAFolderWithoutAFinishedCatalogueFailsAndDrawsNothing)
{
    testing_support::TemporaryFolder folder;
    // Half a drawing: the mark of a finished one is missing.
    ASSERT_EQ(testing_support::runShell("mkdir -p '" + (folder / "catalogue/themes").string() + "'"), 0);
    // Both a half-made catalogue and a folder that does not exist must fail to start.
    for (auto const& catalogue : { folder / "catalogue", folder / "missing" }) {
        SCOPED_TRACE(catalogue);
        testing_support::ThemeServiceProcess service;
        service.setCatalogueFolder(catalogue);
        EXPECT_FALSE(service.start());
    }
    std::error_code error;
    // Exactly two entries remain, catalogue and catalogue/themes, so neither failed start wrote
    // anything into the folder.
    EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(folder.path(), error), {}), 2);
}

}
