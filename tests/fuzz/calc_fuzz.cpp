// Feeds arbitrary bytes to the field parser and drives a calculator with
// random user edits, checking what must hold after every step. Any broken
// invariant aborts; the sanitizers catch undefined behaviour on the way.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/calculator.h"

namespace {

// Unlike assert, this still checks when NDEBUG is defined, and the abort makes the fuzzer report
// the input that led to it.
void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// An independent reading of the field syntax: digits are converted in one go
// with from_chars and compared with the limits afterwards.
std::optional<std::int32_t> ReferenceParse(std::string_view text)
{
    // Only spaces are skipped, and only before the sign; a tab or a space further on makes the
    // text invalid.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    int base = 10;
    // At most one prefix is taken off, and none of them begins another, so their order does not
    // matter. After "$x1" loses its "$", the "x" left over is no hex digit and the text is
    // refused.
    for (std::string_view prefix : { "0x", "0X", "$", "x", "X" }) {
        if (text.starts_with(prefix)) {
            text.remove_prefix(prefix.size());
            base = 16;
            break;
        }
    }
    // Empty text has to stop here. from_chars would end where it began, which is also the end of
    // the text, and the checks below would let "0x" or a lone "-" through as 0.
    if (text.empty() || text.front() == '+' || text.front() == '-')
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (end != text.data() + text.size())
        return std::nullopt;
    // Hex may fill all 32 bits, so "$FFFFFFFF" is accepted and reads as -1. Decimal keeps to the
    // signed range, which reaches one further below zero than above.
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFu : (negative ? 2147483648u : 2147483647u);
    // On overflow from_chars leaves value at 0, so the error must be tested as well as the limit.
    if (error == std::errc::result_out_of_range || value > limit)
        return std::nullopt;
    const auto bits = static_cast<std::uint32_t>(value);
    // Negating as unsigned wraps where a signed negation would overflow: for "-2147483648" the
    // bits 0x80000000 negate to themselves and convert to INT32_MIN.
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
}

void CheckParser(std::string_view text)
{
    const std::int32_t parsed = calc::ParseFieldInt(text, 12345);
    const auto expected = ReferenceParse(text);
    // 12345 is the fallback, so a text the reference refuses must come back as exactly that
    // number.
    Require(parsed == expected.value_or(12345));
    // A value written out and read again must be the same. The fallback of 0 exposes a formatted
    // text that fails to parse, unless the value is 0 itself.
    if (expected)
        Require(calc::ParseFieldInt(calc::FormatFieldInt(parsed), 0) == parsed);
}

void CheckScore(std::int32_t points, std::int32_t rating)
{
    const std::int32_t score = calc::ScoreForPoints(points, rating);
#if LDBL_MANT_DIG == 64
    volatile long double ratio = static_cast<long double>(rating) / 100.0L;
    volatile long double product = static_cast<long double>(points) * ratio;
    const long double floored = std::floor(product);
    // Clamping comes before the cast, which would be undefined for a value outside int32.
    const std::int32_t expected = floored >= 2147483647.0L ? INT32_MAX
        : floored <= -2147483648.0L                        ? INT32_MIN
                                                           : static_cast<std::int32_t>(floored);
    Require(score == expected);
#else
    (void)score;
#endif
}

// A paste keeps a prefix of the first line, as many whole characters as fit.
void CheckPaste(std::string_view clipboard, std::size_t kept, int maxLength)
{
    const std::string_view pasted = calc::PastedText(clipboard, kept, maxLength);
    const std::string_view line = calc::FirstLine(clipboard);
    Require(line.substr(0, pasted.size()) == pasted);
    const std::size_t room = calc::InsertRoom(kept, maxLength);
    const std::size_t count = calc::CharacterCount(pasted);
    Require(count <= room);
    // When something was cut, the room must be full and the next byte must start a new character.
    // This catches a cut made too early and one that leaves continuation bytes behind.
    if (pasted.size() < line.size())
        Require(count == room && calc::CharacterCount(line.substr(0, pasted.size() + 1)) == count + 1);
}

// A change from outside the edit's keys leaves no more characters than the
// limit or the text before allow, and a text left as it was stands.
void CheckFitted(std::string_view before, std::string_view after, int maxLength)
{
    const std::string fitted = calc::FittedEdit(before, after, maxLength);
    // InsertRoom with nothing kept is the limit itself, with a negative one counted as zero.
    Require(calc::CharacterCount(fitted)
        <= std::max(calc::InsertRoom(0, maxLength), calc::CharacterCount(before)));
    Require(calc::FittedEdit(before, before, maxLength) == before);
}

std::int32_t Read(const calc::CalcField& field)
{
    // Text that does not parse reads as 1, so a range check on the result proves little until the
    // text is compared as well.
    return calc::ParseFieldInt(field.text(), 1);
}

void CheckAfterCalendarEdit(const calc::CalcState& s)
{
    // One empty calendar field is enough to leave Days empty, since no day count can be made from
    // the rest.
    if (s.Edit1.empty() || s.Edit2.empty() || s.Edit3.empty()) {
        Require(s.Edit4.empty());
        return;
    }
    const std::int32_t week = Read(s.Edit2), day = Read(s.Edit3);
    Require(week >= 1 && week <= 4 && day >= 1 && day <= 7);
    // Week and Day must hold the plain form of their number. This also rules out unreadable text,
    // which Read turns into a 1 that passes the range check above.
    Require(calc::FormatFieldInt(week) == s.Edit2.text() && calc::FormatFieldInt(day) == s.Edit3.text());
    Require(s.Edit4.text() == calc::FormatFieldInt(calc::DayCountFromCalendar(Read(s.Edit1), week, day)));
}

void CheckAfterDaysEdit(const calc::CalcState& s)
{
    if (s.Edit4.empty()) {
        Require(s.Edit1.empty() && s.Edit2.empty() && s.Edit3.empty());
        return;
    }
    const std::int32_t days = Read(s.Edit4);
    Require(calc::FormatFieldInt(days) == s.Edit4.text());
    // A day count must survive the trip through Month, Week and Day: 45 gives 2, 3 and 3, and 28 +
    // 14 + 3 is 45 again. Counts below 1 are exempt.
    Require(calc::DayCountFromCalendar(Read(s.Edit1), Read(s.Edit2), Read(s.Edit3)) == days || days < 1);
}

void CheckAfterCalculate(const calc::CalcState& s)
{
    if (s.Edit4.empty() || s.Edit5.empty()) {
        Require(s.StatusLine.empty());
        return;
    }
    // An unreadable rating counts as 100 here, not as the 1 that Read would give.
    const std::int32_t rating = calc::ParseFieldInt(s.Edit5.text(), 100);
    Require(rating >= calc::RatingFloor);
    const std::int32_t points = calc::PointsForDays(Read(s.Edit4));
    Require(points >= 20 && points <= 199);
    Require(s.StatusLine == calc::FormatStatusLine(points, calc::ScoreForPoints(points, rating)));
}

} // namespace

