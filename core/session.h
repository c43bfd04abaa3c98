// The calculator as every front end drives it: each thing the user does goes
// in, and what a screen reader is to be told of it comes out, in the words
// of announcement.h. A front end only shows the fields and the status line
// as they then are, says what it is given, and keeps the clock for the pause
// after an edit.
//
// Quick edits of one field are announced once, after a pause, with the
// texts they ended on; an edit of another field, or the focus leaving the
// field first, has them said at once. Calculate forgets them: its result
// speaks for the fields as they then are. Neither copyable nor movable, as
// the state is not.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/announcement.h"
#include "core/calc_state.h"

namespace calc {

class Session {
public:
    const CalcState& state() const noexcept { return state_; }

    // Field `index`, 0 to 4: Month, Week, Day, Days, Map Rating.
    const CalcField& field(std::size_t index) const;

    // A user's edit that left `typed` in field `index` (0 to 4): the
    // calculator reads it and rewrites whatever its rules say, this field
    // included. Returns what is due now for earlier edits of another field,
    // or empty; the rest waits for the pause (pausePending).
    std::string edit(std::size_t index, std::string_view typed);

    // A press of Calculate: the result, or why there is none, after what it
    // rewrote (ResultAnnouncement). Nothing of earlier edits is said.
    std::string calculate();

    // True from a user's edit until what it came to is said or forgotten:
    // a front end then waits AnnouncePauseMs before calling pauseEnded.
    bool pausePending() const noexcept { return pending_.has_value(); }

    // At the pause after the last edit: what the edits since the last
    // announcement came to, or empty.
    std::string pauseEnded();

    // The focus moved, reaching field `reached` or none: what the edits not
    // yet said came to, due at once, so that the screen reader says it
    // before it reads where the focus went and never after, when it would
    // contradict what the user has just heard. The field reached is left
    // out: the screen reader reads it itself.
    std::string focusMoved(std::optional<std::size_t> reached);

private:
    struct Pending {
        FieldTexts before; // from before the first of the edits
        std::size_t edited;
        std::string typed; // what the last left in the field
    };

    CalcState state_;
    std::optional<Pending> pending_;
};

} // namespace calc
