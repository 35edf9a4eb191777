// Number text is read and written the same under every locale.
#include "core/NumberText.h"

#include "core/Json.h"
#include "core/PropertyList.h"

#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace {

void expectLocaleFreeNumbers()
{
    EXPECT_EQ(core::shortNumberText(12.5), "12.5");
    EXPECT_EQ(core::shortNumberText(-3), "-3");
    EXPECT_EQ(core::shortNumberText(1.0 / 3), "0.333333");
    EXPECT_EQ(core::shortNumberText(12345678), "1.23457e+07");

    struct Case {
        std::string_view text;
        std::optional<double> number;
        std::string_view rest;
    } cases[] = {
        { "12.5, -3}", 12.5, ", -3}" },
        { "  -3}", -3, "}" },
        { "+0.25", 0.25, "" },
        { "1e2x", 100, "x" },
        { ".5", 0.5, "" },
        { "12,5", 12, ",5" },
        { "x1", std::nullopt, "x1" },
        { "+-1", std::nullopt, "+-1" },
        { "1e999", std::nullopt, "1e999" },
        { "", std::nullopt, "" },
    };
    for (auto const& c : cases) {
        std::string_view rest = c.text;
        EXPECT_EQ(core::readNumber(rest), c.number) << c.text;
        EXPECT_EQ(rest, c.rest) << c.text;
    }

    // The readers of stored files, for their part, never looked at the locale; they stay so.
    auto list = core::PropertyList::parse(core::PropertyList::toXML(core::Value(0.5)));
    EXPECT_EQ(list, core::Value(0.5));
    EXPECT_EQ(core::Json::serialize(core::Value(0.5)), "0.5");
    EXPECT_EQ(core::Json::parse("0.5"), core::Value(0.5));
}

TEST(NumberText, ReadAndWritten)
{
    expectLocaleFreeNumbers();
}

// GTK takes the locale from the environment; one with a decimal comma changes nothing.
TEST(NumberText, TheSameUnderADecimalCommaLocale)
{
    testsupport::CommaLocale commaLocale;
    ASSERT_TRUE(commaLocale.isActive()) << "localedef cannot make a test locale here (scripts/packages.txt: locales)";
    EXPECT_EQ(std::strtod("1.5", nullptr), 1.0) << "the C library follows the locale now";
    expectLocaleFreeNumbers();
}

} // namespace
