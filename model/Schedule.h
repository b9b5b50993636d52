#pragma once
// Schedules: time windows with their yearly calendar of day types and their intervals, access
// groups with the zones they grant, and the evaluation of a group's schedule on a date (which
// minutes are planned working time, where the planned day starts and ends).
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "model/ObjectList.h"
#include "platform/DateTime.h"
#include "resources/ModelStrings.h"

namespace model {

using platform::TDateTime;

// ---------------------------------------------------------------------------------------------
// Time windows

// One interval of a time window (one row of TIMECONT).
class TTimeIntervalData {
 public:
  int32_t TimeID = -1;   // id of the window it belongs to
  int32_t Num = -1;      // number of the interval inside the window
  TDateTime Start = 0;   // only the time of day is used
  TDateTime Finish = 0;  // only the time of day is used
  int32_t Days = -1;     // bits 0..13: day bits 1..14; bit 14: work on holidays allowed

  // Day bit N, N in 1..14; any other N throws std::out_of_range.
  bool Day(int n) const;
  bool HolidayWork() const;
  void SetDays(int32_t mask) { Days = mask; }
};

inline constexpr int kCalendarSlots = 384;      // 12 months of 32 slots
inline constexpr int kCalendarColumnBytes = 192;  // two slots per byte in the CALENDAR column

// One time window (one row of "TIME.DB"): its intervals in load order and a yearly calendar of
// day types.
class TTimeWindow : public TObjectList<TTimeIntervalData> {
 public:
  int32_t ID = -1;
  std::string Name;
  // One value 0..15 per slot; slot = month index * 32 + day - 1. The day type is the value + 1.
  std::array<uint8_t, kCalendarSlots> Calendar{};

  // Month index 0..11, day 1..32; anything else throws std::out_of_range.
  uint8_t GetDayType(int monthIndex, int day) const;
  // As GetDayType; value must be 0..15.
  void SetDayType(int monthIndex, int day, uint8_t value);
};

class TTimeWindows : public TObjectList<TTimeWindow> {
 public:
  int IndexOfID(int32_t id) const;
};

// Fills the window's calendar from the CALENDAR column: byte j gives slot 2j (low four bits) and
// slot 2j + 1 (high four bits). Only the first 192 bytes are read. Returns false when the column is
// shorter; the slots it does not reach keep their value.
bool DecodeCalendar(std::span<const uint8_t> column, TTimeWindow& window);
bool DecodeCalendar(std::string_view column, TTimeWindow& window);

// Names of the fourteen day bits, indexed 1..14 (index 0 is unused).
inline constexpr const auto& DayNames = res::kDayNames;

// ---------------------------------------------------------------------------------------------
// Access groups, zones and the schedule evaluation

// One zone granted to an access group.
struct TAccessZone {
  int32_t Index = -1;   // the zone index used in pass events
  std::string Name;
  int32_t TimeID = -1;  // id of the time window that governs the zone
};

class TAccessZones : public TObjectList<TAccessZone> {
 public:
  int IndexOfZone(int32_t zoneIndex) const;
};

// Access points of a group: kept for the shape of the data, nothing fills them.
struct TAccessPoint {};
using TAccessPoints = TObjectList<TAccessPoint>;

// The planned working minutes of a day: bit m stands for minute m.
using TWorkMinutes = std::bitset<1440>;

// One access group (one row of Groups); an employee's schedule.
class TAccessGroup {
 public:
  int32_t ID = -1;
  std::string Name;
  TAccessZones Zones;
  TAccessPoints Points;

  // The group's schedule on a date, read from the given time windows. The zones are visited in
  // order, each through its window (a zone whose window is not among windows is passed over); the
  // date's day type in that window's calendar selects the intervals that apply: types 1..14 the
  // interval's day bit of that number, 16 the day bit of the weekday (Monday 1 .. Sunday 7), 15 (a
  // holiday) the interval's holiday permission for the planned minutes but the weekday's bit for
  // the start and the end.
  //
  // Planned minutes: from the start minute to the finish minute of every applying interval, both
  // included; an interval that finishes before it starts plans nothing.
  TWorkMinutes GetWorkMinutes(TDateTime date, const TTimeWindows& windows) const;
  int GetWorkMinutesCount(TDateTime date, const TTimeWindows& windows) const;
  // The start of the first applying interval, and the finish of the last, of the last zone that
  // has one (not a minimum or maximum over the zones); minute 0..1439, or -1 when none applies.
  int GetDayStartMinute(TDateTime date, const TTimeWindows& windows) const;
  int GetDayEndMinute(TDateTime date, const TTimeWindows& windows) const;
};

class TAccessGroups : public TObjectList<TAccessGroup, std::shared_ptr<TAccessGroup>> {
 public:
  TAccessGroups() = default;
  TAccessGroups(const TAccessGroups&) = default;
  TAccessGroups& operator=(const TAccessGroups&) = default;
  TAccessGroups(TAccessGroups&&) noexcept = default;
  TAccessGroups& operator=(TAccessGroups&&) noexcept = default;

  int IndexOfID(int32_t id) const;
};

}  // namespace model
