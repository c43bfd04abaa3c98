// The calendar, points and score rules: pure functions of integers.
//
// The calendar has months of four weeks of seven days (28 days a month);
// month, week and day count from 1, and month 1, week 1, day 1 is day 1.
#pragma once

#include <cstdint>
#include <string>

namespace calc {

inline constexpr std::int32_t DaysPerWeek = 7;
inline constexpr std::int32_t WeeksPerMonth = 4;
inline constexpr std::int32_t DaysPerMonth = DaysPerWeek * WeeksPerMonth;
inline constexpr std::int32_t PointsBase = 200; // points before any day is charged
inline constexpr std::int32_t PointsFloor = 20; // the fewest points ever awarded
inline constexpr std::int32_t RatingCeiling = 170; // percent, upper bound of Map Rating
inline constexpr std::int32_t RatingFloor = 5; // percent, least rating Calculate uses

struct CalendarPosition {
    std::int32_t month, week, day;
    friend bool operator==(const CalendarPosition&, const CalendarPosition&) = default;
};

// (month - 1) * 28 + (week - 1) * 7 + day, with the inputs used as given
// (month 0 gives a count below 1). Wraps modulo 2^32 like 32-bit arithmetic
// for months far beyond anything a field can hold.
std::int32_t DayCountFromCalendar(std::int32_t month, std::int32_t week, std::int32_t day);

// The inverse of DayCountFromCalendar for days >= 1 (week 1..4, day 1..7).
// Division truncates toward zero, so days = 0 gives month 1, week 1, day 0.
// Negative counts follow the same truncating arithmetic; days - 1 wraps for
// -2147483648.
CalendarPosition CalendarFromDayCount(std::int32_t days);

// Points for a stay of `days` days, from 20 to 199. Each of the first 60 days
// costs 1 point (at least one day is always charged), days 61-120 cost 1/2,
// days 121-360 cost 1/4 and every later day 1/8; the total is taken off 200,
// rounded toward minus infinity and raised to at least 20. Exact for every
// int32, computed in eighths of a point.
std::int32_t PointsForDays(std::int32_t days);

// floor(points * (ratingPercent / 100)) as 80-bit extended arithmetic gives
// it: the quotient rounded once to a 64-bit significand (to nearest, ties to
// even), then the product rounded once the same way, then floored. This is
// computed in integers, so it gives the same digits on every CPU and compiler,
// and it is sometimes one below the exact product (100 points at 53% score 52).
// A score outside the int32 range, reachable only far outside points 20..199
// and ratings 5..170, saturates to the nearest int32.
std::int32_t ScoreForPoints(std::int32_t points, std::int32_t ratingPercent);

// " Points:  <points>  Score:  <score>", e.g. " Points:  100  Score:  52".
std::string FormatStatusLine(std::int32_t points, std::int32_t score);

} // namespace calc
