// The calculator for front ends that cannot call C++, such as the web page,
// which reaches it through WebAssembly. There is one calculator, created on
// first use. Fields are numbered 0 to 4: Month, Week, Day, Days, Map Rating.
// Texts are UTF-8 and passed with their length in bytes, both ways, so that a
// NUL in a field's text reaches the calculator as any other character does
// (the window passes it on too). A text returned ends in a NUL of its own as
// well, and stays valid until the next call, which calc_returned_length
// does not count as. A field number out of range is taken as no field: its
// text is empty and nothing is done to it.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// What the field shows, and the status line.
const char* calc_text(int field);
const char* calc_status(void);

// The length in bytes of the text the last call returned.
size_t calc_returned_length(void);

// A user's edit that left `text` in the field: the calculator reads it and
// rewrites whatever its rules say, this field included. Returns what is due
// for a screen reader now of earlier edits of another field, or empty; the
// rest waits for calc_edit_announcement.
const char* calc_edit(int field, const char* text, size_t length);

// A press of Calculate. Edits not yet announced are forgotten: the result
// speaks for the fields as they now are.
void calc_calculate(void);

// Non-zero when a user's change of the field from `before` to `after` keeps
// its length limit.
int calc_edit_fits(int field, const char* before, size_t beforeLength, const char* after, size_t afterLength);

// What a paste of `clipboard` inserts in place of the selection, when the
// text `kept` stays around it and `selection` is non-zero where some text is
// selected; NULL when the paste leaves the field as it is. A NULL
// `clipboard` is a clipboard without text, which pastes nothing.
const char* calc_paste(int field, const char* clipboard, size_t clipboardLength, const char* kept,
    size_t keptLength, int selection);

// What the field keeps of a user's change from `before` to `after`: with
// `undone` non-zero, an undo's or redo's text, whole; else a change that
// reached it already made, as an input method's commit: the change itself
// when it keeps the length limit, else what it inserts cut as a paste is.
const char* calc_kept(
    int field, const char* before, size_t beforeLength, const char* after, size_t afterLength, int undone);

// How long to wait after a user's edit, in milliseconds, before asking for
// its announcement: quick edits are announced once.
int calc_announce_pause_ms(void);

// For a screen reader, once the user pauses: what the calculator wrote after
// the edits not yet announced; empty when it changed nothing.
const char* calc_edit_announcement(void);

// The focus left the field being edited for `field`, or for no field when
// it is out of range: what is due for a screen reader at once, before it
// reads where the focus went, leaving that field out; empty when nothing is.
const char* calc_focus(int field);

// The result of the last Calculate for a screen reader, or why there is
// none, after what Calculate rewrote.
const char* calc_result_announcement(void);

#ifdef __cplusplus
}
#endif
