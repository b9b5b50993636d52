/*
 * Fills a TDomain from the server in five stages that kStages lists in run order; each stage opens
 * its statements through command_ and fills its part of the domain. Later stages read what earlier
 * ones left: zones go into the loaded access groups, and employees are checked against the loaded
 * departments and groups. An optional operator narrows departments and employees by company or to
 * his own id. Employees left out, and windows kept without a whole calendar, are reported through
 * protocol_ instead of thrown.
 */
#include "model/DomainLoader.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "client/UQTable.h"
#include "platform/TextFormat.h"
#include "resources/ModelStrings.h"
#include "resources/ServerDatabase.h"

namespace model {

namespace serverdb = res::serverdb;

// The order is also the dependency order: zones need the loaded groups, and employees need the
// groups, their zones and the departments.
const std::array<TDomainLoader::TStage, 5> TDomainLoader::kStages = {{
    {res::kStageTimeWindows, &TDomainLoader::LoadTimeWindows},
    {res::kStageAccessGroups, &TDomainLoader::LoadAccessGroups},
    {res::kStageAccessZones, &TDomainLoader::LoadAccessZones},
    {res::kStageDepartments, &TDomainLoader::LoadDepartments},
    {res::kStageEmployees, &TDomainLoader::LoadEmployees},
}};

TDomainLoader::TDomainLoader(client::TQDBCommand& command, TDomain& domain,
                             TProtocolSink protocol,
                             std::shared_ptr<const TSecurityInfo> restrictTo)
    : command_(command),
      domain_(domain),
      protocol_(std::move(protocol)),
      operator_(std::move(restrictTo)) {
  // A null sink is replaced by one that drops every message, so the stages call protocol_ without
  // a check.
  if (!protocol_) protocol_ = [](uint8_t, const std::string&) {};
}

void TDomainLoader::SetCompanyParam(client::TQTable& table, const std::string& company) {
  platform::TParam& param = table.Params().ParamByName(std::string(res::kCompanyParam));
  param.ParamType = platform::ptInput;
  param.DataType = platform::ftString;
  param.SetValue(platform::Variant::String(company));
}

void TDomainLoader::LoadTimeWindows() {
  TTimeWindows& windows = domain_.TimeWindows;
  // Clearing comes first, so a failure below leaves no windows from an earlier connect.
  windows.Clear();
  // Either empty result throws the same text, so the user hears of missing windows whether the
  // windows or their intervals are absent.
  const std::string none = platform::Format(res::kTimeWindowsFailed, {res::kNoTimeWindows});
  auto rows = client::NewQuery(command_, res::kSqlTimeWindows);
  client::OpenQuery(*rows);
  if (rows->IsEmpty()) throw std::runtime_error(none);
  auto intervals = client::NewQuery(command_, res::kSqlTimeIntervals);
  client::OpenQuery(*intervals);
  if (intervals->IsEmpty()) throw std::runtime_error(none);

  // The calendar field is looked up once, outside the row loop, and reused for each row's blob
  // stream.
  platform::TField& calendar = rows->FieldByName("CALENDAR");
  for (rows->First(); !rows->Eof(); rows->Next()) {
    auto window = std::make_unique<TTimeWindow>();
    window->ID = rows->FieldByName("ID").AsInteger();
    window->Name = rows->FieldByName("NAME").AsString();
    // Read stops at sizeof bytes, so a longer blob is read only up to kCalendarBytes.
    uint8_t bytes[serverdb::kCalendarBytes];
    const size_t read =
        rows->CreateBlobStream(calendar, platform::bmRead)->Read(bytes, sizeof bytes);
    // A short calendar gives what it holds; the other days keep their initial type.
    const bool whole = DecodeCalendar(std::span<const uint8_t>(bytes, read), *window);

    // The one opened interval query is refiltered to each window's ID in turn rather than opened
    // again per window.
    intervals->SetFilter(platform::Format(res::kFilterTimeId, {window->ID}));
    intervals->SetFiltered(true);
    for (intervals->First(); !intervals->Eof(); intervals->Next()) {
      auto interval = std::make_unique<TTimeIntervalData>();
      interval->TimeID = intervals->FieldByName("TIMEID").AsInteger();
      interval->Num = intervals->FieldByName("NUM").AsInteger();
      interval->Start = intervals->FieldByName("START").AsDateTime();
      interval->Finish = intervals->FieldByName("FINISH").AsDateTime();
      interval->SetDays(intervals->FieldByName("DAYS").AsInteger());
      window->Add(std::move(interval));
    }
    // A window without intervals plans nothing and is left out.
    if (window->Empty()) continue;
    // Every date of a window without a calendar reads as day type 1, and so does every date a
    // short one does not reach: their Monday rule plans the weekends too, which the user must
    // hear of.
    if (read == 0) {
      // Warnings are sent only for windows that are kept, since the empty check above skips the
      // rest first.
      protocol_(mkWarning, platform::Format(res::kTimeWindowWithoutCalendar, {window->Name}));
    } else if (!whole) {
      protocol_(mkWarning, platform::Format(res::kTimeWindowShortCalendar, {window->Name}));
    }
    windows.Add(std::move(window));
  }
}

void TDomainLoader::LoadAccessGroups() {
  TAccessGroups& groups = domain_.AccessGroups;
  groups.Clear();
  auto rows = client::NewQuery(command_, res::kSqlAccessGroups);
  client::OpenQuery(*rows);
  for (rows->First(); !rows->Eof(); rows->Next()) {
    // Add creates the group in place and returns it, so the fields are set on the stored item.
    TAccessGroup& group = groups.Add();
    group.ID = rows->FieldByName("ID").AsInteger();
    group.Name = rows->FieldByName("NAME").AsString();
  }
}

void TDomainLoader::LoadAccessZones() {
  auto rows = client::NewQuery(command_, res::kSqlAccessZones);
  client::OpenQuery(*rows);
  for (const auto& group : domain_.AccessGroups) {
    // This group gets no zone rows, so it stays without zones, and the employees stage leaves out
    // every employee scheduled to it.
    if (group->ID == serverdb::kGroupWithoutZones) continue;
    rows->SetFilter(platform::Format(res::kFilterGroupId, {group->ID}));
    rows->SetFiltered(true);
    for (rows->First(); !rows->Eof(); rows->Next()) {
      TAccessZone& zone = group->Zones.Add();
      zone.Index = rows->FieldByName("INDEX").AsInteger();
      zone.TimeID = rows->FieldByName("TIMEID").AsInteger();
      zone.Name = rows->FieldByName("NAME").AsString();
    }
  }
}

void TDomainLoader::LoadDepartments() {
  auto rows = client::NewQuery(command_, res::kSqlDepartments);
  // With an operator of a known company, the statement gets a second SQL part and the company
  // parameter; otherwise every department is read.
  if (operator_ && !operator_->Company.empty()) {
    rows->SetSQL(std::vector<std::string>{std::string(res::kSqlDepartments),
                                          std::string(res::kSqlDepartmentsOfCompany)});
    SetCompanyParam(*rows, operator_->Company);
  }
  client::OpenQuery(*rows);
  std::vector<TDivisionInfo> departments;
  // The group field is fetched once; its null test runs per row inside the loop.
  const platform::TField& group = rows->FieldByName("GROUPID");
  for (rows->First(); !rows->Eof(); rows->Next()) {
    // A department without a group has none (-1), not group 0, which may exist with zones.
    departments.push_back({rows->FieldByName("ID").AsInteger(),
                           group.IsNull() ? -1 : group.AsInteger(),
                           rows->FieldByName("NAME").AsString()});
  }
  // Only a whole list replaces the one before.
  domain_.Departments = std::move(departments);
}

void TDomainLoader::LoadEmployees() {
  std::string where(res::kSqlEmployeesAll);
  bool byCompany = false;
  // The restricted test comes first, so it wins over the company test, and the company parameter
  // is still set, even to an empty string when Company is empty.
  if (operator_ && operator_->Restricted) {
    where = platform::Format(res::kSqlEmployeesOfOperator, {operator_->OwnerID});
    byCompany = true;
  } else if (operator_ && !operator_->Company.empty()) {
    where = res::kSqlEmployeesOfCompany;
    byCompany = true;
  }
  auto rows = client::NewQuery(command_, platform::Format(res::kSqlEmployees, {where}));
  if (byCompany) SetCompanyParam(*rows, operator_->Company);
  client::OpenQuery(*rows);

  TEmployeeList& employees = domain_.Employees;
  // Cleared only after the statement has opened, so a statement that fails to open leaves the
  // previous employees in place.
  employees.Clear();
  // Reset on each run, so SkippedEmployees counts only this run's omissions.
  skippedEmployees_ = 0;
  const TAccessGroups& groups = domain_.AccessGroups;
  const std::vector<TDivisionInfo>& departments = domain_.Departments;
  platform::TField& schedule = rows->FieldByName("SCHEDULE");
  platform::TField& spack = rows->FieldByName("SPACK");
  for (rows->First(); !rows->Eof(); rows->Next()) {
    const int32_t section = rows->FieldByName("SECTION").AsInteger();
    // A linear search per row; a SECTION that matches no loaded department gives department group
    // -1.
    const auto department =
        std::find_if(departments.begin(), departments.end(),
                     [section](const TDivisionInfo& d) { return d.ID == section; });
    const int32_t departmentGroup = department == departments.end() ? -1 : department->GroupID;
    const std::string fio = rows->FieldByName("FIO").AsString();
    if (schedule.IsNull() && departmentGroup == -1) {
      // The message's full stop follows the name; a short name ends with its initial's period,
      // which serves as that stop.
      const std::string_view name =
          fio.ends_with('.') ? std::string_view(fio).substr(0, fio.size() - 1) : fio;
      protocol_(mkError, platform::Format(res::kEmployeeWithoutSchedule, {name}));
      ++skippedEmployees_;
      continue;
    }
    auto employee = std::make_shared<TEmployee>();
    employee->ID = rows->FieldByName("ID").AsInteger();
    employee->TabNumber = rows->FieldByName("TABNUMBER").AsInteger();
    employee->FIO = fio;
    employee->FullFIO = rows->FieldByName("FULLFIO").AsString();
    employee->Section = section;
    employee->DepName = rows->FieldByName("DEPNAME").AsString();
    employee->Company = rows->FieldByName("COMPANY").AsString();
    // SPACK is a bit set; each flag is tested on its own.
    const int32_t flags = spack.AsInteger();
    employee->FreeWorkPlan = (flags & serverdb::kSpackFreeWorkPlan) != 0;
    employee->OverDayForbidden = (flags & serverdb::kSpackOverDayForbidden) != 0;
    const int32_t own = schedule.AsInteger();
    // An own schedule of 0 falls back to the department's group. Example: SCHEDULE 0 in a
    // department with GroupID 7 gives Schedule 7, while SCHEDULE 12 keeps 12.
    employee->Schedule = own != 0 ? own : departmentGroup;
    const int index = groups.IndexOfID(employee->Schedule);
    // The group must exist and have zones. Here the name is passed unchanged, unlike the message
    // above, which drops its final period.
    if (index < 0 || groups.Items(index).Zones.Empty()) {
      protocol_(mkError, platform::Format(res::kEmployeeBadSchedule, {fio}));
      ++skippedEmployees_;
      continue;
    }
    employees.Add(std::move(employee));
  }
}

}  // namespace model
