/*
 * Test scaffolding for the DataSource. It installs fixed settings, device facts, a seeded random
 * source and a set clock, then replaces the data source's transport so each outgoing HTTP request
 * is stored in `sent` instead of going out. Tests find a stored request by its "action" form
 * field, inspect its fields or its routing tag, and reply through answer or fail. Those run the
 * request's own handler if it has one, and otherwise the data source's shared finish or fail path.
 * RecordingScreen turns each delegate callback into a "callback:argument" string in `heard`, using
 * the shown overloads to flatten records and pages into plain text, and alertTexts does the same
 * for open alerts and recorded prompts.
 */
#pragma once

#include "RecordingPrompts.h"

#include "Classes/core/ServiceDocuments.h"
#include "Classes/core/DataSource.h"
#include "Classes/core/InstalledThemeRegistry.h"
#include "Classes/core/SignOutHook.h"
#include "Classes/core/SocketClient.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/Settings.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace core_testing {

using Pairs = DataSource::Pairs;

// What a screen heard, as short text: a record by its id and what names it,
// a page by its number, whether more follows and its items.
inline std::string shown(Theme const& theme) { return theme.id + " " + theme.name; }
inline std::string shown(User const& user) { return user.id + " " + user.username; }
inline std::string shown(Comment const& comment) { return comment.id + " " + comment.post; }
inline std::string shown(Category const& category) { return category.id + " " + category.name; }
inline std::string shown(BuilderPicture const& picture) { return picture.id + " " + picture.image; }
// Flattens a list by applying the matching single-record overload to each element, so a vector of
// any type with a shown overload works.
template <typename Item>
std::string shown(std::vector<Item> const& items)
{
    // The text starts as "[", so a size above 1 means an item is already written and needs a
    // separator; two themes give "[1 A, 2 B]" and an empty list gives "[]".
    std::string text = "[";
    for (auto const& item : items)
        text += (text.size() > 1 ? ", " : "") + shown(item);
    return text + "]";
}
template <typename Item>
std::string shown(Page<Item> const& page)
{
    // Page 2 with more to come and one theme reads "page 2 more [1 A]"; without more it reads
    // "page 2 [1 A]".
    return "page " + std::to_string(page.number) + (page.more ? " more " : " ") + shown(page.items);
}
inline std::string shown(ThemeLists const& lists) { return "created " + shown(lists.created) + ", liked " + shown(lists.liked); }
inline std::string shown(FeaturedThemes const& featured)
{
    // Adverts are optional and are appended only when present, so a reply without them shows just
    // the theme list.
    return shown(featured.themes) + (featured.adverts ? ", adverts " + shown(*featured.adverts) : "");
}

// A screen that writes down every answer it hears, as "callback:argument".
class RecordingScreen : public platform::ViewController, public DataSourceDelegate {
public:
    // Entries are kept in the order the callbacks arrived, so a test can check both which answers
    // came and their sequence.
    std::vector<std::string> heard;

