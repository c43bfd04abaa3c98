#include "core/session.h"

#include <array>

namespace {

// Field `index` of the state, writable or not as the state is.
template <typename State> auto& FieldOf(State& state, std::size_t index)
{
    const std::array fields { &state.Edit1, &state.Edit2, &state.Edit3, &state.Edit4, &state.Edit5 };
    return *fields.at(index);
}

} // namespace

namespace calc {

const CalcField& Session::field(std::size_t index) const
{
    return FieldOf(state_, index);
}

std::string Session::edit(std::size_t index, std::string_view typed)
{
    CalcField& edited = FieldOf(state_, index);
    std::string due;
    if (pending_ && pending_->edited != index)
        due = pauseEnded();
    if (!pending_)
        pending_ = Pending { TextsOf(state_), index, {} };
    pending_->typed = typed;
    TypeInto(edited, typed);
    return due;
}

std::string Session::calculate()
{
    pending_.reset();
    const FieldTexts before = TextsOf(state_);
    state_.Button1Click();
    return ResultAnnouncement(before, state_);
}

std::string Session::pauseEnded()
{
    return focusMoved(std::nullopt);
}

std::string Session::focusMoved(std::optional<std::size_t> reached)
{
    if (!pending_)
        return {};
    std::string said
        = EditAnnouncement(pending_->before, pending_->edited, pending_->typed, TextsOf(state_), reached);
    pending_.reset();
    return said;
}

} // namespace calc
