#include "user_edit.h"

#include <algorithm>

namespace calc {

namespace {

    std::size_t Limit(int maxLength) noexcept
    {
        return static_cast<std::size_t>(std::max(maxLength, 0));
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

} // namespace calc