// The stateless checks take their bytes first; what is left becomes a series of steps on one
// session, so each step starts from the state the earlier ones left.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    CheckParser(input.ConsumeRandomLengthString(24));
    CheckScore(input.ConsumeIntegral<std::int32_t>(), input.ConsumeIntegral<std::int32_t>());
    const std::size_t kept = input.ConsumeIntegralInRange<std::size_t>(0, 8);
    // The range dips below zero to cover negative limits, and kept can exceed the limit, as in an
    // overlong field.
    const int maxLength = input.ConsumeIntegralInRange(-2, 8);
    CheckPaste(input.ConsumeRandomLengthString(16), kept, maxLength);
    const std::string changedFrom = input.ConsumeRandomLengthString(12);
    CheckFitted(changedFrom, input.ConsumeRandomLengthString(16), maxLength);

    calc::Session session;
    // Bound once and read after each step, so the checks depend on state() giving the session's
    // live state and not a copy.
    const calc::CalcState& state = session.state();
    while (input.remaining_bytes() > 0) {
        // 0 to 4 edit the field of that index, 5 calculates, 6 ends the pause and 7 moves the
        // focus. Each draw uses up input, so the loop ends.
        const int target = input.ConsumeIntegralInRange(0, 7);
        if (target == 5) {
            Require(!session.calculate().empty());
            Require(!session.pausePending());
            CheckAfterCalculate(state);
            continue;
        }
        if (target > 5) {
            // The pause ends, or the focus moves to a field or to none: what
            // is due is said once.
            if (target == 6) {
                session.pauseEnded();
            } else {
                std::optional<std::size_t> reached;
                if (const int field = input.ConsumeIntegralInRange(-1, 4); field >= 0)
                    reached = static_cast<std::size_t>(field);
                session.focusMoved(reached);
            }
            // pausePending must be asked first, because pauseEnded would itself clear a pending
            // edit and hide the failure.
            Require(!session.pausePending() && session.pauseEnded().empty());
            continue;
        }
        const std::string text = input.ConsumeRandomLengthString(12);
        // These are copies, as the edit changes the state they are compared with.
        const std::string statusBefore = state.StatusLine;
        const calc::FieldTexts before = calc::TextsOf(state);
        const auto index = static_cast<std::size_t>(target);
        session.edit(index, text);
        Require(session.pausePending());
        Require(state.StatusLine == statusBefore);
        const calc::FieldTexts after = calc::TextsOf(state);
        const bool unchanged = after[index] == text
            && std::equal(before.begin(), before.end(), after.begin(),
                [&](const std::string& was, const std::string& is) {
                    // The edited field is recognised by its address and let through, because it
                    // was already compared with the typed text; the others must equal their
                    // earlier texts.
                    return &is == &after[index] || was == is;
                });
        // Silence is right exactly when the field shows what was typed and no other field moved; a
        // clamped value or a recalculated field has to be announced.
        Require(calc::EditAnnouncement(before, index, text, after).empty() == unchanged);
        // Edits hold a Map Rating to its ceiling only; the floor is checked after a calculation.
        if (target < 3)
            CheckAfterCalendarEdit(state);
        else if (target == 3)
            CheckAfterDaysEdit(state);
        else
            Require(
                state.Edit5.empty() || calc::ParseFieldInt(state.Edit5.text(), 100) <= calc::RatingCeiling);
    }
    session.pauseEnded();
    return 0;
}
