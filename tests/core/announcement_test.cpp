#include <gtest/gtest.h>

#include <string>

#include "core/announcement.h"

namespace {

using calc::CalcState;
using calc::FieldTexts;

struct EditRow {
    const char* name;
    std::size_t edited;
    const char* typed;
    const char* said;
};

// Each row types into a fresh calculator (Month "1", Week "1", Day "1",
// Days "1", Map Rating "100") and hears what it says.
TEST(Announcement, SaysWhatTheCalculatorWroteInFieldOrder)
{
    const EditRow rows[] = {
        { "month fills days", 0, "2", "Days 29" },
        { "days fills the calendar", 3, "45", "Month 2, Week 3, Day 3" },
        { "clamped week names the week", 1, "9", "Week 4, Days 22" },
        { "rating over the ceiling", 4, "200", "Map Rating 170" },
        { "rating within bounds says nothing", 4, "50", "" },
        { "letter in month becomes its default", 0, "a", "Month 1" },
        { "cleared days empties the calendar", 3, "", "Month empty, Week empty, Day empty" },
        { "cleared month empties days", 0, "", "Days empty" },
        { "retyped text changes nothing", 1, "1", "" },
    };
    for (const EditRow& row : rows) {
        CalcState state;
        const FieldTexts before = calc::TextsOf(state);
        calc::CalcField* fields[] = { &state.Edit1, &state.Edit2, &state.Edit3, &state.Edit4, &state.Edit5 };
        calc::TypeInto(*fields[row.edited], row.typed);
        EXPECT_EQ(calc::EditAnnouncement(before, row.edited, row.typed, calc::TextsOf(state)), row.said)
            << row.name;
    }
}

TEST(Announcement, QuickEditsAreHeardOnceAsTheirSum)
{
    CalcState state;
    const FieldTexts before = calc::TextsOf(state);
    calc::TypeInto(state.Edit4, "4");
    calc::TypeInto(state.Edit4, "45");
    EXPECT_EQ(calc::EditAnnouncement(before, 3, "45", calc::TextsOf(state)), "Month 2, Week 3, Day 3");
}

TEST(Announcement, UnannouncedEditsWaitForThePauseOrAnotherField)
{
    CalcState state;
    calc::UnannouncedEdits heard;
    const auto edit = [&](calc::CalcField& field, std::size_t index, const char* typed) {
        std::string due = heard.add(state, index, typed);
        calc::TypeInto(field, typed);
        return due;
    };
    EXPECT_EQ(heard.take(state), "");
    EXPECT_EQ(edit(state.Edit4, 3, "4"), "");
    EXPECT_EQ(edit(state.Edit4, 3, "45"), "");
    EXPECT_EQ(edit(state.Edit2, 1, "9"), "Month 2, Week 3, Day 3");
    EXPECT_EQ(heard.take(state), "Week 4, Days 52");
    EXPECT_EQ(heard.take(state), "");

    // Calculate drops them; what comes after is heard from there.
    EXPECT_EQ(edit(state.Edit4, 3, "45"), "");
    heard.drop();
    EXPECT_EQ(heard.take(state), "");
    EXPECT_EQ(edit(state.Edit4, 3, "46"), "");
    EXPECT_EQ(heard.take(state), "Day 4");
}

TEST(Announcement, ResultOrWhyThereIsNone)
{
    CalcState state;
    state.Button1Click();
    EXPECT_EQ(calc::ResultAnnouncement(state), "Points: 199 Score: 199");
    calc::TypeInto(state.Edit4, "");
    state.Button1Click();
    EXPECT_EQ(calc::ResultAnnouncement(state), "No result: Days is empty");
    calc::TypeInto(state.Edit5, "");
    state.Button1Click();
    EXPECT_EQ(calc::ResultAnnouncement(state), "No result: Days and Map Rating are empty");
    calc::TypeInto(state.Edit4, "5");
    state.Button1Click();
    EXPECT_EQ(calc::ResultAnnouncement(state), "No result: Map Rating is empty");
}

} // namespace
