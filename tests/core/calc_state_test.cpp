#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/calc_state.h"

namespace {

using calc::CalcField;
using calc::CalcState;

TEST(CalcField, EqualWriteRaisesNothing)
{
    CalcField field("7", 3);
    int events = 0;
    field.setChangeEvent([&](CalcField&) { ++events; });
    field.setText("7");
    EXPECT_EQ(events, 0);
    field.setText("8");
    EXPECT_EQ(events, 1);
}

TEST(CalcField, ChangeEventRunsInsideTheWriteWithTheNewText)
{
    CalcField field("1", 3);
    std::vector<std::string> seen;
    field.setChangeEvent([&](CalcField& sender) {
        seen.push_back(sender.text());
        sender.setText("done"); // nested: runs this event once more, then stops on the equal write
    });
    field.setText("2");
    EXPECT_EQ(field.text(), "done");
    EXPECT_EQ(seen, (std::vector<std::string> { "2", "done" }));
}

TEST(CalcField, ProgramWritesIgnoreTheUserLimit)
{
    CalcField field("1", 3);
    field.setText("3572");
    EXPECT_EQ(field.text(), "3572");
    EXPECT_EQ(field.maxLength(), 3);
}

// What a user does: type a whole new text into one field, or press Calculate.
enum class Target { Month, Week, Day, Days, Rating, Calculate };
struct Step {
    Target target;
    std::string_view text = {};
};

struct Scenario {
    const char* name;
    std::vector<Step> steps;
    std::array<std::string_view, 5> texts; // Month, Week, Day, Days, Map Rating afterwards
    std::string_view status;
};

void PrintTo(const Scenario& scenario, std::ostream* out)
{
    *out << scenario.name;
}

class Calculator : public testing::TestWithParam<Scenario> {
protected:
    CalcState state;

