// The connect sequence's loaders: the upgrade of the absence-reasons table and the organisation's
// lists (time windows with their calendars, access groups and their zones, departments,
// employees), each through a fresh table of the sequence's command.
#include <algorithm>
#include <span>
#include <stdexcept>

#include "app/connect/ConnectSequence.h"
#include "app/paramspanel/ParamsPanel.h"
#include "client/UQTable.h"
#include "model/uparams.h"
#include "platform/TextFormat.h"
#include "resources/AppStrings.h"
#include "resources/ServerDatabase.h"

namespace app {

namespace serverdb = res::serverdb;

// Each call gives a new table that is bound to the sequence's command and has its SQL set but is
// not opened. The caller owns it, so loaders never share a cursor or a filter.
std::unique_ptr<client::TQTable> TConnectSequence::NewQuery(std::string_view sql) {
  auto table = std::make_unique<client::TQTable>();
  table->SetQDBCommand(&qdbCommand_);
  table->SetSQL(sql);
  return table;
}

// ---------------------------------------------------------------------------------------------
// The absence-reasons table

void TConnectSequence::UpgradeReasonTable() {
  namespace reason = serverdb::reason;
  // The probe only reads the table's columns. When it does not open, no upgrade is tried and
  // nothing is reported.
  auto probe = NewQuery(res::kSqlReasonsProbe);
  probe->Open();
  if (!probe->Active()) return;
  // One statement table serves every change. send sets the SQL, runs it and closes the table, so
  // each change is done before the next one is set.
  client::TQTable statement;
  statement.SetQDBCommand(&qdbCommand_);
  const auto send = [&statement](res::Text sql) {
    statement.SetSQL(sql);
    statement.ExecSQL();
    statement.Close();
  };
  // hasField looks only at the columns the probe read before any change, comparing names exactly.
  const auto hasField = [&probe](std::string_view name) {
    for (int i = 0; i < probe->FieldCount(); ++i)
      if (probe->Fields(i).FieldName() == name) return true;
    return false;
  };

  // changed gathers whether any step ran, so the general upgrade warning is written once however
  // many steps there were.
  bool changed = false;
  const platform::TField* op = probe->FindField(std::string(reason::kOperator));
  // A missing operator column is simply added. One of another type or size goes through the
  // six-statement copy below instead.
  if (!op) {
    send(res::kSqlReasonsAddOperator);
    changed = true;
  } else if (op->DataType() != platform::ftString ||
             op->Size() != static_cast<size_t>(reason::kOperatorSize)) {
    // Every stored author is kept: the values wait in a column of the new type while the old
    // column makes way for the new one.
    for (res::Text sql : {res::kSqlReasonsAddOperatorKeep, res::kSqlReasonsSaveOperator,
                          res::kSqlReasonsDropOperator, res::kSqlReasonsAddOperator,
                          res::kSqlReasonsRestoreOperator, res::kSqlReasonsDropOperatorKeep})
      send(sql);
    // The conversion gets its own warning, besides the general note at the end.
    protocol_.AddMessage(mkWarning, std::string(res::kReasonsOperatorConverted));
    changed = true;
  }
  // The start and end columns are added together, keyed only on whether the start exists, and are
  // then filled by one more statement.
  if (!hasField(reason::kTimeStart)) {
    send(res::kSqlReasonsAddTimeStart);
    send(res::kSqlReasonsAddTimeEnd);
    send(res::kSqlReasonsFillTimes);
    changed = true;
  }
  if (!hasField(reason::kButNotCalc)) {
    send(res::kSqlReasonsAddButNotCalc);
    changed = true;
  }
  if (changed) protocol_.AddMessage(mkWarning, std::string(res::kReasonsUpgraded));
}

// ---------------------------------------------------------------------------------------------
// The organisation's lists

void TConnectSequence::LoadTimeWindows() {
  model::TTimeWindows& windows = Domain().TimeWindows;
  // The list is cleared first, so windows from an earlier load never remain.
  windows.Clear();
  // An empty window list and an empty interval list both end the load with the same thrown text.
  const std::string none = platform::Format(res::kTimeWindowsFailed, {res::kNoTimeWindows});
  auto rows = NewQuery(res::kSqlTimeWindows);
  client::OpenQuery(*rows);
  if (rows->IsEmpty()) throw std::runtime_error(none);
  auto intervals = NewQuery(res::kSqlTimeIntervals);
  client::OpenQuery(*intervals);
  if (intervals->IsEmpty()) throw std::runtime_error(none);

  // The calendar field is looked up once and then read on every row.
  platform::TField& calendar = rows->FieldByName("CALENDAR");
  for (rows->First(); !rows->Eof(); rows->Next()) {
    auto window = std::make_unique<model::TTimeWindow>();
    window->ID = rows->FieldByName("ID").AsInteger();
    window->Name = rows->FieldByName("NAME").AsString();
    // At most kCalendarBytes are read. read counts what arrived, and DecodeCalendar gets only
    // those bytes.
    uint8_t bytes[serverdb::kCalendarBytes];
    const size_t read =
        rows->CreateBlobStream(calendar, platform::bmRead)->Read(bytes, sizeof bytes);
    // A short calendar gives what it holds; the other days keep their initial type.
    const bool whole = model::DecodeCalendar(std::span<const uint8_t>(bytes, read), *window);

    // One interval query serves every window: each window's ID sets a new filter, which replaces
    // the previous one.
    intervals->SetFilter(platform::Format(res::kFilterTimeId, {window->ID}));
    intervals->SetFiltered(true);
    for (intervals->First(); !intervals->Eof(); intervals->Next()) {
      auto interval = std::make_unique<model::TTimeIntervalData>();
      interval->TimeID = intervals->FieldByName("TIMEID").AsInteger();
      interval->Num = intervals->FieldByName("NUM").AsInteger();
      interval->Start = intervals->FieldByName("START").AsDateTime();
      interval->Finish = intervals->FieldByName("FINISH").AsDateTime();
      interval->SetDays(intervals->FieldByName("DAYS").AsInteger());
      window->Add(std::move(interval));
    }
    // A window with no intervals is dropped without any warning, even when its calendar is
    // missing.
    if (window->Empty()) continue;
    // Every date of a window without a calendar reads as day type 1, and so does every date a
    // short one does not reach: their Monday rule plans the weekends too, which the user must
    // hear of.
    if (read == 0) {
      protocol_.AddMessage(mkWarning,
                           platform::Format(res::kTimeWindowWithoutCalendar, {window->Name}));
    } else if (!whole) {
      protocol_.AddMessage(mkWarning,
                           platform::Format(res::kTimeWindowShortCalendar, {window->Name}));
    }
    // Only windows that kept intervals reach the list, in the query's row order.
    windows.Add(std::move(window));
  }
}

void TConnectSequence::LoadAccessGroups() {
  model::TAccessGroups& groups = Domain().AccessGroups;
  // Groups get only an ID and a name here. Their zones are filled by LoadAccessZones, which
  // therefore must run after this.
  groups.Clear();
  auto rows = NewQuery(res::kSqlAccessGroups);
  client::OpenQuery(*rows);
  for (rows->First(); !rows->Eof(); rows->Next()) {
    model::TAccessGroup& group = groups.Add();
    group.ID = rows->FieldByName("ID").AsInteger();
    group.Name = rows->FieldByName("NAME").AsString();
  }
}

void TConnectSequence::LoadAccessZones() {
  auto rows = NewQuery(res::kSqlAccessZones);
  client::OpenQuery(*rows);
  // The zone rows are opened once and refiltered for each group. Zones are appended without
  // clearing, which relies on LoadAccessGroups having just made fresh groups. The group
  // kGroupWithoutZones is skipped and keeps an empty zone list.
  for (const auto& group : Domain().AccessGroups) {
    if (group->ID == serverdb::kGroupWithoutZones) continue;
    rows->SetFilter(platform::Format(res::kFilterGroupId, {group->ID}));
    rows->SetFiltered(true);
    for (rows->First(); !rows->Eof(); rows->Next()) {
      model::TAccessZone& zone = group->Zones.Add();
      zone.Index = rows->FieldByName("INDEX").AsInteger();
      zone.TimeID = rows->FieldByName("TIMEID").AsInteger();
      zone.Name = rows->FieldByName("NAME").AsString();
    }
  }
}

void TConnectSequence::LoadDepartments() {
  auto rows = NewQuery(res::kSqlDepartments);
  const auto& info = params_.GetSecurityInfo();
  // With an operator's company, the query gets a second SQL part that limits it to that company,
  // bound as a string parameter.
  if (info && !info->Company.empty()) {
    rows->SetSQL(std::vector<std::string>{std::string(res::kSqlDepartments),
                                          std::string(res::kSqlDepartmentsOfCompany)});
    SetQueryParam(*rows, std::string(res::kCompanyParam), info->Company, platform::ftString);
  }
  client::OpenQuery(*rows);
  std::vector<TDepartmentItem> departments;
  // GROUPID is looked up once. Each item pairs the name with the division's ID, group and name.
  const platform::TField& group = rows->FieldByName("GROUPID");
  for (rows->First(); !rows->Eof(); rows->Next()) {
    // A department without a group has none (-1), not group 0, which may exist with zones.
    const std::string name = rows->FieldByName("NAME").AsString();
    departments.push_back(
        {name, {rows->FieldByName("ID").AsInteger(), group.IsNull() ? -1 : group.AsInteger(), name}});
  }
  // The panel keeps the departments, and LoadEmployees reads them back from it, so this must run
  // first.
  panel_.FillDepartments(departments);
}

void TConnectSequence::LoadEmployees() {
  const auto& info = params_.GetSecurityInfo();
  std::string where(res::kSqlEmployeesAll);
  bool byCompany = false;
  // The filter is chosen in this order: a restricted operator sees only the employees of their own
  // ID, otherwise a company limits the list, otherwise all employees are listed. Both narrowing
  // cases bind the company parameter.
  if (info && info->Restricted) {
    where = platform::Format(res::kSqlEmployeesOfOperator, {info->OwnerID});
    byCompany = true;
  } else if (info && !info->Company.empty()) {
    where = res::kSqlEmployeesOfCompany;
    byCompany = true;
  }
  client::TQTable rows;
  rows.SetQDBCommand(&qdbCommand_);
  // The chosen filter text is formatted into the employee SQL before the parameter is bound.
  rows.SetSQL(platform::Format(res::kSqlEmployees, {where}));
  if (byCompany)
    SetQueryParam(rows, std::string(res::kCompanyParam), info->Company, platform::ftString);
  client::OpenQuery(rows);

  model::TEmployeeList& employees = Domain().Employees;
  employees.Clear();
  const model::TAccessGroups& groups = Domain().AccessGroups;
  // These are the departments the panel got from LoadDepartments.
  const std::vector<model::TDivisionInfo>& departments = panel_.Departments();
  platform::TField& schedule = rows.FieldByName("SCHEDULE");
  platform::TField& spack = rows.FieldByName("SPACK");
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const int32_t section = rows.FieldByName("SECTION").AsInteger();
    const auto department =
        std::find_if(departments.begin(), departments.end(),
                     [section](const model::TDivisionInfo& d) { return d.ID == section; });
    // A section that matches no department gives -1, the same as a department without a group.
    const int32_t departmentGroup = department == departments.end() ? -1 : department->GroupID;
    const std::string fio = rows.FieldByName("FIO").AsString();
    // An employee with neither an own schedule nor a department group is reported and left out.
    if (schedule.IsNull() && departmentGroup == -1) {
      // The message's full stop follows the name; a short name ends with its initial's period,
      // which serves as that stop.
      const std::string_view name =
          fio.ends_with('.') ? std::string_view(fio).substr(0, fio.size() - 1) : fio;
      protocol_.AddMessage(mkError, platform::Format(res::kEmployeeWithoutSchedule, {name}));
      continue;
    }
    auto employee = std::make_shared<model::TEmployee>();
    employee->ID = rows.FieldByName("ID").AsInteger();
    employee->TabNumber = rows.FieldByName("TABNUMBER").AsInteger();
    employee->FIO = fio;
    employee->FullFIO = rows.FieldByName("FULLFIO").AsString();
    employee->Section = section;
    employee->DepName = rows.FieldByName("DEPNAME").AsString();
    employee->Company = rows.FieldByName("COMPANY").AsString();
    // SPACK is a set of bits, and each flag is read through its own mask.
    const int32_t flags = spack.AsInteger();
    employee->FreeWorkPlan = (flags & serverdb::kSpackFreeWorkPlan) != 0;
    employee->OverDayForbidden = (flags & serverdb::kSpackOverDayForbidden) != 0;
    const int32_t own = schedule.AsInteger();
    // An own schedule other than 0 wins. A 0 falls back to the department's group, which may be
    // -1.
    employee->Schedule = own != 0 ? own : departmentGroup;
    const int index = groups.IndexOfID(employee->Schedule);
    // The chosen group must exist and have zones. -1, an unknown ID and a zoneless group, such as
    // kGroupWithoutZones, are all reported and the employee is skipped.
    if (index < 0 || groups.Items(index).Zones.Empty()) {
      protocol_.AddMessage(mkError, platform::Format(res::kEmployeeBadSchedule, {fio}));
      continue;
    }
    employees.Add(std::move(employee));
  }
}

// Binds one named input parameter. The value always goes in as a string variant, while type sets
// the declared data type.
void TConnectSequence::SetQueryParam(client::TQTable& table, const std::string& name,
                                     const std::string& value, platform::TFieldType type) {
  platform::TParam& param = table.Params().ParamByName(name);
  param.ParamType = platform::ptInput;
  param.DataType = type;
  param.SetValue(platform::Variant::String(value));
}

}  // namespace app
