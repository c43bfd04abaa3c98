#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/c_interface.h"

namespace {

std::array<std::string, 5> Texts()
{
    std::array<std::string, 5> texts;
    for (int i = 0; i < 5; ++i)
        texts[static_cast<std::size_t>(i)] = calc_text(i);
    return texts;
}

// The one calculator outlives each test; this gives it the starting texts.
void Start()
{
    calc_edit(3, "1");
    calc_edit(4, "100");
    ASSERT_EQ(Texts(), (std::array<std::string, 5> { "1", "1", "1", "1", "100" }));
}

TEST(CInterface, EditsReachTheirFieldAndCalculateTheStatusLine)
{
    Start();
    calc_edit(0, "2");
    EXPECT_EQ(Texts(), (std::array<std::string, 5> { "2", "1", "1", "29", "100" }));
    calc_edit(4, "200");
    EXPECT_EQ(std::string(calc_text(4)), "170");
    calc_calculate();
    EXPECT_EQ(std::string(calc_status()), " Points:  171  Score:  290");

    // A field number out of range is no field.
    calc_edit(5, "9");
    calc_edit(-1, "9");
    EXPECT_EQ(Texts(), (std::array<std::string, 5> { "2", "1", "1", "29", "170" }));
    EXPECT_EQ(std::string(calc_text(5)), "");
}

TEST(CInterface, LimitsAreEachFieldsOwnInCharacters)
{
    struct Row {
        int field;
        const char* before;
        const char* after;
        bool fits;
    };
    const Row rows[] = {
        { 0, "12", "123", true },
        { 0, "123", "1234", false },
        { 1, "1", "12", false }, // Week takes one character
        { 3, "1234", "12345", true },
        { 0, "3572", "357", true }, // the calculator's overlong text may shrink
        { 0, "ab", "ab\xc3\xa9", true }, // three characters, four bytes
        { 5, "", "1", false },
    };
    for (const Row& row : rows)
        EXPECT_EQ(calc_edit_fits(row.field, row.before, row.after) != 0, row.fits)
            << row.field << " " << row.before << " -> " << row.after;
}

TEST(CInterface, PasteKeepsTheFirstLineCutToTheRoomLeft)
{
    EXPECT_EQ(std::string(calc_pasted(3, "12\n34", "")), "12");
    EXPECT_EQ(std::string(calc_pasted(3, "1234567", "")), "12345");
    EXPECT_EQ(std::string(calc_pasted(0, "99", "35")), "9");
    EXPECT_EQ(std::string(calc_pasted(0, "\xc3\xa9\xc3\xa9", "1")), "\xc3\xa9\xc3\xa9");
    EXPECT_EQ(std::string(calc_pasted(1, "\xc3\xa9\x39", "")), "\xc3\xa9");
    EXPECT_EQ(std::string(calc_pasted(5, "1", "")), "");
}

TEST(CInterface, ChangeFromOutsideIsCutAsAPaste)
{
    EXPECT_EQ(std::string(calc_fitted(3, "50", "12345650")), "12350");
    EXPECT_EQ(std::string(calc_fitted(0, "1", "12")), "12");
    EXPECT_EQ(std::string(calc_fitted(1, "", "\xf0\x9f\x98\x80\xf0\x9f\x98\x80")), "\xf0\x9f\x98\x80");
    EXPECT_EQ(std::string(calc_fitted(5, "", "1")), "");
}

TEST(CInterface, AnnouncesWhatTheEditsCameTo)
{
    Start();
    calc_edit_announcement(); // whatever Start left unannounced
    EXPECT_EQ(std::string(calc_edit(3, "4")), "");
    EXPECT_EQ(std::string(calc_edit(3, "45")), "");
    EXPECT_EQ(std::string(calc_edit(1, "9")), "Month 2, Week 3, Day 3");
    EXPECT_EQ(std::string(calc_edit_announcement()), "Week 4, Days 52");
    EXPECT_EQ(std::string(calc_edit_announcement()), "");
    EXPECT_EQ(calc_announce_pause_ms(), 400);

    calc_edit(3, "");
    calc_calculate();
    EXPECT_EQ(std::string(calc_status()), "");
    EXPECT_EQ(std::string(calc_result_announcement()), "No result: Days is empty");
    EXPECT_EQ(std::string(calc_edit_announcement()), "");

    // Leaving Days for Day says at once what Days' edit did, Day aside.
    calc_edit(3, "45");
    EXPECT_EQ(std::string(calc_focus(2)), "Month 2, Week 3");
    EXPECT_EQ(std::string(calc_edit_announcement()), "");

    calc_edit(4, "3");
    calc_calculate();
    EXPECT_EQ(std::string(calc_result_announcement()), "Map Rating 5. Points: 155 Score: 7");
}

} // namespace
