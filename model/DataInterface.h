#pragma once
// The program's picture of the organisation as loaded from the security server: employees, access
// groups with their zones, time windows with their calendars and intervals, plus the small helpers
// that reports and windows share. Nothing here talks to the server.
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/DateTime.h"

namespace model {

using platform::TDateTime;

// A list of objects addressed by 0-based position. It owns its items through Ptr: unique_ptr for
// items that belong to one list only, shared_ptr where other holders (a report's selection, an
// employee's cached group) must keep an item alive after the list has been refilled.
template <class T, class Ptr = std::unique_ptr<T>>
class TObjectList {
 public:
  using value_type = T;
  using pointer_type = Ptr;

  TObjectList() = default;
  TObjectList(TObjectList&&) noexcept = default;
  TObjectList& operator=(TObjectList&&) noexcept = default;

  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }

  T& Items(int index) { return *items_[CheckIndex(index)]; }
  const T& Items(int index) const { return *items_[CheckIndex(index)]; }
  // The owning pointer itself, for holders that share the item.
  const Ptr& ItemPtr(int index) const { return items_[CheckIndex(index)]; }

  T& Add(Ptr item) { return Insert(Count(), std::move(item)); }
  T& Add() {
    if constexpr (std::is_same_v<Ptr, std::shared_ptr<T>>) {
      return Add(std::make_shared<T>());
    } else {
      return Add(std::make_unique<T>());
    }
  }
  T& Insert(int index, Ptr item) {
    if (index < 0 || index > Count()) throw std::out_of_range(IndexErrorText(index));
    if (!item) throw std::invalid_argument("В список нельзя добавить пустой элемент");
    return **items_.insert(items_.begin() + index, std::move(item));
  }
  void Delete(int index) { items_.erase(items_.begin() + CheckIndex(index)); }
  void Clear() { items_.clear(); }

  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 protected:
  // Copies share nothing for unique_ptr lists; only the shared lists are copyable.
  TObjectList(const TObjectList&) = default;
  TObjectList& operator=(const TObjectList&) = default;

 private:
  static std::string IndexErrorText(int index) {
    return "Индекс списка вне допустимого диапазона (" + std::to_string(index) + ")";
  }
  std::size_t CheckIndex(int index) const {
    if (index < 0 || index >= Count()) throw std::out_of_range(IndexErrorText(index));
    return static_cast<std::size_t>(index);
  }

  std::vector<Ptr> items_;
};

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

// ---------------------------------------------------------------------------------------------
// Access groups and zones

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

  // Schedule of the group on a date, read from the given time windows (see Schedule.cpp).
  TWorkMinutes GetWorkMinutes(TDateTime date, const TTimeWindows& windows) const;
  int GetWorkMinutesCount(TDateTime date, const TTimeWindows& windows) const;
  // Minute 0..1439, or -1 when no interval applies.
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

// ---------------------------------------------------------------------------------------------
// Employees, departments, operators

class TEmployee {
 public:
  std::string FIO;        // short name shown in lists
  std::string FullFIO;    // full name, shown instead when the option FullFIO is on
  int32_t TabNumber = -1;
  int32_t Section = -1;   // department id
  std::string Company;
  std::string DepName;
  int32_t ID = -1;        // person id, as in pass events and reasons
  int32_t Schedule = -1;  // id of the employee's access group
  bool FreeWorkPlan = false;
  bool OverDayForbidden = false;

  // The access group with the id Schedule, looked up in groups on first use and cached; null
  // when groups has no such id (looked up again next time). The cache shares the group, so it
  // stays valid after the group list has been refilled.
  std::shared_ptr<TAccessGroup> AccessGroup(const TAccessGroups& groups) const;

 private:
  mutable std::shared_ptr<TAccessGroup> accessGroup_;
};

// One entry of a selection list view: whether its check box is set and the position of its
// employee in the domain's Employees.
struct TSelectionItem {
  bool Checked = false;
  int Index = -1;
};

// Employees are shared: a report and its window keep theirs after the next connection has
// refilled the domain's list.
class TEmployeeList : public TObjectList<TEmployee, std::shared_ptr<TEmployee>> {
 public:
  TEmployeeList() = default;
  TEmployeeList(const TEmployeeList&) = default;
  TEmployeeList& operator=(const TEmployeeList&) = default;
  TEmployeeList(TEmployeeList&&) noexcept = default;
  TEmployeeList& operator=(TEmployeeList&&) noexcept = default;

  // The employees of the checked items in list order, or of every item when none is checked.
  // Each item's Index is a position in employees; a bad position throws std::out_of_range.
  static TEmployeeList GetSelectedEmployees(const std::vector<TSelectionItem>& items,
                                            const TEmployeeList& employees);
};

