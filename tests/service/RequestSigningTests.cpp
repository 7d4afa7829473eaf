/*
 * Checks how the service verifies signed requests. The tests tamper with or mis-sign a
 * featured-charts request in each way listed, and check escaping of search text and the request
 * journal. They also cover a second client whose signature covers the fields sorted by name, and
 * the sync address with its MD5 signatures. Helpers build the unsigned featured request and
 * hand-signed variants from the client's key, token and secret, so each case changes one input at
 * a time. Every refused request must still be a JSON object with error_code "100" and no result.
 */
#include "SignedServiceClient.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Settings.h"

#include <algorithm>

#include <functional>

namespace service_tests {

using platform::Json;

namespace {

// A fixed unsigned request for the first page of featured charts, reused so that cases differ only
// in how they are signed.
Pairs featuredPage() { return { { "action", "charts.featured" }, { "start", "1" }, { "max", "20" } }; }

// Returns the position of the first pair with that name, or pairs.size() when there is none;
// callers index with it directly, so the name must be present.
std::size_t indexOf(Pairs const& pairs, std::string const& name)
{
    for (std::size_t index = 0; index < pairs.size(); ++index) {
        if (pairs[index].first == name)
            return index;
    }
    return pairs.size();
}

// The featured page signed correctly over a version and nonce of our choosing.
Pairs signedWith(SignedServiceClient const& client, std::string const& version, std::string const& nonce)
{
    // Appends key, version, nonce and t after the action fields and then signs everything before
    // sig, so sig is the last field.
    Pairs fields = featuredPage();
    fields.push_back({ "key", client.clientKey });
    fields.push_back({ "version", version });
    fields.push_back({ "nonce", nonce });
    fields.push_back({ "t", client.token });
    fields.push_back({ "sig", client.signatureOver(fields) });
    return fields;
}

}

TEST_F(ServiceTest, EveryKindOfWrongSignatureIsRefusedWhileTheRightOneIsServed)
{
    client->signIn();
    struct Case {
        char const* name;
        // Takes the client by reference, so a case can read its key, token and secret or change
        // them briefly.
        std::function<Pairs(SignedServiceClient&)> fields;
        bool served;
    };
    // Only the first case is served; each other case changes exactly one thing during or after
    // signing.
    Case const cases[] = {
        { "signed as the app signs", [](SignedServiceClient& c) { return c.signedPairs(featuredPage(), c.token); }, true },
        { "two fields swapped after signing", [](SignedServiceClient& c) {
             auto fields = c.signedPairs(featuredPage(), c.token);
             // Swapping the two pairs keeps every name and value, so a refusal shows the signature
             // covers the order of posting.
             std::swap(fields[indexOf(fields, "start")], fields[indexOf(fields, "max")]);
             return fields;
         },
            false },
        { "a value changed after signing", [](SignedServiceClient& c) {
             auto fields = c.signedPairs(featuredPage(), c.token);
             // Changes max from the signed 20 to 21.
             fields[indexOf(fields, "max")].second = "21";
             return fields;
         },
            false },
        { "no sig", [](SignedServiceClient& c) {
             auto fields = c.signedPairs(featuredPage(), c.token);
             // sig is the last pair, so popping removes it.
             fields.pop_back();
             return fields;
         },
            false },
        { "a field after sig", [](SignedServiceClient& c) {
             auto fields = c.signedPairs(featuredPage(), c.token);
             // A field after sig is not covered by the signature and must not be let through.
             fields.push_back({ "extra", "1" });
             return fields;
         },
            false },
        { "another client key, correctly signed", [](SignedServiceClient& c) {
             std::string key = c.clientKey;
             // The key is changed only around signing and restored afterwards, so later cases keep
             // the real key; the secret case below does the same.
             c.clientKey = "wrongKey0000000000000000000000000000000000000";
             auto fields = c.signedPairs(featuredPage(), c.token);
             c.clientKey = key;
             return fields;
         },
            false },
        { "signed with another secret", [](SignedServiceClient& c) {
             std::string secret = c.signingSecret;
             c.signingSecret = "wrongSecret00000000000000000000000000000000000";
             auto fields = c.signedPairs(featuredPage(), c.token);
             c.signingSecret = secret;
             return fields;
         },
            false },
        { "an older client version, correctly signed", [](SignedServiceClient& c) { return signedWith(c, "2.0.0", "0123456789abcdef0123456789abcdef"); }, false },
        { "a nonce that no MD5 routine wrote, correctly signed", [](SignedServiceClient& c) { return signedWith(c, "2.1.1", "1700000000042"); }, false },
        { "sorted by name, as a careless client would", [](SignedServiceClient& c) {
             auto fields = c.signedPairs(featuredPage(), c.token);
             Pair signature = fields.back();
             fields.pop_back();
             // Sorts everything but sig by name and puts sig back last; this must still fail,
             // because the signature follows posting order, not name order.
             std::sort(fields.begin(), fields.end());
             fields.push_back(signature);
             return fields;
         },
            false },
    };
    for (auto const& entry : cases) {
        SCOPED_TRACE(entry.name);
        Json answer = client->postFields(entry.fields(*client));
        // A refusal must still be a JSON object.
        ASSERT_TRUE(answer.is_object()) << answer.dump();
        if (entry.served) {
            EXPECT_FALSE(answer.contains("error")) << answer.dump();
            EXPECT_TRUE(answer.contains("result"));
        } else {
            EXPECT_TRUE(answer.contains("error"));
            // "100" is the single code for every kind of signature failure.
            EXPECT_EQ(platform::jsonTextOr(answer, "error_code"), "100");
            EXPECT_FALSE(answer.contains("result"));
        }
    }
}

TEST_F(ServiceTest, ASearchWithAmpersandAndEqualsIsSignedOverTheUnescapedText)
{
    client->signIn();
    // The signature covers the unescaped search text, so & and = inside a value must not split it
    // into extra fields.
    Json answer = client->action({ { "action", "charts.search" }, { "search", "icons & soft" }, { "start", "1" }, { "max", "20" } });
    ASSERT_FALSE(answer.contains("error")) << answer.dump();
    auto const& themes = answer["result"]["themes"];
    // Exactly one seeded theme matches this search.
    ASSERT_EQ(themes.size(), 1u);
    EXPECT_EQ(themes[0]["name"], "Paper Cranes");

    Json equals = client->action({ { "action", "charts.search" }, { "search", "a=b&c" }, { "start", "1" }, { "max", "20" } });
    EXPECT_FALSE(equals.contains("error")) << equals.dump();
    // a=b&c matches nothing but is still served without an error.
    EXPECT_EQ(equals["result"]["themes"].size(), 0u);
}

TEST_F(ServiceTest, TheJournalKeepsFieldsInPostedOrderAndDescribesFileParts)
{
    client->signIn();
    // Clearing the journal first lets the test expect exactly its own two requests.
    client->control("/test/journal/clear");
    // The pairs are signed once and kept, so the journal can be compared with exactly what was
    // posted.
    Pairs posted = client->signedPairs({ { "action", "user.theme.comments" }, { "theme", "101" }, { "start", "2" }, { "max", "50" } }, client->token);
    client->postFields(posted);
    client->upload({ { "action", "builder.upload" }, { "type", "icons" } }, { "icon", "upload.png", "image/png", onePixelPng() });

    Json requests = client->journal()["requests"];
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]["method"], "POST");
    EXPECT_EQ(requests[0]["form"], "urlencoded");
    EXPECT_EQ(requests[1]["form"], "multipart");
    EXPECT_EQ(requests[0]["path"], "/api/v3/");
    auto const& fields = requests[0]["fields"];
    // Fields are journalled one for one, in posted order, with names and values unchanged.
    ASSERT_EQ(fields.size(), posted.size());
    for (std::size_t index = 0; index < posted.size(); ++index) {
        EXPECT_EQ(fields[index]["name"], posted[index].first);
        EXPECT_EQ(fields[index]["value"], posted[index].second);
    }
    auto const& uploadFields = requests[1]["fields"];
    // The file part is journalled last with its field name, file name, type and size in bytes as
    // text, not its content.
    auto const& file = uploadFields.back();
    EXPECT_EQ(file["name"], "icon");
    EXPECT_EQ(file["file"], "upload.png");
    EXPECT_EQ(file["type"], "image/png");
    EXPECT_EQ(file["size"], std::to_string(onePixelPng().size()));
    EXPECT_EQ(uploadFields[0]["value"], "builder.upload");
    // sig comes just before the file part, so it closes the upload's text fields.
    EXPECT_EQ(uploadFields[uploadFields.size() - 2]["name"], "sig");
}

