// The real program, headless and signed in, against the local theme service:
// Home's search segment opens the search, and searching the demo catalogue
// for a word that two theme names share shows both.

#include "PushedAppFixture.h"

#include "platform/foundation/Json.h"
#include "tests/service/SignedServiceClient.h"

#include <gtest/gtest.h>

namespace {

using platform::Json;

class SearchEndToEnd : public e2e_testing::TallHandsetAppFixture { };

}

TEST_F(SearchEndToEnd, SearchingForAWordInTwoThemeNamesShowsBoth)
{
    // The search segment is the small last one at the right of Home's
    // segments, below the status bar, a magnifier without a text; the
    // keyboard is up as the search opens. Nothing is asked before return.
    std::string const script = "wait-text 60 Featured\n"
                               "tap 300 86\n"
                               "wait-text 30 Search\n"
                               "type Classic\n"
                               "wait-for-quiet 30\n"
                               "expect-no-text Classic Mac\n"
                               "return\n"
                               "wait-text 60 Classic Mac\n"
                               "expect-text Aqua Classic\n"
                               "expect-no-text Aurora Glass\n"
                               "shot search-results\n";
    std::string output;
    int status = runScript(script, output);
    ASSERT_EQ(status, 0) << output;

    std::vector<std::string> searches;
    Json const journal = client->journal();
    for (auto const& request : journal["requests"]) {
        std::string action, search;
        for (auto const& field : request["fields"]) {
            if (field.value("name", "") == "action")
                action = field.value("value", "");
            if (field.value("name", "") == "search")
                search = field.value("value", "");
        }
        if (action == "charts.search")
            searches.push_back(search);
    }
    EXPECT_EQ(searches, (std::vector<std::string> { "Classic" })) << "typing asks nothing; Search asks once";
}

TEST_F(SearchEndToEnd, TypingAsTheSearchOpensShowsNoRowUntilASearchHasAnswered)
{
    // The letters go in while the search is still sliding in.
    std::string const script = "wait-text 60 Featured\n"
                               "tap 300 86\n"
                               "type zzzq\n"
                               // A search the typing sent would keep the
                               // screen from quiet until its answer.
                               "wait-for-quiet 30\n"
                               "expect-no-text No results for that search.\n"
                               "shot typed\n"
                               "return\n"
                               "wait-text 60 No results for that search.\n"
                               "shot nothing-found\n";
    std::string output;
    ASSERT_EQ(runScript(script, output), 0) << output;
}
