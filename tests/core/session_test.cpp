/*
 * Drives a session through edits, pauses, focus moves and calculations, and compares the text each
 * call returns to be spoken. An edit returns nothing for itself: its effect on the fields stays
 * pending until a pause, an edit of another field, a focus move or a calculation. The order of
 * calls therefore decides which of them returns the text, and once returned or dropped it must not
 * come again.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/session.h"

namespace {

TEST(Session, EditsWaitForThePauseOrAnotherField)
{
    calc::Session session;
    EXPECT_FALSE(session.pausePending());
    EXPECT_EQ(session.pauseEnded(), "");
    EXPECT_EQ(session.edit(3, "4"), "");
    EXPECT_TRUE(session.pausePending());
    EXPECT_EQ(session.edit(3, "45"), "");
    // This returns what the Days edit did: 45 is 28 + 14 + 3. The Week edit is now the pending
    // one, with 9 clamped to 4, which makes Days 28 + 21 + 3 = 52.
    EXPECT_EQ(session.edit(1, "9"), "Month 2, Week 3, Day 3");
    EXPECT_TRUE(session.pausePending());
    EXPECT_EQ(session.pauseEnded(), "Week 4, Days 52");
    EXPECT_FALSE(session.pausePending());
    EXPECT_EQ(session.pauseEnded(), "");
    EXPECT_EQ(session.state().Edit4.text(), "52");
}

TEST(Session, CalculateForgetsTheEditsAndSaysItsResult)
{
    calc::Session session;
    EXPECT_EQ(session.edit(3, "45"), "");
    EXPECT_EQ(session.edit(4, "3"), "Month 2, Week 3, Day 3");
    // The pending rating of 3 is raised to 5, and the result speaks of it: 155 * 5 / 100 is 7.75,
    // floored to 7.
    EXPECT_EQ(session.calculate(), "Map Rating 5. Points: 155 Score: 7");
    EXPECT_FALSE(session.pausePending());
    EXPECT_EQ(session.pauseEnded(), "");
    EXPECT_EQ(session.focusMoved(std::nullopt), "");
    EXPECT_EQ(session.state().StatusLine, " Points:  155  Score:  7");

    // What comes after is heard from there.
    EXPECT_EQ(session.edit(3, "46"), "");
    EXPECT_EQ(session.pauseEnded(), "Day 4");
    EXPECT_EQ(session.edit(3, ""), "");
    EXPECT_EQ(session.calculate(), "No result: Days is empty");
}

TEST(Session, LeavingAFieldSaysItsEditsAtOnceBesideTheFieldReached)
{
    struct Row {
        const char* name;
        std::size_t edited;
        const char* typed;
        std::optional<std::size_t> reached;
        const char* said;
    };
    // The field reached is left out of the text, even when it is the one edited.
    const Row rows[] = {
        { "Month typed, Tab to Days", 0, "2", 3, "" },
        { "Days typed, Tab to Map Rating", 3, "45", 4, "Month 2, Week 3, Day 3" },
        { "Days typed, Shift+Tab to Day", 3, "45", 2, "Month 2, Week 3" },
        { "Week clamped, focus to the button", 1, "9", std::nullopt, "Week 4, Days 22" },
        { "Week clamped, click back into it", 1, "9", 1, "Days 22" },
    };
    for (const Row& row : rows) {
        calc::Session session;
        session.edit(row.edited, row.typed);
        EXPECT_EQ(session.focusMoved(row.reached), row.said) << row.name;
        EXPECT_FALSE(session.pausePending()) << row.name;
        EXPECT_EQ(session.pauseEnded(), "") << row.name << ": said twice";
    }
}

} // namespace
