// The index that serves the per-employee and per-day selections against the table filters it
// replaces: the row index itself, then whole runs on a generated organisation, row for row and
// message for message.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ReportTestSupport.h"
#include "common/DemoDomain.h"
#include "common/Loopback.h"
#include "platform/DateTime.h"
#include "reports/RowIndex.h"
#include "testserver/DemoDatabase.h"

using namespace reports;
using namespace reporttest;
using platform::EncodeDateTime;

TEST(RowIndex, GroupsRowsByKeyInTableOrderAlsoWhenAKeyComesBack) {
  // Keys in runs (as the ordered queries give them) and scattered (any other order).
  const std::vector<std::vector<uint64_t>> tables = {{1, 1, 2, 2, 2, 7}, {2, 1, 2, 7, 1, 2}};
  for (const auto& keys : tables) {
    TRowIndex index;
    for (int32_t row = 0; row < static_cast<int32_t>(keys.size()); ++row) index.Add(keys[row], row);
    index.Finish();
    for (uint64_t key : {1u, 2u, 7u, 5u}) {
      std::vector<int32_t> expected;
      for (int32_t row = 0; row < static_cast<int32_t>(keys.size()); ++row)
        if (keys[row] == key) expected.push_back(row);
      const auto rows = index.Rows(key);
      EXPECT_EQ(std::vector<int32_t>(rows.begin(), rows.end()), expected) << key;
    }
  }
  // Employee and day keys stay apart for negative ids and days.
  EXPECT_NE(EmployeeDayKey(-1, 5), EmployeeDayKey(5, -1));
  EXPECT_NE(EmployeeDayKey(1, 0), EmployeeKey(1) << 32 | 1);
}

namespace {

struct Outcome {
  std::vector<std::string> rows;
  std::vector<Message> messages;
  std::vector<std::string> hooks;
  std::vector<std::string> positions;
};

class ReportPaths : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new testcommon::Loopback(":memory:", false);
    testserver::DemoOptions options;
    options.Seed = 11;
    options.Employees = 60;
    options.Days = 12;
    options.From = platform::EncodeDate(2026, 3, 1);
    testserver::GenerateDemoDatabase(server_->Engine().Handle(), options);
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override { testcommon::LoadDomain(server_->Engine().Handle(), h.Domain); }

  // Runs the report over 3-12 March with everything traced.
  Outcome Execute(bool filterPath, bool whole, int32_t department, const model::TEmployeeList& employees) {
    h.Messages.clear();
    TTestCalculatedReport report;
    h.Wire(report);
    report.QDBCommand = &server_->Command();
    report.Params = &params;
    report.DateFrom = EncodeDateTime(2026, 3, 3, 0, 0, 1, 1);
    report.DateTo = EncodeDateTime(2026, 3, 12, 23, 59, 59, 59);
    report.WholeSelection = whole;
    report.DepartmentId = department;
    report.ReportEmployees = employees;
    report.TardinessThreshold = 0;
    report.OvertimeThreshold = 0;
    report.MessagesLevel = 0;
    report.UseFilterPath = filterPath;
    report.Execute();
    Outcome run;
    run.rows = TableRows(*report.Table);
    run.messages = h.Messages;
    run.hooks = report.Hooks;
    for (const auto& p : report.StartPositions)
      run.positions.push_back(std::to_string(p.EmployeeId) + ":" + std::to_string(p.Zone) + ":" +
                              std::to_string(p.Door));
    return run;
  }

  static testcommon::Loopback* server_;
  Harness h;
  model::TProgramParamsUrv params;
  platform::ScopedClock clock{EncodeDateTime(2026, 3, 13, 8, 0, 0, 0)};
};

testcommon::Loopback* ReportPaths::server_ = nullptr;

}  // namespace

TEST_F(ReportPaths, TheIndexAndTheFiltersGiveTheSameRowsAndMessages) {
  params.SetBackDays(2);
  const model::TEmployeeList& all = h.Domain.Employees;
  ASSERT_GT(all.Count(), 40);
  model::TEmployeeList department, byHand;
  for (const auto& e : all)
    if (e->Section == 2) department.Add(e);
  for (int i = 0; i < all.Count(); i += 3) byHand.Add(all.ItemPtr(i));
  ASSERT_FALSE(department.Empty());

  struct Selection {
    const char* name;
    bool whole;
    int32_t department;
    const model::TEmployeeList& employees;
  };
  const Selection selections[] = {
      {"everybody", true, -1, all},
      {"department 2", true, 2, department},
      {"every third employee by hand", false, -1, byHand},
  };
  for (const Selection& s : selections) {
    SCOPED_TRACE(s.name);
    const Outcome indexed = Execute(false, s.whole, s.department, s.employees);
    const Outcome filtered = Execute(true, s.whole, s.department, s.employees);
    ASSERT_EQ(indexed.rows.size(), static_cast<size_t>(s.employees.Count() * 10));
    EXPECT_EQ(indexed.rows, filtered.rows);
    EXPECT_EQ(indexed.messages, filtered.messages);
    EXPECT_EQ(indexed.hooks, filtered.hooks);
    EXPECT_EQ(indexed.positions, filtered.positions);
  }

  // The organisation reaches what the selections serve: days with passes, days with reasons,
  // employees who began the period inside a zone.
  const Outcome everybody = Execute(false, true, -1, all);
  const auto anyRow = [&](auto pred) { return std::any_of(everybody.rows.begin(), everybody.rows.end(), pred); };
  EXPECT_TRUE(anyRow([](const std::string& r) { return r.find('@') != std::string::npos; }));
  EXPECT_TRUE(anyRow([](const std::string& r) { return r.size() > 1 && r[r.size() - 2] != '|'; }));
  EXPECT_TRUE(std::any_of(everybody.positions.begin(), everybody.positions.end(),
                          [](const std::string& p) { return p.find(":-1:") == std::string::npos; }));
}
