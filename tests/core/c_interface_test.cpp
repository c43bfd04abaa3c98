#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/c_interface.h"

namespace {

using namespace std::string_literals;

// A text the interface returned, with every byte it counts.
std::string Returned(const char* text)
{
    return { text, calc_returned_length() };
}

std::array<std::string, 5> Texts()
{
    std::array<std::string, 5> texts;
    for (int i = 0; i < 5; ++i)
        texts[static_cast<std::size_t>(i)] = Returned(calc_text(i));
    return texts;
}

std::string Edit(int field, std::string_view text)
{
    return Returned(calc_edit(field, text.data(), text.size()));
}

bool Fits(int field, std::string_view before, std::string_view after)
{
    return calc_edit_fits(field, before.data(), before.size(), after.data(), after.size()) != 0;
}

// What a paste inserts, or nothing when it leaves the field as it is.
std::optional<std::string> Pasted(
    int field, std::optional<std::string_view> clipboard, std::string_view kept, bool selection = false)
{
    const char* inserted = calc_paste(field, clipboard ? clipboard->data() : nullptr,
        clipboard ? clipboard->size() : 0, kept.data(), kept.size(), selection);
    if (inserted == nullptr)
        return std::nullopt;
    return Returned(inserted);
}

std::string Kept(int field, std::string_view before, std::string_view after, bool undone = false)
{
    return Returned(calc_kept(field, before.data(), before.size(), after.data(), after.size(), undone));
}

// The one calculator outlives each test; this gives it the starting texts.
void Start()
{
    Edit(3, "1");
    Edit(4, "100");
    ASSERT_EQ(Texts(), (std::array<std::string, 5> { "1", "1", "1", "1", "100" }));
}

TEST(CInterface, EditsReachTheirFieldAndCalculateTheStatusLine)
{
    Start();
    Edit(0, "2");
    EXPECT_EQ(Texts(), (std::array<std::string, 5> { "2", "1", "1", "29", "100" }));
    Edit(4, "200");
    EXPECT_EQ(std::string(calc_text(4)), "170");
    calc_calculate();
    EXPECT_EQ(Returned(calc_status()), " Points:  171  Score:  290");

    // A field number out of range is no field.
    Edit(5, "9");
    Edit(-1, "9");
    EXPECT_EQ(Texts(), (std::array<std::string, 5> { "2", "1", "1", "29", "170" }));
    EXPECT_EQ(Returned(calc_text(5)), "");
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
        EXPECT_EQ(Fits(row.field, row.before, row.after), row.fits)
            << row.field << " " << row.before << " -> " << row.after;
}

TEST(CInterface, PasteKeepsTheFirstLineCutToTheRoomLeft)
{
    EXPECT_EQ(Pasted(3, "12\n34", ""), "12");
    EXPECT_EQ(Pasted(3, "1234567", ""), "12345");
    EXPECT_EQ(Pasted(0, "99", "35"), "9");
    EXPECT_EQ(Pasted(0, "\xc3\xa9\xc3\xa9", "1"), "\xc3\xa9\xc3\xa9");
    EXPECT_EQ(Pasted(1, "\xc3\xa9\x39", ""), "\xc3\xa9");
    EXPECT_EQ(Pasted(5, "1", ""), std::nullopt);
}

TEST(CInterface, PasteWithoutTextPastesNothingAnEmptyOneStillReplacesTheSelection)
{
    EXPECT_EQ(Pasted(3, std::nullopt, "12", true), std::nullopt);
    EXPECT_EQ(Pasted(3, "", "12", false), std::nullopt);
    EXPECT_EQ(Pasted(3, "", "12", true), "");
    EXPECT_EQ(Pasted(0, "9", "123", true), "");
}

TEST(CInterface, ChangeFromOutsideIsCutAsAPasteAnUndoIsWhole)
{
    EXPECT_EQ(Kept(3, "50", "12345650"), "12350");
    EXPECT_EQ(Kept(0, "1", "12"), "12");
    EXPECT_EQ(Kept(1, "", "\xf0\x9f\x98\x80\xf0\x9f\x98\x80"), "\xf0\x9f\x98\x80");
    EXPECT_EQ(Kept(5, "", "1"), "");
    EXPECT_EQ(Kept(0, "357", "3572", true), "3572");
}

TEST(CInterface, AnnouncesWhatTheEditsCameTo)
{
    Start();
    calc_edit_announcement(); // whatever Start left unannounced
    EXPECT_EQ(Edit(3, "4"), "");
    EXPECT_EQ(Edit(3, "45"), "");
    EXPECT_EQ(Edit(1, "9"), "Month 2, Week 3, Day 3");
    EXPECT_EQ(Returned(calc_edit_announcement()), "Week 4, Days 52");
    EXPECT_EQ(Returned(calc_edit_announcement()), "");
    EXPECT_EQ(calc_announce_pause_ms(), 400);

    Edit(3, "");
    calc_calculate();
    EXPECT_EQ(Returned(calc_status()), "");
    EXPECT_EQ(Returned(calc_result_announcement()), "No result: Days is empty");
    EXPECT_EQ(Returned(calc_edit_announcement()), "");

    // Leaving Days for Day says at once what Days' edit did, Day aside.
    Edit(3, "45");
    EXPECT_EQ(Returned(calc_focus(2)), "Month 2, Week 3");
    EXPECT_EQ(Returned(calc_edit_announcement()), "");

    Edit(4, "3");
    calc_calculate();
    EXPECT_EQ(Returned(calc_result_announcement()), "Map Rating 5. Points: 155 Score: 7");
}

TEST(CInterface, ANulIsACharacterLikeAnyOther)
{
    Start();
    // Read whole, "5", NUL, "7" is no number, so Days falls back to 1; cut
    // at the NUL it would have been 5.
    EXPECT_EQ(Pasted(3,
                  "5\0"
                  "7\n8"s,
                  ""),
        "5\0"
        "7"s);
    Edit(3,
        "5\0"
        "7"s);
    EXPECT_EQ(Texts(), (std::array<std::string, 5> { "1", "1", "1", "1", "100" }));
    // With Month empty the calendar is not read, and Week keeps its text.
    Edit(0, "");
    Edit(1, "\0"s);
    EXPECT_EQ(Texts(), (std::array<std::string, 5> { "", "\0"s, "1", "", "100" }));
    EXPECT_FALSE(Fits(1, "\0"s, "\0\0"s));
    EXPECT_EQ(Kept(3, "1",
                  "12\0"
                  "34"s),
        "12\0"
        "34"s);
    EXPECT_EQ(Kept(3, "1",
                  "12\0"
                  "345"s),
        "12\0"
        "34"s);
}

} // namespace