    void didGetLoginResponse(bool success, std::optional<std::string> const& message) override
    {
        // An absent message is written as "(none)", so a bare success reads
        // "didGetLoginResponse:yes,(none)".
        heard.push_back(std::string("didGetLoginResponse:") + (success ? "yes" : "no") + "," + message.value_or("(none)"));
    }
    void didGetSignUpResponse(bool success, std::optional<std::string> const& message) override
    {
        heard.push_back(std::string("didGetSignUpResponse:") + (success ? "yes" : "no") + "," + message.value_or("(none)"));
    }
    void didGetMyThemes(ThemeLists const& a) override { heard.push_back("didGetMyThemes:" + shown(a)); }
    void didGetBrowseFeatured(FeaturedThemes const& a) override { heard.push_back("didGetBrowseFeatured:" + shown(a)); }
    void didGetBrowsePopular(Page<Theme> const& a) override { heard.push_back("didGetBrowsePopular:" + shown(a)); }
    void didGetBrowseSearch(Page<Theme> const& a) override { heard.push_back("didGetBrowseSearch:" + shown(a)); }
    void didGetBrowseCategory(Page<Theme> const& a) override { heard.push_back("didGetBrowseCategory:" + shown(a)); }
    void didGetBrowseCategories(std::vector<Category> const& a) override { heard.push_back("didGetBrowseCategories:" + shown(a)); }
    void didFailGettingThemeList() override { heard.push_back("didFailGettingThemeList"); }
    void didFailGettingBrowseFeatured() override { heard.push_back("didFailGettingBrowseFeatured"); }
    void didFailGettingBrowsePopular() override { heard.push_back("didFailGettingBrowsePopular"); }
    void didFailGettingBrowseCategories() override { heard.push_back("didFailGettingBrowseCategories"); }
    void didGetThemeInfo(Theme const& a) override { heard.push_back("didGetThemeInfo:" + shown(a)); }
    void didFailGettingThemeInfo() override { heard.push_back("didFailGettingThemeInfo"); }
    void didGetThemeComments(Page<Comment> const& a) override { heard.push_back("didGetThemeComments:" + shown(a)); }
    void didFailGettingComments() override { heard.push_back("didFailGettingComments"); }
    void didGetProfileInfo(User const& a) override { heard.push_back("didGetProfileInfo:" + shown(a)); }
    void didFailGettingProfileInfo() override { heard.push_back("didFailGettingProfileInfo"); }
    void didGetProfileComments(Page<Comment> const& a) override { heard.push_back("didGetProfileComments:" + shown(a)); }
    // The theme data is written as its JSON dump, so expected text must match the serializer's key
    // order and spacing.
    void didGetThemeJSON(PublishedTheme const& a) override { heard.push_back("didGetThemeJSON:" + a.data.dump()); }
    void didFailGettingThemeJSON(std::string const& m) override { heard.push_back("didFailGettingThemeJSON:" + m); }
    void didFailSettingLike() override { heard.push_back("didFailSettingLike"); }
    // This overload appends the row and section after a colon, so a test can tell it apart from
    // the bare didFailSettingLike entry.
    void didFailSettingLike(int row, int section) override
    {
        heard.push_back("didFailSettingLike:" + std::to_string(row) + "," + std::to_string(section));
    }
    void didFinishSettingLike() override { heard.push_back("didFinishSettingLike"); }
    void didRecognizeNewThemes() override { heard.push_back("didRecognizeNewThemes"); }
    void didPostComment(std::string const& id) override { heard.push_back("didPostComment:" + id); }
    void didFailPostingComment() override { heard.push_back("didFailPostingComment"); }
    void didFailSettingFollow() override { heard.push_back("didFailSettingFollow"); }
    void didFinishSettingFollow() override { heard.push_back("didFinishSettingFollow"); }
    void didGetFollowers(Page<User> const& a) override { heard.push_back("didGetFollowers:" + shown(a)); }
    void didFailGettingFollowers() override { heard.push_back("didFailGettingFollowers"); }
    void didGetUserThemes(ThemeLists const& a) override { heard.push_back("didGetUserThemes:" + shown(a)); }
    void didFinishSavingProfile() override { heard.push_back("didFinishSavingProfile"); }
    // The order is theme id, then the download value, then the theme JSON, all separated by
    // commas.
    void didGetDownloadInfo(DownloadInfo const& a, std::string const& id) override { heard.push_back("didGetDownloadInfo:" + id + "," + a.download + "," + a.theme.dump()); }
    void didFailGettingDownloadInfo(std::string const& id) override { heard.push_back("didFailGettingDownloadInfo:" + id); }
    void didLoseSessionGettingDownloadInfo(std::string const& id) override { heard.push_back("didLoseSessionGettingDownloadInfo:" + id); }
    void didGetBuilderSchemes(BuilderSchemes const& a) override { heard.push_back("didGetBuilderSchemes:" + a.list.dump()); }
    void didFailGettingBuilderSchemes(std::string const& m) override { heard.push_back("didFailGettingBuilderSchemes:" + m); }
    void didGetBuilderPresets(Page<BuilderPicture> const& a) override { heard.push_back("didGetBuilderPresets:" + shown(a)); }
    void didFailGettingBuilderPresets() override { heard.push_back("didFailGettingBuilderPresets"); }
    void didGetBuilderUploads(Page<BuilderPicture> const& a) override { heard.push_back("didGetBuilderUploads:" + shown(a)); }
    void didFailGettingBuilderUploads() override { heard.push_back("didFailGettingBuilderUploads"); }
    void didUploadBuilderImage(std::string const& url) override { heard.push_back("didUploadBuilderImage:" + url); }
    void didFailUploadingBuilderImage() override { heard.push_back("didFailUploadingBuilderImage"); }
    void didDeleteBuilderImage(int item) override { heard.push_back("didDeleteBuilderImage:" + std::to_string(item)); }
    void didSaveThemeWithID(std::string const& id) override { heard.push_back("didSaveThemeWithID:" + id); }
    void didFailSavingTheme() override { heard.push_back("didFailSavingTheme"); }
};

