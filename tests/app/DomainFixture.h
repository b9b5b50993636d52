#pragma once
// A small organisation in the program's domain: three employees in two departments, one access
// group with two zones, one of them governed by a time window with a working-day interval.
#include "app/common/AppGlobals.h"
#include "model/DataInterface.h"
#include "platform/DateTime.h"

namespace app {

inline void FillDemoDomain() {
  model::TDomain& d = Domain();
  d.Employees.Clear();
  d.AccessGroups.Clear();
  d.TimeWindows.Clear();
  d.Departments = {{1, -1, "Бухгалтерия"}, {2, -1, "Цех"}};

  model::TTimeWindow& window = d.TimeWindows.Add();
  window.ID = 7;
  window.Name = "Пятидневка";
  auto interval = std::make_unique<model::TTimeIntervalData>();
  interval->TimeID = 7;
  interval->Num = 1;
  interval->Start = platform::EncodeTime(9, 0, 0, 0);
  interval->Finish = platform::EncodeTime(18, 0, 0, 0);
  interval->SetDays(0x1F | 0x4000);  // Monday to Friday, work on holidays allowed
  window.Add(std::move(interval));

  model::TAccessGroup& group = d.AccessGroups.Add();
  group.ID = 3;
  group.Name = "Офис";
  group.Zones.Add(std::make_unique<model::TAccessZone>(model::TAccessZone{1, "Проходная", 7}));
  group.Zones.Add(std::make_unique<model::TAccessZone>(model::TAccessZone{2, "Склад", 99}));

  const auto add = [&](const char* fio, const char* full, int tab, int section, const char* dep,
                       bool freePlan, bool overDay) {
    model::TEmployee& e = d.Employees.Add();
    e.FIO = fio;
    e.FullFIO = full;
    e.TabNumber = tab;
    e.Section = section;
    e.DepName = dep;
    e.Company = "Северный завод";
    e.ID = tab * 10;
    e.Schedule = 3;
    e.FreeWorkPlan = freePlan;
    e.OverDayForbidden = overDay;
  };
  add("Иванов И.И.", "Иванов Иван Ильич", 101, 1, "Бухгалтерия", true, true);
  add("Ивашкина Е.П.", "Ивашкина Елена Петровна", 102, 2, "Цех", false, false);
  add("Петров П.П.", "Петров Пётр Павлович", 103, 2, "Цех", false, false);
}

inline void ClearDemoDomain() {
  model::TDomain& d = Domain();
  d.Employees.Clear();
  d.AccessGroups.Clear();
  d.TimeWindows.Clear();
  d.Departments.clear();
}

}  // namespace app
