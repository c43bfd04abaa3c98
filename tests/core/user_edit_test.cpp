#include <gtest/gtest.h>

#include <climits>
#include <cstddef>

#include "core/user_edit.h"

namespace {

using calc::FirstLine;
using calc::InsertRoom;
using calc::UserEditFits;

struct FitsRow {
    const char* name;
    std::size_t before;
    std::size_t after;
    int maxLength;
    bool fits;
};

TEST(UserEdit, FitsWithinTheLimitOrWhenItShortens)
{
    const FitsRow rows[] = {
        { "grows up to the limit", 2, 3, 3, true },
        { "grows past the limit", 3, 4, 3, false },
        { "same length within the limit", 3, 3, 3, true },
        // Month "3572" written by the calculator: the user may shorten it...
        { "shortens an overlong text", 4, 3, 3, true },
        { "shortens it and stays overlong", 5, 4, 3, true },
        // ...but typing over a selected digit keeps it as long as it was.
        { "replaces within an overlong text", 4, 4, 3, false },
        { "lengthens an overlong text", 4, 5, 3, false },
        { "empties the field", 1, 0, 3, true },
        { "negative limit counts as zero", 1, 1, -5, false },
        { "zero limit still lets it shrink", 1, 0, INT_MIN, true },
    };
    for (const FitsRow& row : rows)
        EXPECT_EQ(UserEditFits(row.before, row.after, row.maxLength), row.fits) << row.name;
}

TEST(UserEdit, RoomIsWhatIsLeftBelowTheLimit)
{
    EXPECT_EQ(InsertRoom(0, 5), 5u);
    EXPECT_EQ(InsertRoom(2, 5), 3u);
    EXPECT_EQ(InsertRoom(5, 5), 0u);
    EXPECT_EQ(InsertRoom(4, 3), 0u); // an overlong text leaves no room
    EXPECT_EQ(InsertRoom(0, -1), 0u);
    EXPECT_EQ(InsertRoom(0, INT_MAX), static_cast<std::size_t>(INT_MAX));
}

TEST(UserEdit, FirstLineEndsAtTheFirstLineBreak)
{
    EXPECT_EQ(FirstLine("45"), "45");
    EXPECT_EQ(FirstLine("45\n"), "45");
    EXPECT_EQ(FirstLine("45\r\n"), "45");
    EXPECT_EQ(FirstLine("4\r5\n6"), "4");
    EXPECT_EQ(FirstLine("\n45"), "");
    EXPECT_EQ(FirstLine(""), "");
    EXPECT_EQ(FirstLine(" 7\t"), " 7\t"); // only CR and LF end a line
}

} // namespace
