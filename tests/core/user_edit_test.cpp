/*
 * Pins down how a field's length limit acts on typing, pasting, changes from outside the keys, and
 * undo. Lengths are counted in characters, not bytes, and a text already over the limit may stay
 * or shrink but not grow. The helpers build on each other: the room left below the limit and the
 * first line decide what a paste keeps, a change from outside is cut like a paste of the part it
 * inserts, and undo or redo bypasses that cut. Most cases sit in tables whose row names appear in
 * the failure message.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <optional>

#include "core/user_edit.h"

namespace {

using calc::CharacterCount;
using calc::FirstLine;
using calc::FittedEdit;
using calc::InsertRoom;
using calc::KeptEdit;
using calc::Paste;
using calc::PastedText;
using calc::UserEditFits;

// before and after are character counts, not texts. An edit fits when after is within the limit or
// less than before, so 5 to 4 passes under a limit of 3 while 4 to 4 does not.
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
    // Room is the limit minus the characters kept, stopping at zero. The result is unsigned, so a
    // plain subtraction for 4 kept under a limit of 3 would wrap to a huge room.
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
    // A lone CR ends the line as well, so the cut comes before the 5 and not at the later LF.
    EXPECT_EQ(FirstLine("4\r5\n6"), "4");
    EXPECT_EQ(FirstLine("\n45"), "");
    EXPECT_EQ(FirstLine(""), "");
    EXPECT_EQ(FirstLine(" 7\t"), " 7\t"); // only CR and LF end a line
}

TEST(UserEdit, CharactersAreCodePoints)
{
    EXPECT_EQ(CharacterCount(""), 0u);
    EXPECT_EQ(CharacterCount("123"), 3u);
    EXPECT_EQ(CharacterCount("\u00e9"), 1u); // two bytes
    EXPECT_EQ(CharacterCount("\U0001F600"), 1u); // four bytes, two UTF-16 units
    EXPECT_EQ(CharacterCount("\x80\x80"), 0u); // stray continuation bytes start nothing
    // The literal is split because "\xff1" would be read as one hex escape. A byte that is invalid
    // in UTF-8 but is no continuation byte still counts as a character, which gives 2.
    EXPECT_EQ(CharacterCount("\xff"
                             "1"),
        2u);
}

// kept is the number of characters that stay in the field around the pasted text, so the room is
// maxLength less kept.
struct PasteRow {
    const char* name;
    std::string_view clipboard;
    std::size_t kept;
    int maxLength;
    std::string_view pasted;
};

TEST(UserEdit, PasteKeepsTheFirstLineCutToTheRoomInWholeCharacters)
{
    // In the "cut to the room" row, 2 characters kept under a limit of 5 leave room for 3 of the
    // 7. Stray continuation bytes cost no room, so they stay with the "1" before them, and the cut
    // falls at the "2", the next byte that starts a character.
    const PasteRow rows[] = {
        { "fits", "45", 0, 5, "45" },
        { "cut to the room", "1234567", 2, 5, "123" },
        { "line ending dropped", "45\r\n", 0, 5, "45" },
        { "second line dropped", "5\n6", 0, 3, "5" },
        { "no room", "9", 3, 3, "" },
        { "overlong text leaves no room", "9", 4, 3, "" },
        { "emoji fits a one-character field whole", "\U0001F600x", 0, 1, "\U0001F600" },
        { "cut after a two-byte character", "\u00e9\u00e9\u00e9", 1, 3, "\u00e9\u00e9" },
        { "cut keeps stray bytes with their character",
            "1\x80\x80"
            "2",
            0, 1, "1\x80\x80" },
        { "empty clipboard", "", 0, 5, "" },
        { "negative limit", "12", 0, -1, "" },
    };
    for (const PasteRow& row : rows)
        EXPECT_EQ(PastedText(row.clipboard, row.kept, row.maxLength), row.pasted) << row.name;
}

// The undo test uses these rows too; there, fitted is the text expected when the change is an undo
// or redo.
struct FittedRow {
    const char* name;
    std::string_view before;
    std::string_view after;
    int maxLength;
    std::string_view fitted;
};

TEST(UserEdit, ChangeFromOutsideIsCutAsAPasteOfWhatItInserts)
{
    // The ends that before and after share are kept, and just the middle is cut. From "50" to
    // "12345650" the shared end is "50" and the insertion "123456"; 2 kept under a limit of 5
    // leave room for 3, giving "12350". An unchanged text inserts nothing, so it stands even over
    // the limit.
    const FittedRow rows[] = {
        { "fits", "1", "12", 3, "12" },
        { "overlong text shortened", "3572", "357", 3, "357" },
        { "insertion cut to the room", "50", "12345650", 5, "12350" },
        { "replacement cut to the room", "123", "1999993", 4, "1993" },
        { "line break ends the insertion", "", "5\n6", 3, "5" },
        { "line break within the limit", "1", "1\r", 3, "1" },
        { "whole characters", "", "\U0001F600\U0001F600", 1, "\U0001F600" },
        // \u00e9 and \u00e8 share their first byte, \u00e9 and \u0169 their
        // last: the shared ends must not stop inside a character.
        { "shared first byte of different characters", "\u00e9", "\u00e8\u00e8", 1, "\u00e8" },
        { "shared last byte of different characters", "\u00e9", "\u0169\u0169", 1, "\u0169" },
        { "unchanged", "12", "12", 1, "12" },
    };
    for (const FittedRow& row : rows)
        EXPECT_EQ(FittedEdit(row.before, row.after, row.maxLength), row.fitted) << row.name;
}

TEST(UserEdit, PasteWithoutTextPastesNothingAnEmptyOneStillReplacesTheSelection)
{
    // An absent result means the field is left alone, while an empty one means the selection is
    // replaced by nothing. The two must stay distinct, or a paste with no text on the clipboard
    // would delete the selection.
    struct Row {
        const char* name;
        std::optional<std::string_view> clipboard;
        std::size_t kept;
        bool selection;
        std::optional<std::string_view> inserted;
    };
    const Row rows[] = {
        { "text", "12", 0, false, "12" },
        { "text cut to the room", "123", 1, false, "12" },
        { "no text", std::nullopt, 0, false, std::nullopt },
        { "no text over a selection", std::nullopt, 0, true, std::nullopt },
        { "empty text", "", 0, false, std::nullopt },
        { "empty text over a selection", "", 0, true, "" },
        { "nothing fits", "9", 3, false, std::nullopt },
        { "nothing fits over a selection", "9", 3, true, "" },
        { "empty first line over a selection", "\n12", 0, true, "" },
    };
    // Every row runs under a limit of 3, so "123" with 1 character kept is cut to "12".
    for (const Row& row : rows)
        EXPECT_EQ(Paste(row.clipboard, row.kept, row.selection, 3), row.inserted) << row.name;
}

TEST(UserEdit, UndoAndRedoReturnWholeTextsPastTheLimit)
{
    const FittedRow rows[] = {
        { "overlong text the user shortened", "357", "3572", 3, "3572" },
        { "line break", "1", "1\n2", 3, "1\n2" },
        { "within the limit", "1", "12", 3, "12" },
    };
    for (const FittedRow& row : rows) {
        EXPECT_EQ(KeptEdit(row.before, row.after, true, row.maxLength), row.fitted) << row.name;
        // Without the undo flag the same change must come out exactly as FittedEdit cuts it, so
        // the flag is the one thing that lifts the limit and the line break rule.
        EXPECT_EQ(KeptEdit(row.before, row.after, false, row.maxLength),
            FittedEdit(row.before, row.after, row.maxLength))
            << row.name << ", not undone";
    }
}

} // namespace