    void Do(const Step& step)
    {
        CalcField* fields[] = { &state.Edit1, &state.Edit2, &state.Edit3, &state.Edit4, &state.Edit5 };
        if (step.target == Target::Calculate)
            state.Button1Click();
        else
            calc::TypeInto(*fields[static_cast<int>(step.target)], step.text);
    }
    std::array<std::string_view, 5> Texts() const
    {
        return { state.Edit1.text(), state.Edit2.text(), state.Edit3.text(), state.Edit4.text(),
            state.Edit5.text() };
    }
};

TEST_P(Calculator, UserEdits)
{
    for (const Step& step : GetParam().steps)
        Do(step);
    EXPECT_EQ(Texts(), GetParam().texts);
    EXPECT_EQ(state.StatusLine, GetParam().status);
}

using T = Target;
const Step calculate { T::Calculate };

INSTANTIATE_TEST_SUITE_P(Calendar, Calculator,
    testing::Values(Scenario { "StartUp", {}, { "1", "1", "1", "1", "100" }, "" },
        Scenario { "MonthTwo", { { T::Month, "2" }, calculate }, { "2", "1", "1", "29", "100" },
            " Points:  171  Score:  171" },
        Scenario { "WeekNineIsFour", { { T::Week, "9" } }, { "1", "4", "1", "22", "100" }, "" },
        Scenario {
            "WeekZeroIsOne", { { T::Week, "4" }, { T::Week, "0" } }, { "1", "1", "1", "1", "100" }, "" },
        Scenario { "DayEightIsSeven", { { T::Day, "8" } }, { "1", "1", "7", "7", "100" }, "" },
        Scenario { "DayZeroIsOne", { { T::Day, "5" }, { T::Day, "0" } }, { "1", "1", "1", "1", "100" }, "" },
        Scenario { "MinusWeekIsItsMagnitude", { { T::Week, "-3" } }, { "1", "3", "1", "15", "100" }, "" },
        Scenario { "MonthZeroGivesNegativeDays", { { T::Month, "0" }, calculate },
            { "0", "1", "1", "-27", "100" }, " Points:  199  Score:  199" },
        Scenario { "LetterInMonthIsOne", { { T::Month, "5" }, { T::Month, "a" } },
            { "1", "1", "1", "1", "100" }, "" },
        Scenario { "SignAloneInWeekIsOne", { { T::Week, "3" }, { T::Week, "-" } },
            { "1", "1", "1", "1", "100" }, "" },
        Scenario { "HexMonth", { { T::Month, "$A" } }, { "10", "1", "1", "253", "100" }, "" },
        Scenario { "MonthClearedEmptiesDaysOnly", { { T::Week, "2" }, { T::Month, "" } },
            { "", "2", "1", "", "100" }, "" },
        Scenario {
            "WeekWaitsForMonth", { { T::Month, "" }, { T::Week, "9" } }, { "", "9", "1", "", "100" }, "" },
        Scenario { "FillingMonthBoundsWeek", { { T::Month, "" }, { T::Week, "9" }, { T::Month, "3" } },
            { "3", "4", "1", "78", "100" }, "" }),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Days, Calculator,
    testing::Values(Scenario { "DaysZero", { { T::Days, "0" } }, { "1", "1", "0", "0", "100" }, "" },
        Scenario { "DaysNegativeIsItsMagnitude", { { T::Days, "-5" } }, { "1", "1", "5", "5", "100" }, "" },
        Scenario {
            "DaysBeyondMonthLimit", { { T::Days, "99999" } }, { "3572", "2", "4", "99999", "100" }, "" },
        Scenario { "DaysWithLeadingSpaces", { { T::Days, "  61" } }, { "3", "1", "5", "61", "100" }, "" },
        Scenario {
            "DaysInvalidIsOne", { { T::Days, "40" }, { T::Days, "4x" } }, { "1", "1", "1", "1", "100" }, "" },
        Scenario { "DaysClearedEmptiesCalendar", { calculate, { T::Days, "" }, calculate },
            { "", "", "", "", "100" }, "" },
        Scenario { "CalendarBackFromEmpty", { { T::Days, "" }, { T::Days, "30" } },
            { "2", "1", "2", "30", "100" }, "" },
        // The user's own edit runs the handler even when it leaves the text
        // the calculator wrote: retyping Day's "0" makes it a real day.
        Scenario {
            "DayZeroRetyped", { { T::Days, "0" }, { T::Day, "0" } }, { "1", "1", "1", "1", "100" }, "" },
        Scenario { "WeekRetypedBesideDayZero", { { T::Days, "0" }, { T::Week, "1" } },
            { "1", "1", "1", "1", "100" }, "" }),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Rating, Calculator,
    testing::Values(Scenario { "AboveCeiling", { { T::Rating, "200" } }, { "1", "1", "1", "1", "170" }, "" },
        Scenario { "LetterIsHundred", { { T::Rating, "50" }, { T::Rating, "q" } },
            { "1", "1", "1", "1", "100" }, "" },
        Scenario { "NegativeIsItsMagnitude", { { T::Rating, "-42" } }, { "1", "1", "1", "1", "42" }, "" },
        Scenario { "ZeroStaysUntilCalculate", { { T::Rating, "0" } }, { "1", "1", "1", "1", "0" }, "" },
        Scenario { "CalculateRaisesToFloor", { { T::Rating, "0" }, calculate }, { "1", "1", "1", "1", "5" },
            " Points:  199  Score:  9" },
        Scenario { "ClearedRatingClearsStatus", { calculate, { T::Rating, "" }, calculate },
            { "1", "1", "1", "1", "" }, "" },
        Scenario { "HalfPointRoundsDown", { { T::Days, "101" }, { T::Rating, "53" }, calculate },
            { "4", "3", "3", "101", "53" }, " Points:  119  Score:  63" },
        Scenario { "ScoreOneBelowExactProduct", { { T::Days, "160" }, { T::Rating, "53" }, calculate },
            { "6", "3", "6", "160", "53" }, " Points:  100  Score:  52" }),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(StatusLine, Calculator,
    testing::Values(Scenario { "KeptWhileEditing", { calculate, { T::Month, "2" }, { T::Rating, "50" } },
                        { "2", "1", "1", "29", "50" }, " Points:  199  Score:  199" },
        Scenario { "CalculateTwiceIsStable", { { T::Month, "2" }, calculate, calculate },
            { "2", "1", "1", "29", "100" }, " Points:  171  Score:  171" }),
    [](const auto& info) { return std::string(info.param.name); });

// Calculate reads Days as it stands; Month, Week and Day play no part.
TEST(CalculatorCalculate, UsesOnlyDaysAndRating)
{
    CalcState state;
    calc::TypeInto(state.Edit4, "29");
    state.Edit1.setText("9"); // a write nobody types: no handler converts it
    state.Button1Click();
    EXPECT_EQ(state.Edit4.text(), "29");
    EXPECT_EQ(state.StatusLine, " Points:  171  Score:  171");
}

} // namespace