TEST_F(ServiceTest, TheSecondClientSignsItsSortedFieldsWithItsOwnKey)
{
    // Reads the second client's key and secret from the running service's settings; the test is
    // skipped when no key is set.
    auto settings = platform::Settings::load(service.settingsFile());
    ASSERT_TRUE(settings);
    std::string key = settings->text("api2_client_key");
    std::string secret = settings->text("api2_signing_secret");
    if (key.empty())
        GTEST_SKIP() << "the settings name no second client";

    // Fields in any order; the signature covers them sorted by name.
    auto sortedRequest = [&](Pairs pairs, std::string const& signingSecret) {
        pairs.push_back({ "version", "2.1" });
        pairs.push_back({ "key", key });
        // The nonce is an MD5 hex of fixed text, so every run sends the same nonce.
        pairs.push_back({ "nonce", platform::MD5Encode("1700000000"
                                                       "7") });
        // Only a sorted copy is signed; the posted pairs keep their own order, so the service must
        // sort them itself before checking.
        Pairs sorted = pairs;
        std::sort(sorted.begin(), sorted.end());
        std::string text;
        for (auto const& [name, value] : sorted)
            text += name + "=" + value + "&";
        text.pop_back();
        // The signature is HMAC-SHA256 in hex over that text, keyed with the given secret.
        pairs.push_back({ "sig", platform::hmacSha256Hex(signingSecret, text) });
        return pairs;
    };
    Json login = client->postFields(sortedRequest({ { "action", "login" }, { "u", "demo" }, { "p", "themes" }, { "dev_modified", "2" } }, secret));
    // login answers its session token in success.
    std::string token = platform::jsonTextOr(login, "success");
    ASSERT_FALSE(token.empty()) << login.dump();
    Json featured = client->postFields(sortedRequest({ { "action", "charts.featured" }, { "start", "1" }, { "max", "20" }, { "t", token } }, secret));
    EXPECT_TRUE(featured.contains("result")) << featured.dump();

    // The first client's secret used under the second client's key is refused as a signature
    // failure.
    Json mixedUp = client->postFields(sortedRequest({ { "action", "charts.featured" }, { "start", "1" }, { "max", "20" }, { "t", token } }, client->signingSecret));
    EXPECT_EQ(platform::jsonTextOr(mixedUp, "error_code"), "100");
}

