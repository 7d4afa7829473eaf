// The service's answers as the reply router takes them: any body, answered
// or failed, for every request type the app sends, heard by a screen that
// writes down every callback.
#include "fuzz/FuzzSession.h"

#include "Classes/core/DataSourceRequest.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/ButtonPanel.h"
#include "tests/core/CoreFixture.h"

#include <charconv>
#include <vector>

using core_testing::RecordingScreen;
using fuzzing::require;

namespace {

DataSource& source()
{
    return fuzzing::FuzzSession::source();
}

// Every tag the router knows, the two it handles itself, and one nobody sends.
std::vector<std::string> const& tags()
{
    static std::vector<std::string> const all = [] {
        std::vector<std::string> names { "Login", "Signup", "NoSuchRequest" };
        for (auto const& action : DataSource::replyActions())
            names.emplace_back(action.tag);
        return names;
    }();
    return all;
}

int number(std::string_view text)
{
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The tag the app would have sent for `name`, with the fields the router
// reads taken from the input.
DataSourceRequestTag makeTag(std::string const& name, fuzzing::InputReader& input)
{
    using Route = DataSourceRequestTag::Route;
    DataSourceRequestTag tag;
    tag.route = name == "Login" ? Route::Login : name == "Signup" ? Route::Signup
                                                                  : Route::Reply;
    if (tag.route == Route::Reply && name != "NoSuchRequest")
        tag.request = &DataSourceRequest::named(name);
    tag.themeID = std::string(input.field());
    tag.row = number(input.field());
    tag.section = number(input.field());
    tag.item = number(input.field());
    tag.newUsername = std::string(input.field());
    tag.tokenLogin = input.field() == "1";
    if (input.field() == "1")
        tag.route = Route::Ignore;
    return tag;
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto& session = fuzzing::FuzzSession::shared();
    auto& sent = session.sent();
    fuzzing::InputReader input(data, size);
    std::string const tag = tags()[input.byte() % tags().size()];
    auto const flags = input.byte();
    bool const failed = flags & 1;
    bool const signedIn = !(flags & 2);
    bool const hasSender = !(flags & 4);

    if (signedIn && !source().isLoggedIn())
        session.signIn();
    if (!signedIn && source().isLoggedIn())
        source().signOut();
    platform::RunLoop::main().runPending();
    sent.clear();

    auto bystander = std::make_shared<RecordingScreen>();
    source().setDelegate(bystander);
    auto screen = std::make_shared<RecordingScreen>();

    auto request = platform::HttpRequest::create("http://127.0.0.1:9/api/v3/");
    auto requestTag = makeTag(tag, input);
    if (hasSender)
        requestTag.sender = std::shared_ptr<DataSourceDelegate>(screen);
    request->context().setPayload(std::move(requestTag));
    request->response().statusCode = 200;
    request->response().body = std::string(input.rest());

    auto const tokenBefore = source().successToken();
    if (failed)
        source().requestFailed(request);
    else
        source().requestFinished(request);

    bool const toDelegate = tag == "Login" || tag == "Signup";
    if (!toDelegate) {
        require(source().successToken() == tokenBefore, "an answer to another request changed the session at once");
        require(bystander->heard.empty(), "an answer reached a screen that did not ask");
    }
    require(screen->heard.size() + bystander->heard.size() <= 1, "one answer told twice");

    // What the answer put off (an ended session's sign-out) happens now.
    fuzzing::FuzzHandset::shared().clock().advance(1.0);
    platform::RunLoop::main().runPending();
    platform::ButtonPanel::resetForTesting();
    sent.clear();
    return 0;
}
