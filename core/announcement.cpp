/*
 * Builds announcements by comparing field texts from before an action with those after it. The
 * earlier snapshot must be taken with TextsOf before the state changes. ResultAnnouncement reuses
 * EditAnnouncement for its opening, then adds the status line or the reason for its absence;
 * nothing is kept between calls.
 */
#include "core/announcement.h"

namespace calc {

FieldTexts TextsOf(const CalcState& state)
{
    return { state.Edit1.text(), state.Edit2.text(), state.Edit3.text(), state.Edit4.text(),
        state.Edit5.text() };
}

std::string EditAnnouncement(const FieldTexts& before, std::size_t edited, std::string_view typed,
    const FieldTexts& after, std::optional<std::size_t> unsaid)
{
    std::string said;
    for (std::size_t i = 0; i < after.size(); ++i) {
        const std::string_view was = i == edited ? typed : std::string_view(before[i]);
        // An unset `unsaid` equals no index, so it then suppresses nothing.
        if (after[i] == was || i == unsaid)
            continue;
        if (!said.empty())
            said += ", ";
        said += FieldNames[i];
        said += ' ';
        said += after[i].empty() ? "empty" : after[i];
    }
    return said;
}

std::string ResultAnnouncement(const FieldTexts& before, const CalcState& state)
{
    // No field was typed into: every change is the calculator's.
    std::string said = EditAnnouncement(before, FieldNames.size(), {}, TextsOf(state));
    if (!said.empty())
        said += ". ";
    if (state.StatusLine.empty()) {
        // Both empty has to be tested first, or the Days test below would hide the empty Map
        // Rating.
        if (state.Edit4.empty() && state.Edit5.empty())
            return said + "No result: Days and Map Rating are empty";
        if (state.Edit4.empty())
            return said + "No result: Days is empty";
        if (state.Edit5.empty())
            return said + "No result: Map Rating is empty";
        return said + "No result";
    }
    // Marks where the status text begins, so leading spaces are dropped and back() is never called
    // on an empty string.
    const std::size_t start = said.size();
    for (const char c : state.StatusLine) {
        if (c == ' ' && (said.size() == start || said.back() == ' '))
            continue;
        said += c;
    }
    // Runs are already collapsed, so at most one trailing space remains; the size test keeps the
    // ". " separator intact when the status line is all spaces.
    if (said.size() > start && said.back() == ' ')
        said.pop_back();
    return said;
}

} // namespace calc
