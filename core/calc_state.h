// The calculator's state: five text fields, a status line and the handlers
// that keep them consistent as the user types.
//
// Month, Week and Day (Edit1..Edit3) and Days (Edit4) are two views of one
// time span and are held in step both ways; Map Rating (Edit5) is bounded as
// it is typed; Button1Click turns Days and Map Rating into the status line.
//
// Handlers re-enter one another through CalcField's write contract: a write of
// a different text runs that field's change event before it returns. A handler
// for Edit1..Edit4 acts only when its sender holds the focus, which is how it
// tells the user's typing from the calculator's own writes; that, and equal
// writes raising nothing, bounds the nesting to one level.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace calc {

// One single-line text field as the calculator sees it.
class CalcField {
public:
    using ChangeEvent = std::function<void(CalcField& sender)>;

    // maxLength bounds what the user may type or paste; the calculator's own
    // writes are never cut to it. Whoever shows the field enforces it.
    CalcField(std::string text, int maxLength);
    CalcField(const CalcField&) = delete;
    CalcField& operator=(const CalcField&) = delete;

    const std::string& text() const noexcept { return text_; }
    bool empty() const noexcept { return text_.empty(); }
    int maxLength() const noexcept { return maxLength_; }

    // Write contract: an equal text does nothing at all; a different one
    // replaces the text and then runs the change event, before returning.
    void setText(std::string_view text);

    // A user's edit: replaces the text and runs the change event even when
    // the text is as it was, as an edit control reports every edit that may
    // have changed its text (retyping a "0" the calculator wrote, say).
    void edit(std::string_view text);

    // True while this field holds the keyboard focus, as set by whoever
    // drives the field.
    bool focused() const noexcept { return focused_; }
    void setFocused(bool focused) noexcept { focused_ = focused; }

    void setChangeEvent(ChangeEvent event) { changeEvent_ = std::move(event); }

private:
    std::string text_;
    int maxLength_;
    bool focused_ = false;
    ChangeEvent changeEvent_;
};

// A user's edit of a field without a window: focus it, edit the text (which
// runs its handler), and take the focus away again.
void TypeInto(CalcField& field, std::string_view text);

// The calculator. Fields start as Month "1", Week "1", Day "1", Days "1",
// Map Rating "100" and an empty status line; the handlers are connected only
// after those texts are in place, so none runs for them. Neither copyable nor
// movable: the fields' change events refer to this object.
class CalcState {
public:
    CalcState();
    CalcState(const CalcState&) = delete;
    CalcState& operator=(const CalcState&) = delete;

    CalcField Edit1 { "1", 3 }; // Month
    CalcField Edit2 { "1", 1 }; // Week
    CalcField Edit3 { "1", 1 }; // Day
    CalcField Edit4 { "1", 5 }; // Days
    CalcField Edit5 { "100", 3 }; // Map Rating, percent
    std::string StatusLine; // kept until the next Button1Click

    // Month, Week or Day changed: read all three (Month as its magnitude,
    // Week bounded to 1..4, Day to 1..7, anything invalid as 1). If any of the
    // three is empty, Days becomes empty and nothing else is written;
    // otherwise they are rewritten with the values read, then Days with their
    // day count. Does nothing unless sender is focused.
    void Edit1Change(CalcField& sender);

    // Days changed: read its magnitude (invalid text as 1). Empty Days empties
    // Month, Week and Day; otherwise Days is rewritten, then Month, Week and
    // Day from its calendar position. Does nothing unless sender is focused.
    void Edit4Change(CalcField& sender);

    // Map Rating changed: unless empty, rewrite it as the magnitude of its
    // value (invalid text as 100), at most 170. No lower bound here. Runs
    // whoever made the change; the sender is not used.
    void Edit5Change(CalcField& sender);

    // Calculate: with Days or Map Rating empty, clear the status line.
    // Otherwise read Days as it stands (a negative count is allowed) and Map
    // Rating, raise a rating below 5 to 5 (and write "5" back), and show the
    // points and score.
    void Button1Click();
};

} // namespace calc