// One department, attached to an item of the department list.
struct TDivisionInfo {
  int32_t ID = -1;
  int32_t GroupID = -1;  // the department's access group, -1 none
};

// The operator logged in by password.
struct TSecurityInfo {
  int32_t OwnerID = -1;  // the operator's person id, -1 none
  std::string FIO;
  bool Restricted = false;  // limited rights
  std::string Company;
};

// Where an employee was before a report period.
struct TEmployeePosition {
  int32_t EmployeeId = -1;
  int32_t Zone = -1;
  int32_t Door = -1;
};

class TEmployeePositionList : public TObjectList<TEmployeePosition> {
 public:
  int IndexOfEmployee(int32_t id) const;
};

// One presence or absence interval inside one day, in minutes 0..1440.
struct TTimeInterval {
  int32_t StartZone = -1;
  int32_t EndZone = -1;
  int32_t StartMinute = 0;
  int32_t EndMinute = 0;
  bool Counted = true;      // counts as worked time
  bool FromReason = false;  // made from a legitimate reason

  int32_t Length() const { return EndMinute - StartMinute; }
};

using TTimeIntervalList = TObjectList<TTimeInterval>;

// ---------------------------------------------------------------------------------------------
// Progress display

// The progress bar that long operations advance; the windows implement it.
class IProgressBar {
 public:
  virtual ~IProgressBar() = default;
  virtual int Min() const = 0;
  virtual void SetMax(int max) = 0;
  virtual void SetPosition(int position) = 0;
  virtual void StepIt() = 0;
  virtual void SetVisible(bool visible) = 0;
};

// The label a running report writes its current step into.
class IStatusLabel {
 public:
  virtual ~IStatusLabel() = default;
  virtual void SetText(const std::string& text) = 0;
};

// ---------------------------------------------------------------------------------------------
// The domain

// Everything loaded at a connection. The program owns one and refills its lists at every connect
// (time windows, then access groups, then employees).
struct TDomain {
  TEmployeeList Employees;
  TAccessGroups AccessGroups;
  TTimeWindows TimeWindows;
  // Not owned; none when nothing shows progress.
  IProgressBar* CurrentProgressBar = nullptr;
  IStatusLabel* CurrentStatusLabel = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Helpers

// Names of the fourteen day bits, indexed 1..14 (index 0 is unused).
inline constexpr std::array<std::string_view, 15> DayNames = {
    "",        "Понедельник", "Вторник", "Среда",   "Четверг", "Пятница",
    "Суббота", "Воскресенье", "Понедельник", "Вторник", "Среда", "Четверг",
    "Пятница", "Суббота",     "Воскресенье"};

// Bit N - 1 of value, N in 1..32; any other N throws std::out_of_range.
bool GetBit(int32_t value, int n);
// hour * 60 + minute of the time of day (0..1439); seconds are dropped.
int MinutesOfDay(TDateTime time);
// "h:mm"; -1 (no value) gives "-", other negative values carry the sign in front ("-0:30").
std::string MinutesToStr(int minutes);

// What the help viewer is to open: the window layer opens Target with Command, or shows Error in
// a message box with the caption "Ошибка" when the help file is missing.
struct THelpRequest {
  bool Found = false;
  int Command = 0;     // 0 shows a topic, 1 the table of contents
  std::string Target;  // help file + "::/" + topic, or the bare help file
  std::string Error;
};
// The help file is the program's path with the extension ".chm"; failing that, the file of that
// name in the "HELP" folder beside the program.
THelpRequest ShowHelp(int command, const std::string& topic, const std::string& programPath);
// The text of the box shown when the help file (or topic page) of that name is missing.
std::string HelpFileNotFoundText(const std::string& fileName);

// Reads named text values of the program's settings.
class ISettingsReader {
 public:
  virtual ~ISettingsReader() = default;
  // The text value of that name; nullopt when the store, the value or a text of it is missing.
  virtual std::optional<std::string> ReadString(const std::string& name) const = 0;
};

inline constexpr std::string_view kDefaultInterfaceFont = "Microsoft Sans Serif";
inline constexpr std::string_view kInterfaceFontSetting = "Интерфейс:ШрифтИнтерфейса";
// The font of the program's windows: the setting as stored when it is not blank, else the default.
std::string GetInterfaceFontName(const ISettingsReader& settings);

// A node of the access-rights tree of an employee; the windows show it with their image list
// (each node's selected image equals its image).
struct TAccessTreeNode {
  std::string Text;
  int ImageIndex = 0;
  bool Expanded = false;
  std::vector<TAccessTreeNode> Children;
};
// The employee's access rights: group, zones, their time windows, intervals and day bits. No
// employee throws std::invalid_argument("Не указан сотрудник").
TAccessTreeNode FillAccessTree(const TAccessGroups& groups, const TEmployee* employee,
                               const TTimeWindows& windows);

}  // namespace model
