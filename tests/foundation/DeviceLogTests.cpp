#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Files.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class DeviceLogTest : public ::testing::Test {
protected:
    testing_support::HandsetFixture handset;
    DeviceLog& log = DeviceLog::shared();
};

TEST_F(DeviceLogTest, SecretsAreMaskedWhereverTheyAppear)
{
    log.registerSecret("tok3nSECRET");
    log.registerSecret("pa ss&word");
    log.registerSecret("tok3n"); // a secret inside a longer one
    log.registerSecret("");

    struct Case {
        char const* line;
        char const* written;
    } const cases[] = {
        { "Answer: {\"success\":\"tok3nSECRET\"}", "Answer: {\"success\":\"********\"}" },
        { "t=tok3nSECRETtok3nSECRET&x=1", "t=****************&x=1" },
        { "p=pa%20ss%26word", "p=********" },
        { "pa ss&word at the start", "******** at the start" },
        { "just tok3n", "just ********" },
        { "nothing to hide", "nothing to hide" },
        { "", "" },
    };
    for (auto const& c : cases) {
        log.log(c.line);
        EXPECT_EQ(log.recentLines().back(), c.written) << c.line;
    }
}

TEST_F(DeviceLogTest, LinesReachTheLogFileUnderTheHandsetRootMasked)
{
    log.registerSecret("s3cr3t-signing-value");
    log.log("Signed with s3cr3t-signing-value");
    log.log("Second line");

    auto text = files::readFile(handsetPath(DeviceLog::kDefaultFile));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "Signed with ********\nSecond line\n");
}

}
