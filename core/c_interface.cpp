#include "core/c_interface.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/announcement.h"
#include "core/session.h"
#include "core/user_edit.h"

namespace {

struct Interface {
    calc::Session session;
    std::string result; // what the last Calculate came to
    std::string returned; // what the last call returned
};

Interface& TheInterface()
{
    static Interface instance;
    return instance;
}

const calc::CalcField* FieldAt(int field)
{
    return field >= 0 && field < 5 ? &TheInterface().session.field(static_cast<std::size_t>(field)) : nullptr;
}

std::string_view View(const char* text, std::size_t length)
{
    return text != nullptr ? std::string_view(text, length) : std::string_view();
}

const char* Return(std::string_view text)
{
    std::string& returned = TheInterface().returned;
    returned = text;
    return returned.c_str();
}

} // namespace

const char* calc_text(int field)
{
    const calc::CalcField* edit = FieldAt(field);
    return Return(edit != nullptr ? std::string_view(edit->text()) : std::string_view());
}

const char* calc_status(void)
{
    return Return(TheInterface().session.state().StatusLine);
}

std::size_t calc_returned_length(void)
{
    return TheInterface().returned.size();
}

const char* calc_edit(int field, const char* text, std::size_t length)
{
    if (FieldAt(field) == nullptr)
        return Return({});
    return Return(TheInterface().session.edit(static_cast<std::size_t>(field), View(text, length)));
}

void calc_calculate(void)
{
    Interface& interface = TheInterface();
    interface.result = interface.session.calculate();
}

int calc_edit_fits(
    int field, const char* before, std::size_t beforeLength, const char* after, std::size_t afterLength)
{
    const calc::CalcField* edit = FieldAt(field);
    return edit != nullptr
        && calc::UserEditFits(calc::CharacterCount(View(before, beforeLength)),
            calc::CharacterCount(View(after, afterLength)), edit->maxLength());
}

const char* calc_paste(int field, const char* clipboard, std::size_t clipboardLength, const char* kept,
    std::size_t keptLength, int selection)
{
    const calc::CalcField* edit = FieldAt(field);
    std::optional<std::string_view> text;
    if (clipboard != nullptr)
        text = View(clipboard, clipboardLength);
    const std::optional<std::string_view> inserted = edit != nullptr
        ? calc::Paste(text, calc::CharacterCount(View(kept, keptLength)), selection != 0, edit->maxLength())
        : std::nullopt;
    if (!inserted) {
        TheInterface().returned.clear();
        return nullptr;
    }
    return Return(*inserted);
}

const char* calc_kept(int field, const char* before, std::size_t beforeLength, const char* after,
    std::size_t afterLength, int undone)
{
    const calc::CalcField* edit = FieldAt(field);
    if (edit == nullptr)
        return Return({});
    return Return(
        calc::KeptEdit(View(before, beforeLength), View(after, afterLength), undone != 0, edit->maxLength()));
}

int calc_announce_pause_ms(void)
{
    return calc::AnnouncePauseMs;
}

const char* calc_edit_announcement(void)
{
    return Return(TheInterface().session.pauseEnded());
}

const char* calc_focus(int field)
{
    const std::optional<std::size_t> reached
        = FieldAt(field) != nullptr ? std::optional<std::size_t>(field) : std::nullopt;
    return Return(TheInterface().session.focusMoved(reached));
}

const char* calc_result_announcement(void)
{
    return Return(TheInterface().result);
}
