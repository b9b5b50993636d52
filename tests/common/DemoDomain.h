/*
 * Runs its queries in a fixed order, each depending on the ones before it. Windows are staged by
 * ID so intervals can be attached before empty windows are dropped. Groups are added before their
 * zones are looked up by ID. The department query fills both the domain's list and a
 * section-to-group map that the employee query uses as a fallback schedule. Employees are filtered
 * last through their group lookup, so groups and zones must be complete by then. DescribeDomain
 * flattens a loaded domain into text lines, so two domains compare with plain vector equality.
 */
#pragma once
// Loads the organisation of a stand-in server's database (a generated demo, or rows a test wrote)
// into a domain the way the program's connect sequence keeps it: time windows that have intervals,
// access groups with their zones (group 1 gets none), the departments that have staff (by ID), and
// the employees whose schedule names a group with zones, in FIO order. Read straight from SQLite,
// for tests of what comes after the loading.
#include <sqlite3.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/DataInterface.h"
#include "resources/ServerDatabase.h"
#include "testserver/SqlEngine.h"

namespace testcommon {

namespace detail {

// Runs a query and hands each row to the callback.
template <class Row>
void ForEachRow(sqlite3* db, const char* sql, Row row) {
  sqlite3_stmt* stmt = nullptr;
  // A prepare failure throws with SQLite's message and the statement text; rows are read until
  // sqlite3_step returns anything other than SQLITE_ROW.
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string(sqlite3_errmsg(db)) + " (in: " + sql + ")");
  while (sqlite3_step(stmt) == SQLITE_ROW) row(stmt);
  sqlite3_finalize(stmt);
}

// A NULL column gives an empty string rather than a null pointer.
inline std::string Text(sqlite3_stmt* s, int i) {
  const unsigned char* t = sqlite3_column_text(s, i);
  return t ? reinterpret_cast<const char*>(t) : "";
}

// Dividing the parsed milliseconds by kMSecsPerDay gives the fraction of a day that TDateTime
// holds for a time of day; the parser's result is not checked and msecs starts at 0.
inline platform::TDateTime TimeOfDay(const std::string& stored) {
  int32_t msecs = 0;
  testserver::ParseStoredTime(stored, msecs);
  return static_cast<double>(msecs) / platform::kMSecsPerDay;
}

// The first UTF-8 character of a name.
inline std::string Initial(const std::string& name) {
  // Starts after the first byte (none for an empty name) and then takes each following
  // continuation byte (10xxxxxx): a two-byte letter such as D0 98 yields both bytes, an ASCII
  // letter yields one.
  size_t n = name.empty() ? 0 : 1;
  while (n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) ++n;
  return name.substr(0, n);
}

}  // namespace detail

