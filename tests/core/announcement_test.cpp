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

TEST(Announcement, ResultOrWhyThereIsNoneAfterWhatCalculateRewrote)
{
    struct Row {
        const char* name;
        const char* days;
        const char* rating;
        const char* said;
    };
    const Row rows[] = {
        { "result", "1", "100", "Points: 199 Score: 199" },
        { "no days", "", "100", "No result: Days is empty" },
        { "no days nor rating", "", "", "No result: Days and Map Rating are empty" },
        { "no rating", "5", "", "No result: Map Rating is empty" },
        { "rating raised to its floor", "29", "3", "Map Rating 5. Points: 171 Score: 8" },
        { "rating nought raised too", "29", "0", "Map Rating 5. Points: 171 Score: 8" },
        { "no days: nothing raised", "", "3", "No result: Days is empty" },
    };
    for (const Row& row : rows) {
        CalcState state;
        calc::TypeInto(state.Edit4, row.days);
        calc::TypeInto(state.Edit5, row.rating);
        const FieldTexts before = calc::TextsOf(state);
        state.Button1Click();
        EXPECT_EQ(calc::ResultAnnouncement(before, state), row.said) << row.name;
    }
}

} // namespace
