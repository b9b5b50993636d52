/*
 * Fills a domain's time windows, access groups and employees from the server's statements over one
 * command, and returns the departments, the calendar warnings and the count of employees left out.
 * The lists are cleared first, so a second load replaces the first, and a statement that fails
 * throws from Open, leaving the lists filled up to that point. Steps run in a fixed order:
 * windows, then groups with their zones, then departments, and last employees. Each employee needs
 * the departments for its fallback group and the loaded groups to check its zones.
 */
#include "bench/wtreport/DomainLoader.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "client/UQTable.h"
#include "platform/TextFormat.h"
#include "resources/AppStrings.h"
#include "resources/ServerDatabase.h"

namespace wtreport {

namespace {

// A table of the statement, open; a table that stays closed is a failure.
std::unique_ptr<client::TQTable> Open(client::TQDBCommand& command, std::string_view sql) {
  auto table = std::make_unique<client::TQTable>();
  table->SetQDBCommand(&command);
  table->SetSQL(sql);
  // Activating the table runs the statement; a table still inactive afterwards is the only failure
  // sign checked, and the message carries the SQL.
  table->SetActive(true);
  if (!table->Active()) throw std::runtime_error("the server gave no answer to: " + std::string(sql));
  return table;
}

// Reads a nullable integer with a fallback: a null GROUPID gives -1, the department's "no group".
int32_t Integer(const platform::TField& field, int32_t null) {
  return field.IsNull() ? null : field.AsInteger();
}

void LoadTimeWindows(client::TQDBCommand& command, model::TDomain& domain,
                     std::vector<std::string>& warnings) {
  auto windows = Open(command, res::kSqlTimeWindows);
  auto intervals = Open(command, res::kSqlTimeIntervals);
  // byId lets interval rows find their window by ID, while order keeps the statement's order,
  // which the map's ID sorting would lose.
  std::map<int32_t, std::unique_ptr<model::TTimeWindow>> byId;
  std::vector<int32_t> order;
  // The warning a kept window's calendar calls for: it has none, or only part of one.
  std::map<int32_t, std::string_view> calendarWarnings;
  for (windows->First(); !windows->Eof(); windows->Next()) {
    auto window = std::make_unique<model::TTimeWindow>();
    window->ID = windows->FieldByName("ID").AsInteger();
    window->Name = windows->FieldByName("NAME").AsString();
    const std::string calendar = windows->FieldByName("CALENDAR").AsString();
    const bool whole = model::DecodeCalendar(calendar, *window);
    // The empty case is tested first because an empty calendar gets its own warning, not the
    // short-calendar one.
    if (calendar.empty()) {
      calendarWarnings[window->ID] = res::kTimeWindowWithoutCalendar;
    } else if (!whole) {
      calendarWarnings[window->ID] = res::kTimeWindowShortCalendar;
    }
    order.push_back(window->ID);
    byId[window->ID] = std::move(window);
  }
  // Rows come ordered by window and start: each window's intervals in order.
  for (intervals->First(); !intervals->Eof(); intervals->Next()) {
    // Interval rows whose TIMEID names no loaded window are dropped.
    auto it = byId.find(intervals->FieldByName("TIMEID").AsInteger());
    if (it == byId.end()) continue;
    auto interval = std::make_unique<model::TTimeIntervalData>();
    interval->TimeID = it->first;
    interval->Num = intervals->FieldByName("NUM").AsInteger();
    interval->Start = intervals->FieldByName("START").AsDateTime();
    interval->Finish = intervals->FieldByName("FINISH").AsDateTime();
    interval->Days = intervals->FieldByName("DAYS").AsInteger();
    it->second->Add(std::move(interval));
  }
  // A window without intervals plans nothing and is left out; one kept without a whole calendar
  // reads the dates it lacks by its Monday rule, as the program warns.
  for (int32_t id : order) {
    // Windows without intervals are skipped before their warning is issued, so they produce no
    // warning.
    if (byId[id]->Empty()) continue;
    if (const auto it = calendarWarnings.find(id); it != calendarWarnings.end())
      warnings.push_back(platform::Format(it->second, {byId[id]->Name}));
    domain.TimeWindows.Add(std::move(byId[id]));
  }
}

void LoadAccessGroups(client::TQDBCommand& command, model::TDomain& domain) {
  auto groups = Open(command, res::kSqlAccessGroups);
  for (groups->First(); !groups->Eof(); groups->Next()) {
    auto& group = domain.AccessGroups.Add();
    group.ID = groups->FieldByName("ID").AsInteger();
    group.Name = groups->FieldByName("NAME").AsString();
  }
  auto zones = Open(command, res::kSqlAccessZones);
  for (zones->First(); !zones->Eof(); zones->Next()) {
    const int32_t groupId = zones->FieldByName("ID").AsInteger();
    const int index = domain.AccessGroups.IndexOfID(groupId);
    // Zone rows carry their group's ID. Rows of unknown groups and of the group kept without zones
    // add nothing.
    if (index < 0 || groupId == res::serverdb::kGroupWithoutZones) continue;
    auto& zone = domain.AccessGroups.Items(index).Zones.Add();
    zone.Index = zones->FieldByName("INDEX").AsInteger();
    zone.TimeID = zones->FieldByName("TIMEID").AsInteger();
    zone.Name = zones->FieldByName("NAME").AsString();
  }
}

std::vector<TDepartment> LoadDepartments(client::TQDBCommand& command) {
  std::vector<TDepartment> departments;
  auto table = Open(command, res::kSqlDepartments);
  for (table->First(); !table->Eof(); table->Next()) {
    departments.push_back({table->FieldByName("ID").AsInteger(),
                           table->FieldByName("NAME").AsString(),
                           Integer(table->FieldByName("GROUPID"), -1)});
  }
  return departments;
}

int LoadEmployees(client::TQDBCommand& command, const std::vector<TDepartment>& departments,
                  model::TDomain& domain) {
  // The employees statement is formatted with kSqlEmployeesAll in its placeholder, so every
  // employee is read.
  auto table = Open(command, platform::Format(res::kSqlEmployees, {res::kSqlEmployeesAll}));
  int skipped = 0;
  for (table->First(); !table->Eof(); table->Next()) {
    const int32_t section = table->FieldByName("SECTION").AsInteger();
    int32_t departmentGroup = -1;
    // Linear search per employee; the first department with a matching ID wins, and an unknown
    // section leaves -1.
    for (const TDepartment& d : departments) {
      if (d.ID == section) {
        departmentGroup = d.GroupID;
        break;
      }
    }
    const platform::TField& schedule = table->FieldByName("SCHEDULE");
    // Neither a schedule of its own nor a department group: nothing to plan by, so the employee is
    // counted as skipped.
    if (schedule.IsNull() && departmentGroup == -1) {
      ++skipped;
      continue;
    }
    auto e = std::make_shared<model::TEmployee>();
    e->ID = table->FieldByName("ID").AsInteger();
    e->TabNumber = table->FieldByName("TABNUMBER").AsInteger();
    e->FIO = table->FieldByName("FIO").AsString();
    e->FullFIO = table->FieldByName("FULLFIO").AsString();
    e->Section = section;
    e->DepName = table->FieldByName("DEPNAME").AsString();
    e->Company = table->FieldByName("COMPANY").AsString();
    const int32_t spack = table->FieldByName("SPACK").AsInteger();
    // SPACK is a bit set; each flag is one bit tested on its own.
    e->FreeWorkPlan = (spack & res::serverdb::kSpackFreeWorkPlan) != 0;
    e->OverDayForbidden = (spack & res::serverdb::kSpackOverDayForbidden) != 0;
    // A nonzero schedule wins; otherwise the department's group applies. For example, SCHEDULE 0
    // in a department with GROUPID 7 gives Schedule 7.
    e->Schedule = schedule.AsInteger() != 0 ? schedule.AsInteger() : departmentGroup;
    const auto group = e->AccessGroup(domain.AccessGroups);
    // The schedule must resolve to a loaded group that has zones; otherwise the employee is
    // skipped and counted in the same total.
    if (!group || group->Zones.Empty()) {
      ++skipped;
      continue;
    }
    domain.Employees.Add(std::move(e));
  }
  return skipped;
}

}  // namespace

TLoadedDomain LoadDomain(client::TQDBCommand& command, model::TDomain& domain) {
  domain.TimeWindows.Clear();
  domain.AccessGroups.Clear();
  domain.Employees.Clear();
  TLoadedDomain loaded;
  // Access groups must be loaded before employees, because each employee's group is resolved
  // against them.
  LoadTimeWindows(command, domain, loaded.Warnings);
  LoadAccessGroups(command, domain);
  loaded.Departments = LoadDepartments(command);
  loaded.SkippedEmployees = LoadEmployees(command, loaded.Departments, domain);
  return loaded;
}

}  // namespace wtreport