inline void LoadDomain(sqlite3* db, model::TDomain& domain) {
  using detail::ForEachRow;
  using detail::Text;
  // Clearing first makes a load replace, not extend, whatever the domain held.
  domain.TimeWindows.Clear();
  domain.AccessGroups.Clear();
  domain.Employees.Clear();
  domain.Departments.clear();

  // Keyed by ID so the interval query can find each window by its TIMEID.
  std::map<int32_t, std::unique_ptr<model::TTimeWindow>> windows;
  ForEachRow(db, R"(SELECT ID, NAME, CALENDAR FROM "TIME.DB" ORDER BY ID)", [&](sqlite3_stmt* s) {
    auto w = std::make_unique<model::TTimeWindow>();
    w->ID = sqlite3_column_int(s, 0);
    w->Name = Text(s, 1);
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(s, 2));
    model::DecodeCalendar(std::span<const uint8_t>(bytes, sqlite3_column_bytes(s, 2)), *w);
    windows[w->ID] = std::move(w);
  });
  ForEachRow(db, "SELECT TIMEID, NUM, START, FINISH, DAYS FROM TIMECONT ORDER BY TIMEID, START",
             [&](sqlite3_stmt* s) {
               auto it = windows.find(sqlite3_column_int(s, 0));
               // Intervals whose TIMEID names no window are skipped; the ORDER BY adds the rest in
               // start order within each window.
               if (it == windows.end()) return;
               auto interval = std::make_unique<model::TTimeIntervalData>();
               interval->TimeID = sqlite3_column_int(s, 0);
               interval->Num = sqlite3_column_int(s, 1);
               interval->Start = detail::TimeOfDay(Text(s, 2));
               interval->Finish = detail::TimeOfDay(Text(s, 3));
               interval->Days = sqlite3_column_int(s, 4);
               it->second->Add(std::move(interval));
             });
  // Map iteration keeps the windows in ID order; those left without intervals are destroyed along
  // with the map.
  for (auto& [id, window] : windows)
    if (!window->Empty()) domain.TimeWindows.Add(std::move(window));

  ForEachRow(db, "SELECT ID, NAME FROM Groups ORDER BY ID", [&](sqlite3_stmt* s) {
    // Every group gets an entry, even one that ends up with no zones.
    auto& group = domain.AccessGroups.Add();
    group.ID = sqlite3_column_int(s, 0);
    group.Name = Text(s, 1);
  });
  // A GrAccess row with DoorID 0 matches every AccessZone, so the group gets all zones; DISTINCT
  // drops repeats where a specific door and a 0 row give the same zone.
  ForEachRow(db,
             R"(SELECT DISTINCT Groups.ID, GrAccess.TimeID, AccessZone.Name, AccessZone."Index"
 FROM Groups, GrAccess, AccessZone WHERE Groups.ID = GrAccess.GroupID AND GrAccess.Type = 1
 AND (GrAccess.DoorID = AccessZone.ID OR GrAccess.DoorID = 0) ORDER BY Groups.ID)",
             [&](sqlite3_stmt* s) {
               const int32_t groupId = sqlite3_column_int(s, 0);
               const int index = domain.AccessGroups.IndexOfID(groupId);
               // The group kept without zones still exists, so its employees resolve to it and are
               // then skipped for having no zones.
               if (index < 0 || groupId == res::serverdb::kGroupWithoutZones) return;
               auto& zone = domain.AccessGroups.Items(index).Zones.Add();
               zone.TimeID = sqlite3_column_int(s, 1);
               zone.Name = Text(s, 2);
               zone.Index = sqlite3_column_int(s, 3);
             });

  // The departments that have staff, by ID (the server gives them in an order of its own).
  std::map<int32_t, int32_t> departmentGroup;
  // Only departments that some PLIST row names as its SECTION are read.
  ForEachRow(db,
             "SELECT ID, GROUPID, NAME FROM PDIVISION WHERE ID IN (SELECT SECTION FROM PLIST) "
             "ORDER BY ID",
             [&](sqlite3_stmt* s) {
               // A NULL GROUPID becomes -1, the same value used when an employee's section has no
               // department entry.
               const int32_t group =
                   sqlite3_column_type(s, 1) == SQLITE_NULL ? -1 : sqlite3_column_int(s, 1);
               departmentGroup[sqlite3_column_int(s, 0)] = group;
               domain.Departments.push_back({sqlite3_column_int(s, 0), group, Text(s, 2)});
             });
  ForEachRow(
      db,
      R"(SELECT PL.ID, PL.TABNUMBER, PL.NAME, PL.FIRSTNAME, PL.MIDNAME, PL.SECTION, PL.SCHEDULE,
 PL.SPACK, PL.COMPANY, PD.NAME FROM PLIST AS PL, PDIVISION AS PD WHERE PL.SECTION = PD.ID
 ORDER BY PL.NAME, PL.FIRSTNAME, PL.MIDNAME, PL.ID)",
      [&](sqlite3_stmt* s) {
        const int32_t section = sqlite3_column_int(s, 5);
        const auto dep = departmentGroup.find(section);
        const int32_t depGroup = dep == departmentGroup.end() ? -1 : dep->second;
        const bool scheduleNull = sqlite3_column_type(s, 6) == SQLITE_NULL;
        // With no schedule of its own and no department group, the employee has nothing to resolve
        // to.
        if (scheduleNull && depGroup == -1) return;
        auto e = std::make_shared<model::TEmployee>();
        e->ID = sqlite3_column_int(s, 0);
        e->TabNumber = sqlite3_column_int(s, 1);
        const std::string name = Text(s, 2), first = Text(s, 3), mid = Text(s, 4);
        // For example, Smith, John, Paul gives "Smith J. P." and the full form "Smith John Paul".
        e->FIO = name + " " + detail::Initial(first) + ". " + detail::Initial(mid) + ".";
        e->FullFIO = name + " " + first + " " + mid;
        e->Section = section;
        const int32_t schedule = scheduleNull ? 0 : sqlite3_column_int(s, 6);
        // A schedule of 0 or NULL falls back to the department's group: schedule 0 in a department
        // with group 3 gives 3.
        e->Schedule = schedule != 0 ? schedule : depGroup;
        const int32_t spack = sqlite3_column_int(s, 7);
        e->FreeWorkPlan = (spack & res::serverdb::kSpackFreeWorkPlan) != 0;
        e->OverDayForbidden = (spack & res::serverdb::kSpackOverDayForbidden) != 0;
        e->Company = Text(s, 8);
        e->DepName = Text(s, 9);
        // The Schedule is looked up among the groups already loaded, which is why groups and zones
        // are read before employees.
        const auto group = e->AccessGroup(domain.AccessGroups);
        if (!group || group->Zones.Empty()) return;
        domain.Employees.Add(std::move(e));
      });
}

