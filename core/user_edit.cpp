#include "user_edit.h"

#include <algorithm>

namespace calc {

namespace {

    std::size_t Limit(int maxLength) noexcept
    {
        return static_cast<std::size_t>(std::max(maxLength, 0));
    }

    // Every byte but a UTF-8 continuation byte starts a character.
    bool StartsCharacter(char byte) noexcept
    {
        return (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U;
    }

} // namespace

bool UserEditFits(std::size_t lengthBefore, std::size_t lengthAfter, int maxLength) noexcept
{
    return lengthAfter <= Limit(maxLength) || lengthAfter < lengthBefore;
}

std::size_t InsertRoom(std::size_t lengthKept, int maxLength) noexcept
{
    const std::size_t limit = Limit(maxLength);
    return lengthKept < limit ? limit - lengthKept : 0;
}

std::string_view FirstLine(std::string_view text) noexcept
{
    return text.substr(0, text.find_first_of("\r\n"));
}

std::size_t CharacterCount(std::string_view utf8) noexcept
{
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), StartsCharacter));
}

std::string_view PastedText(std::string_view utf8, std::size_t lengthKept, int maxLength) noexcept
{
    const std::string_view line = FirstLine(utf8);
    std::size_t room = InsertRoom(lengthKept, maxLength);
    std::size_t end = 0;
    for (; end < line.size(); ++end) {
        if (StartsCharacter(line[end])) {
            if (room == 0)
                break;
            --room;
        }
    }
    return line.substr(0, end);
}

std::optional<std::string_view> Paste(
    std::optional<std::string_view> clipboard, std::size_t lengthKept, bool selection, int maxLength) noexcept
{
    if (!clipboard)
        return std::nullopt;
    const std::string_view inserted = PastedText(*clipboard, lengthKept, maxLength);
    if (inserted.empty() && !selection)
        return std::nullopt;
    return inserted;
}

std::string FittedEdit(std::string_view before, std::string_view after, int maxLength)
{
    const std::size_t shorter = std::min(before.size(), after.size());
    std::size_t head = 0;
    while (head < shorter && before[head] == after[head])
        ++head;
    // The shared ends stop where a character starts in both texts.
    while (head > 0
        && ((head < before.size() && !StartsCharacter(before[head]))
            || (head < after.size() && !StartsCharacter(after[head]))))
        --head;
    std::size_t tail = 0;
    while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    while (tail > 0 && !StartsCharacter(before[before.size() - tail]))
        --tail;
    const std::string_view inserted = after.substr(head, after.size() - head - tail);
    if (inserted.find_first_of("\r\n") == std::string_view::npos
        && UserEditFits(CharacterCount(before), CharacterCount(after), maxLength))
        return std::string(after);
    const std::string_view kept[] = { before.substr(0, head), before.substr(before.size() - tail) };
    std::string fitted(kept[0]);
    fitted += PastedText(inserted, CharacterCount(kept[0]) + CharacterCount(kept[1]), maxLength);
    fitted += kept[1];
    return fitted;
}

std::string KeptEdit(std::string_view before, std::string_view after, bool undoOrRedo, int maxLength)
{
    return undoOrRedo ? std::string(after) : FittedEdit(before, after, maxLength);
}

} // namespace calc
