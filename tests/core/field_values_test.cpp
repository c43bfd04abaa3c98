#include <gtest/gtest.h>

#include <climits>

#include "core/field_values.h"

namespace {

using calc::ParseFieldInt;

struct ParseRow {
    const char* name;
    std::string_view text;
    std::int32_t expected; // the default is always 555, so it shows through
};

void PrintTo(const ParseRow& row, std::ostream* out)
{
    *out << row.name;
}

class ParseFieldIntTest : public testing::TestWithParam<ParseRow> { };

TEST_P(ParseFieldIntTest, ReadsTheWholeTextOrTheDefault)
{
    EXPECT_EQ(ParseFieldInt(GetParam().text, 555), GetParam().expected) << '"' << GetParam().text << '"';
}

using namespace std::string_view_literals;

std::string RowName(const testing::TestParamInfo<ParseRow>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Syntax, ParseFieldIntTest,
    testing::Values(ParseRow { "Plain", "12", 12 }, ParseRow { "Zero", "0", 0 },
        ParseRow { "MinusZero", "-0", 0 }, ParseRow { "LeadingZeros", "007", 7 },
        ParseRow { "Plus", "+7", 7 }, ParseRow { "Minus", "-27", -27 },
        ParseRow { "LeadingSpaces", "  12", 12 }, ParseRow { "SpacesBeforeSign", " -3", -3 },
        ParseRow { "Empty", "", 555 }, ParseRow { "OnlySpaces", "   ", 555 },
        ParseRow { "TrailingSpace", "12 ", 555 }, ParseRow { "SpaceAfterSign", "- 3", 555 },
        ParseRow { "InnerSpace", "1 000", 555 }, ParseRow { "LeadingTab", "\t12", 555 },
        ParseRow { "SignAlone", "-", 555 }, ParseRow { "TwoSigns", "--1", 555 },
        ParseRow { "Letter", "a", 555 }, ParseRow { "DigitThenLetter", "1a", 555 },
        ParseRow { "Decimal", "1.5", 555 }, ParseRow { "NulByte", "1\0"sv, 555 },
        ParseRow { "HighByte", "1\xC3\xA9", 555 }, ParseRow { "ArabicIndicThree", "\xD9\xA3", 555 },
        ParseRow { "DollarHex", "$1F", 31 }, ParseRow { "LowerXHex", "x1F", 31 },
        ParseRow { "UpperXHex", "X1f", 31 }, ParseRow { "ZeroXHex", "0x1f", 31 },
        ParseRow { "ZeroUpperXHex", "0X1F", 31 }, ParseRow { "NegativeHex", "-$10", -16 },
        ParseRow { "PlusHex", "+x10", 16 }, ParseRow { "SignAfterPrefix", "$-10", 555 },
        ParseRow { "PrefixAlone", "x", 555 }, ParseRow { "ZeroXAlone", "0x", 555 },
        ParseRow { "DollarAlone", "$", 555 }, ParseRow { "DoublePrefix", "0x$1", 555 },
        ParseRow { "NotHexDigit", "$1G", 555 }, ParseRow { "DecimalZeroThenX", "00x1", 555 }),
    RowName);

INSTANTIATE_TEST_SUITE_P(Limits, ParseFieldIntTest,
    testing::Values(ParseRow { "Max", "2147483647", INT_MAX }, ParseRow { "AboveMax", "2147483648", 555 },
        ParseRow { "Min", "-2147483648", INT_MIN }, ParseRow { "BelowMin", "-2147483649", 555 },
        ParseRow { "PlusMin", "+2147483648", 555 }, ParseRow { "TenDigitsPastLimit", "2147483650", 555 },
        ParseRow { "ElevenDigits", "21474836470", 555 },
        ParseRow { "ManyLeadingZeros", "000000000000000000042", 42 },
        ParseRow { "HexAllOnes", "$FFFFFFFF", -1 }, ParseRow { "HexMinimum", "$80000000", INT_MIN },
        ParseRow { "NegatedHexMinimumWraps", "-$80000000", INT_MIN },
        ParseRow { "NegatedHexAllOnes", "-$FFFFFFFF", 1 }, ParseRow { "HexNineDigits", "$100000000", 555 },
        ParseRow { "HexLeadingZerosDoNotCount", "$000000001", 1 },
        ParseRow { "HexLastAllowedStep", "$FFFFFFF0", -16 }),
    RowName);

TEST(FieldValues, DefaultIsReturnedAsGiven)
{
    EXPECT_EQ(ParseFieldInt("", 1), 1);
    EXPECT_EQ(ParseFieldInt("-", 100), 100);
    EXPECT_EQ(ParseFieldInt("0x", INT_MIN), INT_MIN);
}

TEST(FieldValues, FormatFieldIntRoundTrips)
{
    for (std::int32_t value : { 0, 7, -27, 3572, INT_MAX, INT_MIN })
        EXPECT_EQ(ParseFieldInt(calc::FormatFieldInt(value), 555), value);
    EXPECT_EQ(calc::FormatFieldInt(-27), "-27");
    EXPECT_EQ(calc::FormatFieldInt(0), "0");
    EXPECT_EQ(calc::FormatFieldInt(INT_MIN), "-2147483648");
}

TEST(FieldValues, ClampIntAppliesUpperThenLower)
{
    EXPECT_EQ(calc::ClampInt(9, 1, 4), 4);
    EXPECT_EQ(calc::ClampInt(0, 1, 4), 1);
    EXPECT_EQ(calc::ClampInt(3, 1, 4), 3);
    EXPECT_EQ(calc::ClampInt(INT_MIN, 1, 7), 1);
    EXPECT_EQ(calc::ClampInt(5, 4, 1), 4); // crossed bounds: the lower one wins
}

TEST(FieldValues, AbsIntWrapsOnlyAtTheMinimum)
{
    EXPECT_EQ(calc::AbsInt(-5), 5);
    EXPECT_EQ(calc::AbsInt(5), 5);
    EXPECT_EQ(calc::AbsInt(0), 0);
    EXPECT_EQ(calc::AbsInt(-INT_MAX), INT_MAX);
    EXPECT_EQ(calc::AbsInt(INT_MIN), INT_MIN);
}

} // namespace
