// Reading and writing the integers that the calculator's fields hold.
//
// Field text is a string of 8-bit characters (bytes); every number in it is a
// signed 32-bit integer. These functions are pure and defined for every input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace calc {

// The integer the whole text denotes, or defaultValue when the text is not one.
//
// Syntax: any number of leading spaces (code 32 only), at most one sign "+" or
// "-", then either a decimal number (digits 0-9, leading zeros allowed) or a
// hexadecimal one (prefix "$", "x", "X", "0x" or "0X", then at least one hex
// digit in either case). Nothing else may appear anywhere: no trailing space,
// no space after the sign, no second sign, no byte outside that syntax.
//
// Limits: a decimal number is invalid once a further digit follows a value
// above 214748364, or when it ends above 2147483647 (2147483648 with "-").
// A hexadecimal number is invalid once a further digit follows a value above
// 0x0FFFFFFF; its 32 bits are then taken as signed ("$FFFFFFFF" is -1), and a
// "-" negates that with 32-bit wrap-around ("-$80000000" is -2147483648).
std::int32_t ParseFieldInt(std::string_view text, std::int32_t defaultValue);

// Decimal digits without leading zeros, "-" before a negative value; no "+",
// no grouping, no spaces.
std::string FormatFieldInt(std::int32_t value);

// The larger of lower and (the smaller of upper and value): the upper bound is
// applied first, so lower wins if a caller ever passes lower > upper.
std::int32_t ClampInt(std::int32_t value, std::int32_t lower, std::int32_t upper);

// The magnitude of value. As in 32-bit two's complement arithmetic,
// -2147483648 has no positive counterpart and stays -2147483648; no field the
// user can type is long enough to reach it.
std::int32_t AbsInt(std::int32_t value);

} // namespace calc
