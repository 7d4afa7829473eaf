// The comment list against the real local theme service, which is told to
// hold a comment no posting form lets through: one letter under fifty
// thousand combining accents. Laid out whole, such a text held the main loop
// for close to a minute.
#include "tests/store/CommentsFixture.h"

#include "platform/foundation/DisplayText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/FixedTextMeasurer.h"
#include "platform/ui/Renderer.h"
#include "tests/support/CountingMeasurer.h"
#include "tests/support/ThemeServiceProcess.h"

#include <httplib.h>

#include <gtest/gtest.h>

using namespace platform;

namespace {

constexpr char const* kAccent = "\u0301";

class CommentsAgainstService : public store_testing::CommentsFixture {
protected:
    testing_support::ThemeServiceProcess service;

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(service.start(&error)) << error;
        CommentsFixture::SetUp();
        ASSERT_TRUE(service.installAppSettings(handset.root(), &error)) << error;
        // From here on the requests go to the service.
        DataSource::resetForTesting();
        ASSERT_TRUE(source().loginWithUsername("demo", "themes"));
        ASSERT_TRUE(RunLoop::main().runUntil([] { return source().isLoggedIn(); }, 60));
    }

    bool control(std::string const& path, Json const& body)
    {
        httplib::Client client(service.host(), service.port());
        auto result = client.Post(path.c_str(), writeJson(body), "application/json");
        return result && result->status == 200;
    }
};

}

// The comment's row is measured, and the list drawn, with the letter and a
// few of its accents: what any measurement gets is bounded, whatever the
// service sent. The text view keeps the comment as it came.
TEST_F(CommentsAgainstService, ACommentOfFiftyThousandAccentsIsMeasuredAndDrawnWithAFew)
{
    std::string accents;
    for (int i = 0; i < 50'000; ++i)
        accents += kAccent;
    std::string const hostile = "a" + accents;
    ASSERT_TRUE(control("/test/texts", { { "user", "demo" }, { "theme", "101" }, { "comment", hostile } }));
    auto counting = std::make_shared<testing_support::CountingMeasurer>(std::make_shared<FixedTextMeasurer>(), kAccent);
    TextMeasurer::replaceForTesting(counting);

    openTheme("101");
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return list->infoLoaded(); }, 60)) << driver->describeScreen();
    ASSERT_FALSE(list->comments().empty());
    EXPECT_EQ(list->comments().front().post, hostile) << "the newest comment, as the service sent it";
    auto row = commentRow(2);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->post()->text(), hostile);
    EXPECT_EQ(height(2), CommentsViewController::kCommentChromeHeight + FixedTextMeasurer().lineHeight(Font::system(13)))
        << "one line: the letter under its accents";

    // Drawn through the real fonts: the text view measures its content again.
    int const beforeDrawing = counting->measurements;
    ASSERT_TRUE(Renderer::render(*window));
    EXPECT_GT(counting->measurements, beforeDrawing);

    EXPECT_LE(counting->longestRun, kMostMarksPerCharacter) << "no measurement got more accents in a row than a letter keeps";
    EXPECT_LE(counting->longest, 3 * kLongestText);
    TextMeasurer::replaceForTesting(std::make_shared<FixedTextMeasurer>());
}
