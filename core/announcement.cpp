#include "core/announcement.h"

namespace calc {

FieldTexts TextsOf(const CalcState& state)
{
    return { state.Edit1.text(), state.Edit2.text(), state.Edit3.text(), state.Edit4.text(),
        state.Edit5.text() };
}

std::string EditAnnouncement(
    const FieldTexts& before, std::size_t edited, std::string_view typed, const FieldTexts& after)
{
    std::string said;
    for (std::size_t i = 0; i < after.size(); ++i) {
        const std::string_view was = i == edited ? typed : std::string_view(before[i]);
        if (after[i] == was)
            continue;
        if (!said.empty())
            said += ", ";
        said += FieldNames[i];
        said += ' ';
        said += after[i].empty() ? "empty" : after[i];
    }
    return said;
}

std::string UnannouncedEdits::add(const CalcState& state, std::size_t edited, std::string_view typed)
{
    std::string due;
    if (pending_ && pending_->edited != edited)
        due = take(state);
    if (!pending_)
        pending_ = Pending { TextsOf(state), edited, {} };
    pending_->typed = typed;
    return due;
}

std::string UnannouncedEdits::take(const CalcState& state)
{
    if (!pending_)
        return {};
    std::string said = EditAnnouncement(pending_->before, pending_->edited, pending_->typed, TextsOf(state));
    pending_.reset();
    return said;
}

std::string ResultAnnouncement(const CalcState& state)
{
    if (state.StatusLine.empty()) {
        if (state.Edit4.empty() && state.Edit5.empty())
            return "No result: Days and Map Rating are empty";
        if (state.Edit4.empty())
            return "No result: Days is empty";
        if (state.Edit5.empty())
            return "No result: Map Rating is empty";
        return "No result";
    }
    std::string said;
    for (const char c : state.StatusLine) {
        if (c == ' ' && (said.empty() || said.back() == ' '))
            continue;
        said += c;
    }
    if (!said.empty() && said.back() == ' ')
        said.pop_back();
    return said;
}

} // namespace calc
