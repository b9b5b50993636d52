// Employees chosen by hand, many of them, through the stand-in server: their passes, positions and
// reasons are those the whole selection gives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ReportTestSupport.h"
#include "common/DemoDomain.h"
#include "testserver/Loopback.h"
#include "platform/DateTime.h"
#include "testserver/DemoDatabase.h"

using namespace reports;
using namespace reporttest;
using platform::EncodeDate;

namespace {

struct Outcome {
  std::vector<std::string> rows;  // one per employee and day: identity, day, zone, passes, reasons
  std::vector<std::string> positions;
  bool failed = false;
};

Outcome RunOver(testserver::Loopback& server, Harness& h, model::TProgramParamsUrv& params, bool whole,
            const model::TEmployeeList& employees) {
  h.log.clear();
  TTestCalculatedReport report;
  h.Wire(report);
  report.QDBCommand = &server.Command();
  report.Params = &params;
  report.SetPeriod(EncodeDate(2026, 3, 3), EncodeDate(2026, 3, 4));
  report.WholeSelection = whole;
  report.ReportEmployees = employees;
  report.TardinessThreshold = 0;
  report.OvertimeThreshold = 0;
  report.Execute();
  Outcome out;
  out.failed = std::find(h.log.begin(), h.log.end(), "OnError") != h.log.end();
  if (report.Table) out.rows = TableRows(*report.Table);
  for (const auto& p : report.StartPositions)
    out.positions.push_back(std::to_string(p.EmployeeId) + ":" + std::to_string(p.Zone) + ":" +
                            std::to_string(p.Door));
  return out;
}

// The entries whose text begins with one of the ids and a separator.
std::vector<std::string> OfEmployees(const std::vector<std::string>& entries,
                                     const std::set<std::string>& ids, char separator) {
  std::vector<std::string> kept;
  for (const std::string& e : entries)
    if (ids.contains(e.substr(0, e.find(separator)))) kept.push_back(e);
  return kept;
}

}  // namespace

// Two thousand employees chosen out of a larger organisation: a statement with one comparison per
// employee would be refused by the server for its depth; the list of ids is one condition.
TEST(ReportSelection, TwoThousandChosenEmployeesGetTheRowsOfTheWholeSelection) {
  testserver::Loopback server(":memory:", false);
  testserver::DemoOptions options;
  options.Seed = 28;
  options.Employees = 2300;
  options.Days = 5;
  options.From = platform::EncodeDate(2026, 3, 1);
  testserver::GenerateDemoDatabase(server.Engine().Handle(), options);
  Harness h;
  testcommon::LoadDomain(server.Engine().Handle(), h.Domain);
  model::TProgramParamsUrv params;
  params.SetBackDays(2);

  const model::TEmployeeList& all = h.Domain.Employees;
  model::TEmployeeList chosen;
  std::set<std::string> chosenIds;
  for (int i = 0; i < all.Count() && chosen.Count() < 2000; ++i) {
    if (i % 9 == 4) continue;  // a gap now and then, so that the choice is no whole list
    chosen.Add(all.ItemPtr(i));
    chosenIds.insert(std::to_string(all.Items(i).ID));
  }
  ASSERT_EQ(chosen.Count(), 2000);

  const Outcome everybody = RunOver(server, h, params, true, all);
  const Outcome byHand = RunOver(server, h, params, false, chosen);
  ASSERT_FALSE(everybody.failed);
  ASSERT_FALSE(byHand.failed);
  ASSERT_EQ(byHand.rows.size(), 2u * 2000);
  EXPECT_TRUE(byHand.rows == OfEmployees(everybody.rows, chosenIds, '|'));
  EXPECT_TRUE(byHand.positions == OfEmployees(everybody.positions, chosenIds, ':'));

  // The chosen employees have passes, reasons and positions inside a zone to compare.
  const auto any = [](const std::vector<std::string>& v, auto pred) {
    return std::any_of(v.begin(), v.end(), pred);
  };
  EXPECT_TRUE(any(byHand.rows, [](const std::string& r) { return r.find('@') != std::string::npos; }));
  EXPECT_TRUE(any(byHand.rows, [](const std::string& r) { return r.back() == '|' && r[r.size() - 2] != '|'; }));
  EXPECT_TRUE(any(byHand.positions, [](const std::string& p) { return p.find(":-1:") == std::string::npos; }));
}
