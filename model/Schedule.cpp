#include "model/Schedule.h"

#include <algorithm>
#include <stdexcept>

#include "model/DataInterface.h"
#include "platform/TextFormat.h"
#include "resources/ServerDatabase.h"

namespace model {

// ---------------------------------------------------------------------------------------------
// Time windows

bool TTimeIntervalData::Day(int n) const {
  if (n < 1 || n > 14) throw std::out_of_range(std::string(res::kDayBitOutOfRange));
  return GetBit(Days, n);
}

bool TTimeIntervalData::HolidayWork() const { return GetBit(Days, 15); }

namespace {
int CalendarSlot(int monthIndex, int day) {
  if (monthIndex < 0 || monthIndex > 11 || day < 1 || day > 32) {
    throw std::out_of_range(platform::Format(res::kCalendarDateOutOfRange, {monthIndex + 1, day}));
  }
  return monthIndex * 32 + day - 1;
}
}  // namespace

uint8_t TTimeWindow::GetDayType(int monthIndex, int day) const {
  return Calendar[CalendarSlot(monthIndex, day)];
}

void TTimeWindow::SetDayType(int monthIndex, int day, uint8_t value) {
  const int slot = CalendarSlot(monthIndex, day);
  if (value > 15) {
    throw std::out_of_range(platform::Format(res::kCalendarTypeOutOfRange, {static_cast<int>(value)}));
  }
  Calendar[slot] = value;
}

int TTimeWindows::IndexOfID(int32_t id) const {
  return IndexOf([id](const TTimeWindow& w) { return w.ID == id; });
}

bool DecodeCalendar(std::span<const uint8_t> column, TTimeWindow& window) {
  const std::size_t n = std::min<std::size_t>(column.size(), kCalendarColumnBytes);
  for (std::size_t j = 0; j < n; ++j) {
    const int slot = static_cast<int>(2 * j);
    window.SetDayType(slot / 32, slot % 32 + 1, column[j] & 0x0F);
    window.SetDayType((slot + 1) / 32, (slot + 1) % 32 + 1, column[j] >> 4);
  }
  return column.size() >= static_cast<std::size_t>(kCalendarColumnBytes);
}

bool DecodeCalendar(std::string_view column, TTimeWindow& window) {
  return DecodeCalendar(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(column.data()), column.size()),
      window);
}

// ---------------------------------------------------------------------------------------------
// Access groups and zones

int TAccessZones::IndexOfZone(int32_t zoneIndex) const {
  return IndexOf([zoneIndex](const TAccessZone& z) { return z.Index == zoneIndex; });
}

int TAccessGroups::IndexOfID(int32_t id) const {
  return IndexOf([id](const TAccessGroup& g) { return g.ID == id; });
}

// ---------------------------------------------------------------------------------------------
// Schedule evaluation

namespace {

using res::serverdb::kDayTypeHoliday;
using res::serverdb::kDayTypeWeekday;

// Which rule decides whether an interval applies. The planned minutes of a holiday follow the
// interval's holiday permission, while its start and end follow the weekday.
enum class Use { Minutes, Bounds };

// Month, day of the month and weekday (Monday = 1) of a date.
struct DateInfo {
  int month = 0;
  int day = 0;
  int weekday = 0;
};

DateInfo InfoOf(TDateTime date) {
  DateInfo info;
  int year = 0;
  platform::DecodeDate(date, year, info.month, info.day);
  info.weekday = platform::DayOfTheWeek(date);
  return info;
}

bool Applies(const TTimeIntervalData& interval, int dayType, int weekday, Use use) {
  if (dayType >= 1 && dayType <= 14) return interval.Day(dayType);
  if (dayType == kDayTypeHoliday) return use == Use::Minutes ? interval.HolidayWork() : interval.Day(weekday);
  if (dayType == kDayTypeWeekday) return interval.Day(weekday);
  return false;  // a calendar value outside the known types plans nothing
}

// Calls f(interval) for every interval of every zone's window that applies on the date, zone by
// zone in the group's order; zones whose window is missing are passed over. Within a zone the
// intervals come in list order, or reversed when reverse is set.
template <class F>
void ForEachApplying(const TAccessGroup& group, const TTimeWindows& windows, TDateTime date, Use use,
                     bool reverse, F f) {
  const DateInfo info = InfoOf(date);
  for (const auto& zone : group.Zones) {
    const int w = windows.IndexOfID(zone->TimeID);
    if (w < 0) continue;
    const TTimeWindow& window = windows.Items(w);
    const int dayType = window.GetDayType(info.month - 1, info.day) + 1;
    const int n = window.Count();
    for (int k = 0; k < n; ++k) {
      const TTimeIntervalData& interval = window.Items(reverse ? n - 1 - k : k);
      if (Applies(interval, dayType, info.weekday, use)) f(interval);
    }
  }
}

}  // namespace

TWorkMinutes TAccessGroup::GetWorkMinutes(TDateTime date, const TTimeWindows& windows) const {
  TWorkMinutes minutes;
  ForEachApplying(*this, windows, date, Use::Minutes, false, [&](const TTimeIntervalData& interval) {
    // Intervals do not wrap over midnight: a finish before the start plans nothing.
    const int last = MinutesOfDay(interval.Finish);
    for (int m = MinutesOfDay(interval.Start); m <= last; ++m) minutes.set(static_cast<std::size_t>(m));
  });
  return minutes;
}

int TAccessGroup::GetWorkMinutesCount(TDateTime date, const TTimeWindows& windows) const {
  return static_cast<int>(GetWorkMinutes(date, windows).count());
}

// The start of the first applying interval of the last zone that has one; not a minimum.
int TAccessGroup::GetDayStartMinute(TDateTime date, const TTimeWindows& windows) const {
  int start = -1;
  ForEachApplying(*this, windows, date, Use::Bounds, true,
                  [&](const TTimeIntervalData& interval) { start = MinutesOfDay(interval.Start); });
  return start;
}

// The finish of the last applying interval of the last zone that has one; not a maximum. A zone
// without its window is passed over here too, so a real start never pairs with an end of -1.
int TAccessGroup::GetDayEndMinute(TDateTime date, const TTimeWindows& windows) const {
  int end = -1;
  ForEachApplying(*this, windows, date, Use::Bounds, false,
                  [&](const TTimeIntervalData& interval) { end = MinutesOfDay(interval.Finish); });
  return end;
}

}  // namespace model
