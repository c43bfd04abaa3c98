#include "rules.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "field_values.h"

namespace calc {
namespace {

    // A positive binary floating-point value significand * 2^exponent, with the
    // significand normalised to 64 bits (top bit set) like an x87 extended real.
    struct Extended {
        std::uint64_t significand;
        int exponent;
    };

    // Rounds significand + f to an integer, to nearest with ties to even, where
    // the discarded fraction f (0 <= f < 1) compares with one half as
    // fractionVsHalf (< 0, 0, > 0). A carry out of 64 bits renormalises.
    Extended RoundToNearestEven(std::uint64_t significand, int fractionVsHalf, int exponent)
    {
        const bool roundUp = fractionVsHalf > 0 || (fractionVsHalf == 0 && (significand & 1u));
        if (!roundUp)
            return { significand, exponent };
        if (significand == std::numeric_limits<std::uint64_t>::max())
            return { std::uint64_t { 1 } << 63, exponent + 1 };
        return { significand + 1, exponent };
    }

    // How a fraction numerator / denominator (below 1, denominator at most
    // 2^32) compares with one half: < 0, 0 or > 0.
    int CompareWithHalf(std::uint64_t numerator, std::uint64_t denominator)
    {
        const std::uint64_t twice = numerator * 2;
        return twice > denominator ? 1 : (twice == denominator ? 0 : -1);
    }

    // magnitude / 100 rounded once to 64 significant bits. Long division one bit
    // at a time keeps every intermediate within 64 bits on any compiler.
    Extended PercentToExtended(std::uint32_t magnitude)
    {
        std::uint64_t quotient = magnitude / 100;
        std::uint32_t remainder = magnitude % 100;
        int exponent = 0;
        while (quotient < (std::uint64_t { 1 } << 63)) {
            remainder *= 2;
            quotient *= 2;
            if (remainder >= 100) {
                remainder -= 100;
                quotient |= 1u;
            }
            --exponent;
        }
        return RoundToNearestEven(quotient, CompareWithHalf(remainder, 100), exponent);
    }

    // factor * x rounded once to 64 significant bits. The exact product has up to
    // 96 bits, held as high:low 64-bit halves.
    Extended MultiplyExtended(std::uint32_t factor, Extended x)
    {
        const std::uint64_t lowPart = factor * (x.significand & 0xFFFFFFFFu);
        const std::uint64_t highPart = factor * (x.significand >> 32);
        const std::uint64_t low = lowPart + (highPart << 32);
        const std::uint64_t high = (highPart >> 32) + (low < lowPart ? 1u : 0u);
        if (high == 0) {
            // Fits in 64 bits: exact; normalise so the top bit is set.
            const int shift = std::countl_zero(low);
            return { low << shift, x.exponent - shift };
        }
        // Keep the top 64 of the 65..96 significant bits and round off the rest.
        const int dropped = 64 - std::countl_zero(high);
        const std::uint64_t kept = (high << (64 - dropped)) | (low >> dropped);
        const std::uint64_t rest = low & ((std::uint64_t { 1 } << dropped) - 1);
        return RoundToNearestEven(
            kept, CompareWithHalf(rest, std::uint64_t { 1 } << dropped), x.exponent + dropped);
    }

    // floor(x), or ceil(x) when roundUp. Any int32 operands keep x below 2^56,
    // so with its 64-bit significand the exponent is always below -7.
    std::uint64_t IntegerPart(Extended x, bool roundUp)
    {
        const int shift = -x.exponent;
        if (shift >= 64)
            return roundUp ? 1 : 0; // 0 < x < 1
        const std::uint64_t whole = x.significand >> shift;
        const bool fraction = (x.significand & ((std::uint64_t { 1 } << shift) - 1)) != 0;
        return whole + (roundUp && fraction ? 1 : 0);
    }

} // namespace

std::int32_t DayCountFromCalendar(std::int32_t month, std::int32_t week, std::int32_t day)
{
    // Unsigned arithmetic wraps modulo 2^32, as the 32-bit rule does.
    const auto m = static_cast<std::uint32_t>(month);
    const auto w = static_cast<std::uint32_t>(week);
    const auto d = static_cast<std::uint32_t>(day);
    return static_cast<std::int32_t>((m - 1u) * DaysPerMonth + (w - 1u) * DaysPerWeek + d);
}

CalendarPosition CalendarFromDayCount(std::int32_t days)
{
    const auto offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(days) - 1u);
    const std::int32_t q = offset / DaysPerMonth;
    const std::int32_t r = offset % DaysPerMonth;
    return { q + 1, r / DaysPerWeek + 1, r % DaysPerWeek + 1 };
}

std::int32_t PointsForDays(std::int32_t days)
{
    const std::int64_t d = days;
    const std::int64_t t1 = std::clamp<std::int64_t>(d, 1, 60);
    const std::int64_t t2 = std::clamp<std::int64_t>(d - 60, 0, 60);
    const std::int64_t t3 = std::clamp<std::int64_t>(d - 120, 0, 240);
    const std::int64_t t4 = std::max<std::int64_t>(0, d - 360);
    const std::int64_t rawEighths = PointsBase * 8 - t1 * 8 - t2 * 4 - t3 * 2 - t4;
    // Floor division by 8 (toward minus infinity) of a possibly negative value.
    const std::int64_t raw = rawEighths >= 0 ? rawEighths / 8 : -((-rawEighths + 7) / 8);
    return static_cast<std::int32_t>(std::max<std::int64_t>(PointsFloor, raw));
}

std::int32_t ScoreForPoints(std::int32_t points, std::int32_t ratingPercent)
{
    if (points == 0 || ratingPercent == 0)
        return 0;
    const bool negative = (points < 0) != (ratingPercent < 0);
    // AbsInt leaves -2^31 as it is, whose bits read unsigned are its magnitude.
    const auto magnitude = [](std::int32_t v) { return static_cast<std::uint32_t>(AbsInt(v)); };
    const Extended ratio = PercentToExtended(magnitude(ratingPercent));
    const Extended product = MultiplyExtended(magnitude(points), ratio);
    const std::uint64_t whole = IntegerPart(product, negative);
    if (negative)
        return whole >= (std::uint64_t { 1 } << 31) ? std::numeric_limits<std::int32_t>::min()
                                                    : -static_cast<std::int32_t>(whole);
    return static_cast<std::int32_t>(
        std::min<std::uint64_t>(whole, std::numeric_limits<std::int32_t>::max()));
}

std::string FormatStatusLine(std::int32_t points, std::int32_t score)
{
    return " Points:  " + FormatFieldInt(points) + "  Score:  " + FormatFieldInt(score);
}

} // namespace calc
