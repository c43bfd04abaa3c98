// What a screen reader is told of the calculator's work, in words shared by
// every front end: the fields the calculator wrote after a user's edit, and
// the result of Calculate or why there is none. A sighted user sees these
// changes; a screen reader speaks only the field that holds the focus, so
// the rest is announced.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/calc_state.h"

namespace calc {

// The texts of Month, Week, Day, Days and Map Rating, in that order.
using FieldTexts = std::array<std::string, 5>;

// The fields' spoken names, in the same order: their captions without
// punctuation.
inline constexpr std::array<std::string_view, 5> FieldNames { "Month", "Week", "Day", "Days", "Map Rating" };

FieldTexts TextsOf(const CalcState& state);

// After the user edited field `edited` (0 to 4), leaving `typed` in it for
// the calculator to read: each field whose text the calculator changed, as
// its name and new text in field order ("Week 4, Days 78"), an empty text
// said as "empty". The edited field is named only when the calculator wrote
// something other than what was typed into it. Field `unsaid`, if given, is
// never named: the focus has just reached it, and a screen reader reads it
// itself. Empty when nothing is left to say. Several quick edits of one
// field are announced once: `before` from before the first, `typed` from
// the last.
std::string EditAnnouncement(const FieldTexts& before, std::size_t edited, std::string_view typed,
    const FieldTexts& after, std::optional<std::size_t> unsaid = std::nullopt);

// How long a front end waits after a user's edit before announcing what the
// calculator wrote: long enough for a burst of typing to end, so that the
// user hears the final state once instead of a queue of stale ones.
inline constexpr int AnnouncePauseMs = 400;

// After Calculate, given the texts from before it: each field Calculate
// rewrote (Map Rating raised or lowered to its bounds), as EditAnnouncement
// names them, then the status line as it is read, its runs of spaces taken
// as one ("Map Rating 5. Points: 138 Score: 6"), or, where it is empty, that
// there is no result and why ("No result: Days is empty"). The user hears
// the rating the score was worked out from, not only the one they typed.
std::string ResultAnnouncement(const FieldTexts& before, const CalcState& state);

} // namespace calc