// Every value a domain holds, one line per time window (its calendar and intervals), access group
// (its zones), department and employee, in the domain's order: two domains that describe alike
// hold the same organisation.
inline std::vector<std::string> DescribeDomain(const model::TDomain& d) {
  std::vector<std::string> lines;
  for (const auto& w : d.TimeWindows) {
    std::string line = "window " + std::to_string(w->ID) + " " + w->Name + " ";
    // Each calendar value becomes one letter (0 as 'a', 1 as 'b'), so the whole calendar is one
    // word.
    for (uint8_t type : w->Calendar) line += static_cast<char>('a' + type);
    line += ":";
    // Intervals are written in minutes of the day, so times differing by less than a minute
    // describe alike.
    for (const auto& i : *w)
      line += " " + std::to_string(i->TimeID) + "#" + std::to_string(i->Num) + " " +
              std::to_string(model::MinutesOfDay(i->Start)) + "-" +
              std::to_string(model::MinutesOfDay(i->Finish)) + "/" + std::to_string(i->Days);
    lines.push_back(line);
  }
  for (const auto& g : d.AccessGroups) {
    std::string line = "group " + std::to_string(g->ID) + " " + g->Name + ":";
    for (const auto& z : g->Zones)
      line += " " + std::to_string(z->Index) + "/" + z->Name + "/" + std::to_string(z->TimeID);
    lines.push_back(line);
  }
  for (const auto& dep : d.Departments)
    lines.push_back("department " + std::to_string(dep.ID) + " " + dep.Name + " " +
                    std::to_string(dep.GroupID));
  for (const auto& e : d.Employees) {
    lines.push_back("employee " + std::to_string(e->ID) + " " + e->FIO + " | " + e->FullFIO + " | " +
                    std::to_string(e->TabNumber) + " " + std::to_string(e->Section) + " " +
                    e->DepName + " | " + e->Company + " | " + std::to_string(e->Schedule) +
                    (e->FreeWorkPlan ? " free" : "") + (e->OverDayForbidden ? " forbidden" : ""));
  }
  return lines;
}

}  // namespace testcommon
