// Checks the integer emulation of extended arithmetic against the hardware,
// on machines whose long double is the x87 80-bit format.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <random>

#include "core/rules.h"

namespace {

#if LDBL_MANT_DIG == 64
// The floored product is compared while still a long double and converted only once it is known to
// fit, because converting an out-of-range value to int32 is undefined. For 155 points at rating 5
// the ratio is 0.05, the product 7.75 and the score 7.
std::int32_t HardwareScore(std::int32_t points, std::int32_t rating)
{
    // volatile keeps each step a separate rounding to extended precision.
    volatile long double ratio = static_cast<long double>(rating) / 100.0L;
    volatile long double product = static_cast<long double>(points) * ratio;
    const long double score = std::floor(product);
    if (score >= static_cast<long double>(INT_MAX))
        return INT_MAX;
    if (score <= static_cast<long double>(INT_MIN))
        return INT_MIN;
    return static_cast<std::int32_t>(score);
}
#endif

class X87 : public testing::Test {
protected:
    void SetUp() override
    {
#if LDBL_MANT_DIG != 64
        // A skip in SetUp keeps the test bodies from running, so a machine without the format
        // reports a skip and not an empty pass.
        GTEST_SKIP() << "long double is not the x87 extended format here";
#endif
    }
};

TEST_F(X87, EveryPairTheWindowCanReach)
{
#if LDBL_MANT_DIG == 64
    for (std::int32_t points = 20; points <= 199; ++points)
        for (std::int32_t rating = 5; rating <= 170; ++rating)
            ASSERT_EQ(calc::ScoreForPoints(points, rating), HardwareScore(points, rating))
                << points << " at " << rating;
#endif
}

TEST_F(X87, RandomPairsAcrossTheWholeRange)
{
#if LDBL_MANT_DIG == 64
    std::mt19937 random(20261215);
    std::uniform_int_distribution<std::int32_t> any(INT_MIN, INT_MAX);
    std::uniform_int_distribution<std::int32_t> small(-100000, 100000);
    for (int i = 0; i < 1000000; ++i) {
        // Pairs drawn from the whole range mostly end at the INT_MAX or INT_MIN clamp. When i
        // divides by 6 both values are small, and 100000 * 100000 / 100 is 100000000, so those
        // pairs test the unclamped floor.
        const std::int32_t points = i % 2 ? any(random) : small(random);
        const std::int32_t rating = i % 3 ? any(random) : small(random);
        ASSERT_EQ(calc::ScoreForPoints(points, rating), HardwareScore(points, rating))
            << points << " at " << rating;
    }
#endif
}

} // namespace
