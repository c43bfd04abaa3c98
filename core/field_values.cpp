#include "field_values.h"

#include <algorithm>
#include <optional>

namespace calc {
namespace {

    std::optional<std::uint32_t> HexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return static_cast<std::uint32_t>(c - '0');
        if (c >= 'a' && c <= 'f')
            return static_cast<std::uint32_t>(c - 'a' + 10);
        if (c >= 'A' && c <= 'F')
            return static_cast<std::uint32_t>(c - 'A' + 10);
        return std::nullopt;
    }

    // The 32 bits of a hexadecimal number, or nothing if it has no digit, a
    // non-digit, or a digit after the value passed 0x0FFFFFFF.
    std::optional<std::uint32_t> ParseHex(std::string_view digits)
    {
        if (digits.empty())
            return std::nullopt;
        std::uint32_t value = 0;
        for (char c : digits) {
            const auto digit = HexDigit(c);
            if (!digit || value > 0x0FFFFFFFu)
                return std::nullopt;
            value = value * 16 + *digit;
        }
        return value;
    }

    // The magnitude of a decimal number, at most 2147483648 (which only "-" may use).
    std::optional<std::uint32_t> ParseDecimal(std::string_view digits, bool negative)
    {
        if (digits.empty())
            return std::nullopt;
        std::uint32_t value = 0;
        for (char c : digits) {
            if (c < '0' || c > '9' || value > 214748364u)
                return std::nullopt;
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
        }
        if (value > (negative ? 2147483648u : 2147483647u))
            return std::nullopt;
        return value;
    }

    bool ConsumeHexPrefix(std::string_view& text)
    {
        for (std::string_view prefix : { "0x", "0X", "$", "x", "X" }) {
            if (text.starts_with(prefix)) {
                text.remove_prefix(prefix.size());
                return true;
            }
        }
        return false;
    }

} // namespace

std::int32_t ParseFieldInt(std::string_view text, std::int32_t defaultValue)
{
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const bool hex = ConsumeHexPrefix(text);
    const auto bits = hex ? ParseHex(text) : ParseDecimal(text, negative);
    if (!bits)
        return defaultValue;
    // Negating in unsigned arithmetic wraps exactly as 32-bit two's complement.
    return static_cast<std::int32_t>(negative ? 0u - *bits : *bits);
}

std::string FormatFieldInt(std::int32_t value)
{
    return std::to_string(value);
}

std::int32_t ClampInt(std::int32_t value, std::int32_t lower, std::int32_t upper)
{
    return std::max(lower, std::min(upper, value));
}

std::int32_t AbsInt(std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>(value < 0 ? 0u - bits : bits);
}

} // namespace calc