// The same "random" number every time, so that each nonce and signature is
// known in advance.
class FixedRandom final : public platform::RandomSource {
public:
    // Every call returns the same value, so anything built from successive draws comes out
    // identical each time.
    std::uint32_t next32() override { return 1'234'567; }
};

// A screen that implements none of the callbacks.
class SilentScreen : public platform::ViewController, public DataSourceDelegate { };

// The open alerts, and the model's prompts where they are recorded, as
// "title|message|[button][button]".
inline std::vector<std::string> alertTexts()
{
    // Open alerts come first, followed by prompts; the generic lambda accepts both because it only
    // uses title, message and buttonTitles through the pointer. An alert titled "T" with message
    // "M" and buttons OK and Cancel reads "T|M|[OK][Cancel]".
    std::vector<std::string> texts;
    auto add = [&](auto const& alert) {
        std::string buttons;
        for (auto const& title : alert->buttonTitles())
            buttons += "[" + title + "]";
        texts.push_back(alert->title() + "|" + alert->message() + "|" + buttons);
    };
    for (auto const& alert : platform::AlertView::visibleAlerts())
        add(alert);
    for (auto const& prompt : visiblePrompts())
        add(prompt);
    return texts;
}

// The development values the tests sign with.
inline platform::Settings testSettings()
{
    // handsetRoot is left unset here; SetUp fills it from the fixture's handset before installing
    // the settings.
    platform::Settings settings;
    settings.apiBaseURL = "http://127.0.0.1:9/api/v3/";
    settings.clientKey = "KEYkeyKEYkeyKEYkeyKEYkeyKEYkeyKEYkeyKEYkeyKEY";
    settings.signingSecret = "SECRETsecretSECRETsecretSECRETsecretSECRETsec";
    settings.verifySalt1 = "saltsalt1";
    settings.verifySalt2 = "saltsal2";
    settings.pushPrefix = "prefix";
    settings.screenScale = 2;
    return settings;
}

// A handset with a fresh DataSource whose requests are recorded instead of
// sent; tests answer them by hand.
class DataSourceFixture : public ::testing::Test {
protected:
    // Supplies the root directory the settings point at and the clock SetUp fixes.
    testing_support::HandsetFixture handset;
    // Requests are stored in send order; freshDataSource and signIn both clear the list.
    std::vector<std::shared_ptr<platform::HttpRequest>> sent;

    // Settings, device facts, randomness, clock and prompts are all set before freshDataSource, so
    // the DataSource it creates starts under them.
    void SetUp() override
    {
        auto settings = testSettings();
        settings.handsetRoot = handset.root();
        platform::Settings::install(settings);
        platform::DeviceFacts::setForTesting(platform::DeviceFacts { "iPhone4,1", "Kim's iPhone", "5.1.1" });
        // Seeding with 7 makes the draws repeat from run to run.
        platform::RandomSource::replaceForTesting(std::make_shared<platform::SeededRandom>(7));
        // With the clock pinned, timestamps in requests are the same on every run.
        handset.clock().setUnixTime(1'700'000'000);
        Prompts::setCurrent(promptsForTests());
        freshDataSource();
    }

    // A DataSource as at start: nothing held, requests recorded.
    void freshDataSource()
    {
        // The reset comes first so that the transport set below lands on the new shared instance
        // that source() returns.
        DataSource::resetForTesting();
        sent.clear();
        forgetSignInAsks();
        // The lambda captures the fixture, and requests are only stored, so nothing is answered
        // until a test calls answer or fail.
        source().setTransportForTesting([this](std::shared_ptr<platform::HttpRequest> const& request) { sent.push_back(request); });
    }

    // The handset's reset stops the push channel's thread and lets the data
    // source and the rest go.
    void TearDown() override
    {
        // Clears the current prompts and sign-out hook set during the test, so they do not carry
        // over.
        Prompts::setCurrent(nullptr);
        SignOutHook::setCurrent(nullptr);
    }

    // Always the shared instance, which is replaced by each freshDataSource call.
    static DataSource& source() { return DataSource::sharedDataSource(); }

    // The last recorded request of an action, or null.
    std::shared_ptr<platform::HttpRequest> lastSent(std::string const& action)
    {
        // The search runs from the newest request backwards, so when an action was sent twice the
        // later one is returned.
        for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
            if (field(**it, "action") == action)
                return *it;
        }
        return nullptr;
    }
    int countSent(std::string const& action)
    {
        int count = 0;
        for (auto const& request : sent)
            count += field(*request, "action") == action;
        return count;
    }

