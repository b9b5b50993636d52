#pragma once
// The program's picture of the organisation as loaded from the security server: employees,
// departments, operators, positions and presence intervals, the domain object that holds the
// lists, and the small helpers that reports and windows share. Nothing here talks to the server.
// Schedules (time windows, access groups and their evaluation) are in model/Schedule.h, the
// helpers of the windows (help, interface font, access tree) in model/WindowHelpers.h.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/ObjectList.h"
#include "model/Schedule.h"
#include "platform/DateTime.h"

namespace model {

using platform::TDateTime;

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

// One department (a row of PDIVISION), as the department list shows it.
struct TDivisionInfo {
  int32_t ID = -1;
  int32_t GroupID = -1;  // the department's access group, -1 none
  std::string Name;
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
// Protocol messages and progress display

// The kinds of a protocol message, for the program and its reports alike.
enum TMessageKind : uint8_t {
  mkInformation = 0,  // a trace
  mkWarning = 1,
  mkError = 2,
};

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

// The organisation as one loading filled it (model/DomainLoader.h): the desktop owns one for the
// whole run and refills its lists at every connect (time windows, then access groups with their
// zones, then departments, then employees); wt-report loads one for its run.
struct TDomain {
  TEmployeeList Employees;
  TAccessGroups AccessGroups;
  TTimeWindows TimeWindows;
  std::vector<TDivisionInfo> Departments;  // in the order the server gives them
  // Not owned; none when nothing shows progress.
  IProgressBar* CurrentProgressBar = nullptr;
  IStatusLabel* CurrentStatusLabel = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Helpers

// Bit N - 1 of value, N in 1..32; any other N throws std::out_of_range.
bool GetBit(int32_t value, int n);
// hour * 60 + minute of the time of day (0..1439); seconds are dropped.
int MinutesOfDay(TDateTime time);
// "h:mm"; -1 (no value) gives "-", other negative values carry the sign in front ("-0:30").
std::string MinutesToStr(int minutes);
// The same text held in place, for a message built at once (the day's traces write thousands).
struct TMinutesText {
  char Chars[24];
  uint8_t Length = 0;
  operator std::string_view() const { return std::string_view(Chars, Length); }
};
TMinutesText MinutesText(int minutes);

}  // namespace model