// Builds sync requests by hand, since the sync address checks an MD5 signature over a fixed set of
// fields instead of the request signature used above.
class SyncTest : public ServiceTest {
protected:
    // The sync posts' fields in the app's order, signed with MD5 over the four
    // fixed pairs and the secret.
    Pairs syncFields(std::string const& answerName, std::string const& answerValue, std::string const& secret)
    {
        // The nonce is an MD5 of the token and fixed digits, so it changes with the session but
        // not between calls.
        std::string nonce = platform::MD5Encode(client->token + "1700000000" + "42");
        // Only key, t, the answer pair and nonce are signed, in that order; version is sent after
        // sig and lies outside the signature.
        std::string text = "key=" + client->clientKey + "&t=" + client->token + "&" + answerName + "=" + answerValue + "&nonce=" + nonce;
        return { { "key", client->clientKey }, { "t", client->token }, { answerName, answerValue }, { "nonce", nonce },
            { "sig", platform::MD5Encode(text + secret) }, { "version", "2.1.1" } };
    }

    // Joins kApiPath and /sync; a later test posts to the form without a double slash.
    std::string syncPath() const { return std::string(testing_support::ThemeServiceProcess::kApiPath) + "/sync"; }
};

TEST_F(SyncTest, ThePermissionAnswerIsAcceptedWhenSignedAndTurnsTheSyncOn)
{
    client->signIn();
    // A signature made with the wrong secret is refused with code "100".
    Json refused = client->postFields(syncFields("on", "y", "not the secret"), syncPath());
    EXPECT_EQ(platform::jsonTextOr(refused, "error_code"), "100") << refused.dump();
    // Before an accepted answer, login reports syncapps as "2".
    EXPECT_EQ(platform::jsonTextOr(client->postFields(client->signedPairs({ { "action", "login" }, { "u", "demo" }, { "p", "themes" } }, std::nullopt)), "syncapps"), "2");

    Json accepted = client->postFields(syncFields("on", "y", client->signingSecret), syncPath());
    EXPECT_EQ(platform::jsonTextOr(accepted, "success"), "1") << accepted.dump();
    // After the signed on=y answer, login reports both syncapps and syncapps_asked as "1".
    Json login = client->postFields(client->signedPairs({ { "action", "login" }, { "u", "demo" }, { "p", "themes" } }, std::nullopt));
    EXPECT_EQ(platform::jsonTextOr(login, "syncapps"), "1");
    EXPECT_EQ(platform::jsonTextOr(login, "syncapps_asked"), "1");
}