    static Pairs fieldsOf(platform::HttpRequest const& request)
    {
        Pairs fields;
        // File parts are skipped, so only text fields are returned, in their form order.
        for (auto const& part : request.formBody().parts()) {
            if (!part.isFile)
                fields.emplace_back(part.name, part.value);
        }
        return fields;
    }

    static std::string field(platform::HttpRequest const& request, std::string const& name)
    {
        // A missing field comes back as "(absent)" so comparisons need no optional; a field whose
        // value is that same text looks identical.
        return request.formBody().field(name).value_or("(absent)");
    }

    // What a request carries to the reply router.
    static DataSourceRequestTag const& tagOf(platform::HttpRequest const& request)
    {
        // The untagged default is a static with route Ignore, so callers always get a reference
        // that stays valid.
        static DataSourceRequestTag const none { .route = DataSourceRequestTag::Route::Ignore };
        auto const* tag = DataSource::requestTag(request);
        return tag ? *tag : none;
    }
    // Its name; absent for a request that carries none.
    static std::optional<std::string> tagName(platform::HttpRequest const& request)
    {
        auto const* tag = DataSource::requestTag(request);
        // An empty name is treated the same as no tag.
        if (!tag || tag->name().empty())
            return std::nullopt;
        return std::string(tag->name());
    }

    // The fields the action itself put in, without the ones every request gets.
    static Pairs ownFields(platform::HttpRequest const& request)
    {
        Pairs own;
        for (auto const& [name, value] : fieldsOf(request)) {
            // Drops the key, version, nonce, t and sig fields, leaving what the action chose to
            // send.
            if (name != "key" && name != "version" && name != "nonce" && name != "t" && name != "sig")
                own.emplace_back(name, value);
        }
        return own;
    }

    void answer(std::shared_ptr<platform::HttpRequest> const& request, std::string body, int status = 200)
    {
        // Status defaults to 200; pass another code to exercise error handling.
        request->response().statusCode = status;
        request->response().body = std::move(body);
        // Through the request's own handler, as the HTTP client answers: a
        // look the model makes for itself (whether a save landed) has one of
        // its own.
        if (auto finished = request->onFinished)
            finished(request);
        else
            source().requestFinished(request);
    }

    void fail(std::shared_ptr<platform::HttpRequest> const& request)
    {
        // No status or body is set, and the failure goes to the request's own failure handler or,
        // if it has none, to the data source's requestFailed.
        if (auto failed = request->onFailed)
            failed(request);
        else
            source().requestFailed(request);
    }

    // Signs in with a password and answers it as the service does.
    void signIn(std::string token = "TOKEN-1")
    {
        // Uses fixed credentials; the reply below is what makes the sign-in take effect.
        source().loginWithUsername("kim", "hunter2");
        // Assumes the login request was the last one sent; the reply reports success with the
        // given token and the user's details.
        answer(sent.back(), R"({"success":")" + token + R"(","userID":"42","username":"kim","usericon":"http://i/kim.png","syncapps":"1","syncapps_asked":"1"})");
        // Clearing the list leaves later lastSent and countSent calls seeing only the requests the
        // test itself causes.
        sent.clear();
    }
};

}
