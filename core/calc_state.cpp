#include "calc_state.h"

#include <algorithm>

#include "field_values.h"
#include "rules.h"

namespace calc {

CalcField::CalcField(std::string text, int maxLength)
    : text_(std::move(text))
    , maxLength_(maxLength)
{
}

void CalcField::setText(std::string_view text)
{
    if (text != text_)
        edit(text);
}

void CalcField::edit(std::string_view text)
{
    text_ = text;
    if (changeEvent_)
        changeEvent_(*this);
}

void TypeInto(CalcField& field, std::string_view text)
{
    field.setFocused(true);
    field.edit(text);
    field.setFocused(false);
}

CalcState::CalcState()
{
    const auto calendarChanged = [this](CalcField& sender) { Edit1Change(sender); };
    Edit1.setChangeEvent(calendarChanged);
    Edit2.setChangeEvent(calendarChanged);
    Edit3.setChangeEvent(calendarChanged);
    Edit4.setChangeEvent([this](CalcField& sender) { Edit4Change(sender); });
    Edit5.setChangeEvent([this](CalcField& sender) { Edit5Change(sender); });
}

void CalcState::Edit1Change(CalcField& sender)
{
    if (!sender.focused())
        return;
    const std::int32_t month = AbsInt(ParseFieldInt(Edit1.text(), 1));
    const std::int32_t week = ClampInt(AbsInt(ParseFieldInt(Edit2.text(), 1)), 1, WeeksPerMonth);
    const std::int32_t day = ClampInt(AbsInt(ParseFieldInt(Edit3.text(), 1)), 1, DaysPerWeek);
    if (Edit1.empty() || Edit2.empty() || Edit3.empty()) {
        Edit4.setText("");
        return;
    }
    Edit1.setText(FormatFieldInt(month));
    Edit2.setText(FormatFieldInt(week));
    Edit3.setText(FormatFieldInt(day));
    Edit4.setText(FormatFieldInt(DayCountFromCalendar(month, week, day)));
}

void CalcState::Edit4Change(CalcField& sender)
{
    if (!sender.focused())
        return;
    const std::int32_t days = AbsInt(ParseFieldInt(Edit4.text(), 1));
    if (Edit4.empty()) {
        Edit1.setText("");
        Edit2.setText("");
        Edit3.setText("");
        return;
    }
    Edit4.setText(FormatFieldInt(days));
    const CalendarPosition position = CalendarFromDayCount(days);
    Edit1.setText(FormatFieldInt(position.month));
    Edit2.setText(FormatFieldInt(position.week));
    Edit3.setText(FormatFieldInt(position.day));
}

void CalcState::Edit5Change(CalcField& /*sender*/)
{
    const std::int32_t rating = std::min(RatingCeiling, AbsInt(ParseFieldInt(Edit5.text(), 100)));
    if (!Edit5.empty())
        Edit5.setText(FormatFieldInt(rating));
}

void CalcState::Button1Click()
{
    if (Edit4.empty() || Edit5.empty()) {
        StatusLine.clear();
        return;
    }
    const std::int32_t days = ParseFieldInt(Edit4.text(), 1);
    std::int32_t rating = ParseFieldInt(Edit5.text(), 100);
    if (rating < RatingFloor) {
        Edit5.setText(FormatFieldInt(RatingFloor));
        rating = RatingFloor;
    }
    const std::int32_t points = PointsForDays(days);
    StatusLine = FormatStatusLine(points, ScoreForPoints(points, rating));
}

} // namespace calc
