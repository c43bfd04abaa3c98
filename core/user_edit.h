// How a single-line edit keeps a field's maxLength while the user edits it.
//
// Lengths count characters: the Unicode code points of UTF-8 text, so that no
// cut ever splits one. The limit binds the user only: a text the calculator
// wrote may be longer, and then the user can shorten it but never lengthen
// it, nor make any text longer than the limit. Defined for every input, also
// for bytes that are not UTF-8 (each stray byte counts as a character); a
// negative maxLength counts as 0.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace calc {

// Whether a user's change from lengthBefore to lengthAfter characters is
// taken: it must leave at most maxLength characters, or fewer than before.
bool UserEditFits(std::size_t lengthBefore, std::size_t lengthAfter, int maxLength) noexcept;

// How many characters a paste or an input method may insert in place of the
// selection, when lengthKept characters stay around it: the room left below
// maxLength, and none once the kept text alone reaches it.
std::size_t InsertRoom(std::size_t lengthKept, int maxLength) noexcept;

// What a paste keeps of the clipboard's text: everything before its first
// line break (CR or LF), so a number copied with its line ending still
// reads as that number.
std::string_view FirstLine(std::string_view text) noexcept;

// The number of characters in a UTF-8 text.
std::size_t CharacterCount(std::string_view utf8) noexcept;

// What a paste inserts in place of the selection when lengthKept characters
// stay around it, whatever started it (keys, menu, middle click, an input
// method or an assistive tool): the first line of the text, cut to the room
// left below maxLength, in whole characters.
std::string_view PastedText(std::string_view utf8, std::size_t lengthKept, int maxLength) noexcept;

// What a paste of the clipboard inserts in place of the selection, cut as
// PastedText cuts it, or nothing when the paste leaves the field as it was.
// As in a native edit, a clipboard without text (`clipboard` empty, an image
// say) pastes nothing, while an empty text, or one of which nothing fits,
// still replaces a selection.
std::optional<std::string_view> Paste(std::optional<std::string_view> clipboard, std::size_t lengthKept,
    bool selection, int maxLength) noexcept;

// A change of a field's text from `before` to `after` that reached the field
// already made, past the edit's own keys (an assistive tool's edit, an input
// method's commit): taken as one replacement of what lies between the ends
// the two texts share, in whole characters. It stands when it fits
// (UserEditFits) and inserts no line break; otherwise what it inserts is cut
// as a paste is (PastedText).
std::string FittedEdit(std::string_view before, std::string_view after, int maxLength);

// What the field keeps of a user's change from `before` to `after`. An undo
// or redo returns to a text the field has held, whole, even one past the
// limit (the calculator's, before the user shortened it); any other change
// is fitted as FittedEdit says.
std::string KeptEdit(std::string_view before, std::string_view after, bool undoOrRedo, int maxLength);

} // namespace calc
