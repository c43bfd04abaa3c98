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
// something other than what was typed into it. Empty when the calculator
// changed nothing. Several quick edits of one field are announced once:
// `before` from before the first, `typed` from the last.
std::string EditAnnouncement(
    const FieldTexts& before, std::size_t edited, std::string_view typed, const FieldTexts& after);

// How long a front end waits after a user's edit before announcing what the
// calculator wrote: long enough for a burst of typing to end, so that the
// user hears the final state once instead of a queue of stale ones.
inline constexpr int AnnouncePauseMs = 400;

// The user's edits not yet announced. Quick edits of one field are announced
// once, as EditAnnouncement says; an edit of another field has the earlier
// ones announced first.
class UnannouncedEdits {
public:
    // Before a user's edit of field `edited` (0 to 4) reaches the state,
    // leaving `typed` in it: what is due now for earlier edits of another
    // field, or empty.
    std::string add(const CalcState& state, std::size_t edited, std::string_view typed);

    // At the pause after the last edit: what the edits since the last
    // announcement come to. None is left to announce afterwards.
    std::string take(const CalcState& state);

    // Forgets them, as Calculate does: its result speaks for the fields as
    // they then are.
    void drop() noexcept { pending_.reset(); }

private:
    struct Pending {
        FieldTexts before; // from before the first of them
        std::size_t edited;
        std::string typed; // what the last left in the field
    };
    std::optional<Pending> pending_;
};

// After Calculate: the status line as it is read, its runs of spaces taken
// as one ("Points: 171 Score: 171"), or, where it is empty, that there is no
// result and why ("No result: Days is empty").
std::string ResultAnnouncement(const CalcState& state);

} // namespace calc
