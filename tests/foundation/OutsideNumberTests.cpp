/*
 * integerFromText reads the number at the start of a text, past spaces and a sign, and ignores
 * what follows. It takes fractions toward zero and applies exponents. A value that does not fit
 * the asked type gives nothing rather than a clamped value, and so does text with no number.
 * checkedInteger and unixTime hold reals to the same rule, and unixTime drops the fraction.
 */
#include "platform/foundation/OutsideNumber.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace platform;

TEST(OutsideNumber, NumbersThatDoNotFitCountAsAbsent)
{
    struct Case {
        char const* text;
        std::optional<int> asInt;
        std::optional<std::int64_t> asLong;
    };
    Case const cases[] = {
        { "12", 12, 12 },
        { " +7 rows", 7, 7 },
        { "-3.9", -3, -3 },
        { "1e3", 1000, 1000 },
        { "2147483647", 2147483647, 2147483647 },
        { "2147483648", std::nullopt, 2147483648LL },
        { "-2147483648", -2147483647 - 1, -2147483648LL },
        { "-2147483649", std::nullopt, -2147483649LL },
        { "9223372036854775807", std::nullopt, std::nullopt },
        { "1e300", std::nullopt, std::nullopt },
        { "1e999", std::nullopt, std::nullopt },
        { "inf", std::nullopt, std::nullopt },
        { "nan", std::nullopt, std::nullopt },
        { "", std::nullopt, std::nullopt },
        { "ten", std::nullopt, std::nullopt },
    };
    for (auto const& test : cases) {
        EXPECT_EQ(integerFromText<int>(test.text), test.asInt) << test.text;
        EXPECT_EQ(integerFromText<std::int64_t>(test.text), test.asLong) << test.text;
    }
    EXPECT_EQ(checkedInteger<unsigned>(-1.0), std::nullopt);
    EXPECT_EQ(checkedInteger<unsigned>(4294967295.0), 4294967295u);
    // One past the largest unsigned value is refused, not wrapped.
    EXPECT_EQ(checkedInteger<unsigned>(4294967296.0), std::nullopt);
    EXPECT_EQ(unixTime(1e300), std::nullopt);
    EXPECT_EQ(unixTime(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
    EXPECT_EQ(unixTime(1362096000.5), std::time_t(1362096000));
}