TEST_F(SyncTest, TheListUploadIsCheckedAgainstItsHashAndSignature)
{
    client->signIn();
    std::string document = R"json({"apps":[{"displayName":"Safari","bundleID":"com.apple.mobilesafari","iconFiles":[],"fromAppStore":"2","itunesID":"(null)","iconNeedsShine":"2"}]})json";
    // h carries the MD5 of the exact bytes uploaded.
    std::string hash = platform::MD5Encode(document);

    struct Case {
        char const* name;
        std::string document;
        std::string hash;
        std::string secret;
        bool accepted;
    };
    // Every case but the first must be refused: a hash of other bytes, a wrong signature, a JSON
    // object without apps, and apps that is not a list.
    Case const cases[] = {
        { "signed, matching hash", document, hash, client->signingSecret, true },
        { "signed, hash of other bytes", document, platform::MD5Encode("other"), client->signingSecret, false },
        { "wrong signature", document, hash, "wrong", false },
        { "signed, a JSON object without apps", R"({"applications":[]})", platform::MD5Encode(R"({"applications":[]})"), client->signingSecret, false },
        { "signed, apps that is no list", R"({"apps":"Safari"})", platform::MD5Encode(R"({"apps":"Safari"})"), client->signingSecret, false },
    };
    for (auto const& entry : cases) {
        SCOPED_TRACE(entry.name);
        FilePart list { "list", "QuorvalentApps.plist", "application/octet-stream", entry.document };
        // The signature covers h but not the file, so a correctly signed wrong hash fails on the
        // hash check alone.
        Json answer = client->postMultipart(syncFields("h", entry.hash, entry.secret), { list }, syncPath());
        ASSERT_TRUE(answer.is_object());
        EXPECT_EQ(answer.contains("success"), entry.accepted) << answer.dump();
    }
    // Only the accepted list is kept, byte for byte.
    auto kept = client->get("/test/applists?user=demo");
    ASSERT_TRUE(kept);
    // Exactly one list, from the accepted case, is stored with source "sync" and content equal to
    // the uploaded text.
    EXPECT_EQ(platform::parseJson(kept->body).value_or(Json()), (Json { { "lists", { { { "source", "sync" }, { "content", document } } } } }));
}

TEST_F(SyncTest, TheSyncAddressAlsoAnswersWithoutTheDoubleSlash)
{
    client->signIn();
    // Posts to the single-slash address; on=n is also an accepted answer.
    Json answer = client->postFields(syncFields("on", "n", client->signingSecret), "/api/v3/sync");
    EXPECT_EQ(platform::jsonTextOr(answer, "success"), "1") << answer.dump();
}

}
