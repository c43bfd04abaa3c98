#include <gtest/gtest.h>

#include <climits>

#include "core/rules.h"

namespace {

using calc::CalendarFromDayCount;
using calc::CalendarPosition;
using calc::DayCountFromCalendar;
using calc::PointsForDays;
using calc::ScoreForPoints;

TEST(Calendar, DayCountFromCalendar)
{
    EXPECT_EQ(DayCountFromCalendar(1, 1, 1), 1);
    EXPECT_EQ(DayCountFromCalendar(2, 1, 1), 29);
    EXPECT_EQ(DayCountFromCalendar(1, 4, 7), 28);
    EXPECT_EQ(DayCountFromCalendar(0, 1, 1), -27);
    EXPECT_EQ(DayCountFromCalendar(999, 4, 7), 27972);
    // Far past any field: wraps like 32-bit arithmetic instead of overflowing.
    EXPECT_EQ(DayCountFromCalendar(INT_MAX, 1, 1), -55);
    EXPECT_EQ(DayCountFromCalendar(INT_MIN, 1, 1), -27);
}

TEST(Calendar, CalendarFromDayCount)
{
    EXPECT_EQ(CalendarFromDayCount(1), (CalendarPosition { 1, 1, 1 }));
    EXPECT_EQ(CalendarFromDayCount(28), (CalendarPosition { 1, 4, 7 }));
    EXPECT_EQ(CalendarFromDayCount(29), (CalendarPosition { 2, 1, 1 }));
    EXPECT_EQ(CalendarFromDayCount(0), (CalendarPosition { 1, 1, 0 }));
    EXPECT_EQ(CalendarFromDayCount(99999), (CalendarPosition { 3572, 2, 4 }));
    // Outside the calculator's use, the same truncating arithmetic goes on.
    EXPECT_EQ(CalendarFromDayCount(-27), (CalendarPosition { 0, 1, 1 }));
    EXPECT_EQ(CalendarFromDayCount(INT_MAX), (CalendarPosition { 76695845, 3, 1 }));
    EXPECT_EQ(CalendarFromDayCount(INT_MIN), (CalendarPosition { 76695845, 3, 2 })); // days - 1 wraps
}

TEST(Calendar, ConversionsInvertEachOtherForPositiveCounts)
{
    for (std::int32_t days = 1; days <= 100000; ++days) {
        const CalendarPosition p = CalendarFromDayCount(days);
        ASSERT_TRUE(p.week >= 1 && p.week <= 4 && p.day >= 1 && p.day <= 7) << days;
        ASSERT_EQ(DayCountFromCalendar(p.month, p.week, p.day), days);
    }
}

TEST(Points, Table)
{
    const std::pair<std::int32_t, std::int32_t> rows[]
        = { { INT_MIN, 199 }, { -27, 199 }, { 0, 199 }, { 1, 199 }, { 2, 198 }, { 29, 171 }, { 60, 140 },
              { 61, 139 }, { 62, 139 }, { 63, 138 }, { 120, 110 }, { 121, 109 }, { 160, 100 }, { 360, 50 },
              { 361, 49 }, { 592, 21 }, { 593, 20 }, { 1000, 20 }, { INT_MAX, 20 } };
    for (const auto& [days, points] : rows)
        EXPECT_EQ(PointsForDays(days), points) << days << " days";
}

TEST(Points, NeverRiseAndStayWithinBounds)
{
    std::int32_t previous = PointsForDays(0);
    for (std::int32_t days = 1; days <= 1000; ++days) {
        const std::int32_t points = PointsForDays(days);
        ASSERT_LE(points, previous) << days;
        ASSERT_GE(points, 20) << days;
        previous = points;
    }
}

struct ScoreRow {
    std::int32_t points, rating, score;
};

TEST(Score, ExtendedRoundingDecidesTheLastDigit)
{
    const ScoreRow rows[]
        = { { 100, 53, 52 }, { 100, 59, 58 }, { 100, 105, 104 }, { 150, 42, 62 }, { 190, 130, 246 },
              { 100, 29, 29 }, { 171, 100, 171 }, { 199, 170, 338 }, { 20, 5, 1 }, { 199, 5, 9 } };
    for (const auto& row : rows)
        EXPECT_EQ(ScoreForPoints(row.points, row.rating), row.score) << row.points << " at " << row.rating;
}

// The whole range the window can reach: the extended quotient is sometimes
// just below the exact ratio, and then a product that is exactly whole drops
// one. That happens for 26 pairs, never the other way.
TEST(Score, OneBelowTheExactProductForExactly26Pairs)
{
    int lowered = 0;
    for (std::int32_t points = 20; points <= 199; ++points) {
        for (std::int32_t rating = 5; rating <= 170; ++rating) {
            const std::int32_t exact = points * rating / 100;
            const std::int32_t score = ScoreForPoints(points, rating);
            ASSERT_TRUE(score == exact || score == exact - 1) << points << " at " << rating;
            lowered += score != exact;
        }
    }
    EXPECT_EQ(lowered, 26);
}

TEST(Score, SignsZerosAndSaturation)
{
    const ScoreRow rows[] = { { 0, 100, 0 }, { 100, 0, 0 }, { 1, 1, 0 }, { -1, 1, -1 }, { 1, -1, -1 },
        { -100, 50, -50 }, { -100, -50, 50 }, { INT_MAX, 100, INT_MAX }, { INT_MAX, INT_MAX, INT_MAX },
        { INT_MIN, INT_MIN, INT_MAX }, { INT_MIN, INT_MAX, INT_MIN }, { INT_MIN, 100, INT_MIN },
        { INT_MIN, 1, -21474837 }, { 2147483, 100000, 2147483000 } };
    for (const auto& row : rows)
        EXPECT_EQ(ScoreForPoints(row.points, row.rating), row.score) << row.points << " at " << row.rating;
}

TEST(StatusLine, Wording)
{
    EXPECT_EQ(calc::FormatStatusLine(199, 9), " Points:  199  Score:  9");
    EXPECT_EQ(calc::FormatStatusLine(100, 52), " Points:  100  Score:  52");
}

} // namespace
