// The index that serves the per-employee and per-day selections against the table filters it
// replaces: the row index itself, then whole runs on a generated organisation, row for row and
// message for message.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ReportTestSupport.h"
#include "common/DemoDomain.h"
#include "tests/common/ScopedClock.h"
#include "testserver/Loopback.h"
#include "common/MemTableRows.h"
#include "platform/DateTime.h"
#include "platform/TextFormat.h"
#include "reports/RowIndex.h"
#include "resources/ReportStrings.h"
#include "testserver/DemoDatabase.h"

using namespace reports;
using namespace reporttest;
using platform::EncodeDate;
using platform::EncodeDateTime;

TEST(RowIndex, GroupsRowsByKeyInTableOrderAlsoWhenAKeyComesBack) {
  // Keys in runs (as the ordered queries give them) and scattered (any other order).
  const std::vector<std::vector<uint64_t>> tables = {{1, 1, 2, 2, 2, 7}, {2, 1, 2, 7, 1, 2}};
  // Each table is checked separately. In the first table the keys come in runs. In the second, key
  // 1 sits at rows 1 and 4 and key 2 at rows 0, 2 and 5, so a key comes back after other keys.
  for (const auto& keys : tables) {
    TRowIndex index;
    for (int32_t row = 0; row < static_cast<int32_t>(keys.size()); ++row) index.Add(keys[row], row);
    // Finish is called after the last Add and before any Rows lookup.
    index.Finish();
    // Key 5 appears in neither table, so expected stays empty and Rows must return an empty range.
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
  // Checks that the combined employee-day key differs from the value built by shifting
  // EmployeeKey(1) up 32 bits and or-ing in 1.
  EXPECT_NE(EmployeeDayKey(1, 0), EmployeeKey(1) << 32 | 1);
}

TEST(RowSelection, TheIndexWalksTheRowsTheDayFilterSelects) {
  using platform::Variant;
  const platform::TDateTime d10 = platform::EncodeDate(2026, 3, 10);
  const platform::TDateTime d11 = platform::EncodeDate(2026, 3, 11);
  const auto date = [](platform::TDateTime v) { return Variant::DateTime(v); };
  const auto n = [](int v) { return Variant::Integer(v); };
  struct Table {
    const char* name;
    platform::TFieldType dateType;
    std::vector<testcommon::Row> rows;  // N, HOZORGAN, DATA
  };
  // In the first table, employee 5 on day 10 matches N = 0, 1, 4 and 7, and row 3 (day 11) breaks
  // that run. Row 5 has no employee and row 6 has no date, so neither should be selected.
  const Table tables[] = {
      {"dates, a key coming back, nulls",
       platform::ftDate,
       {{n(0), n(5), date(d10)},
        {n(1), n(5), date(d10)},
        {n(2), n(9), date(d10)},
        {n(3), n(5), date(d11)},
        {n(4), n(5), date(d10)},
        {n(5), Variant(), date(d10)},
        {n(6), n(9), Variant()},
        {n(7), n(5), date(d10)}}},
      // A date-time column matches the day only at midnight.
      {"date-times",
       platform::ftDateTime,
       {{n(0), n(5), date(d10)}, {n(1), n(5), date(d10 + 8.0 / 24)}, {n(2), n(5), date(d11)}}},
  };
  // Employee 7 has no rows, and employee 9 has none on day 11, so empty selections are compared as
  // well.
  const std::pair<int32_t, platform::TDateTime> selections[] = {
      {5, d10}, {5, d11}, {9, d10}, {9, d11}, {7, d10}};
  for (const Table& t : tables) {
    client::TQMemTable table;
    testcommon::LoadRows(table, {{"N"}, {"HOZORGAN"}, {"DATA", t.dateType}}, t.rows);
    TRowIndex index;
    BuildEmployeeDayIndex(table, "HOZORGAN", "DATA", index);
    for (const auto& [id, day] : selections) {
      SCOPED_TRACE(std::string(t.name) + ", employee " + std::to_string(id) + ", " +
                   platform::DateToStr(day));
      // What the walk sees: the rows in order, emptiness, the last row and Eof after it.
      const auto walk = [&](TRowSelection& s) {
        std::vector<int> seen;
        // Reads N through the table cursor, so each step of the selection must actually move the
        // table's current row.
        for (s.First(); !s.Eof(); s.Next()) seen.push_back(table.FieldByName("N").AsInteger());
        std::string last = s.IsEmpty() ? "empty" : "";
        if (!s.IsEmpty()) {
          s.Last();
          last = std::to_string(table.FieldByName("N").AsInteger()) + (s.Eof() ? " eof" : "");
        }
        return std::make_pair(seen, last);
      };
      TRowSelection byFilter, byRows;
      // The filter path formats the resource filter text with the day's string and the id. Its
      // walk is taken as the expected result.
      byFilter.SelectByFilter(
          table, platform::Format(res::kDayPassesFilter, {platform::DateToStr(day), id}));
      const auto expected = walk(byFilter);
      // The index key uses the whole day number from the truncating cast, so for these midnight
      // dates it equals the integer part of the TDateTime.
      byRows.SelectRows(table, index.Rows(EmployeeDayKey(id, static_cast<int32_t>(day))));
      EXPECT_EQ(walk(byRows), expected);
    }
  }

  // A walk goes on from its own row when the cursor was moved in between.
  client::TQMemTable table;
  testcommon::LoadRows(table, {{"N"}, {"HOZORGAN"}, {"DATA", platform::ftDate}}, tables[0].rows);
  TRowIndex index;
  BuildEmployeeDayIndex(table, "HOZORGAN", "DATA", index);
  TRowSelection s;
  s.SelectRows(table, index.Rows(EmployeeDayKey(5, static_cast<int32_t>(d10))));
  // After SelectRows, the cursor stands on the first selected row, N = 0.
  EXPECT_EQ(table.FieldByName("N").AsInteger(), 0);
  // Moves the table cursor elsewhere. Next must then continue from the selection's own position,
  // giving N = 1 rather than whatever follows bookmark 5.
  table.GotoBookmark(5);
  s.Next();
  EXPECT_EQ(table.FieldByName("N").AsInteger(), 1);
}

namespace {

// Everything a run produces that the two paths must agree on, each part stored in the order it was
// produced.
struct Outcome {
  std::vector<std::string> rows;
  std::vector<Message> messages;
  std::vector<std::string> hooks;
  std::vector<std::string> positions;
};

// One in-memory database is generated once for the suite with a fixed seed, 60 employees and 12
// days from 1 March. All runs therefore read the same data.
class ReportPaths : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new testserver::Loopback(":memory:", false);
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

  // The domain is reloaded from the shared database before each test into the harness.
  void SetUp() override { testcommon::LoadDomain(server_->Engine().Handle(), h.Domain); }

  // Runs the report over 3-12 March with everything traced.
  Outcome Execute(bool filterPath, bool whole, int32_t department,
                  const model::TEmployeeList& employees) {
    // Clears the messages first, so that each Outcome holds only its own run's messages.
    h.Messages.clear();
    TTestCalculatedReport report;
    h.Wire(report);
    report.QDBCommand = &server_->Command();
    report.Params = &params;
    report.SetPeriod(EncodeDate(2026, 3, 3), EncodeDate(2026, 3, 12));
    report.WholeSelection = whole;
    report.DepartmentId = department;
    report.ReportEmployees = employees;
    report.TardinessThreshold = 0;
    report.OvertimeThreshold = 0;
    report.MessagesLevel = 0;
    // Selects the filter path when true and the row-index path when false. All other inputs are
    // identical between the two calls.
    report.UseFilterPath = filterPath;
    report.Execute();
    Outcome run;
    run.rows = TableRows(*report.Table);
    run.messages = h.Messages;
    run.hooks = report.Hooks;
    // Each start position is flattened to "employee:zone:door" so that outcomes compare as
    // strings.
    for (const auto& p : report.StartPositions)
      run.positions.push_back(std::to_string(p.EmployeeId) + ":" + std::to_string(p.Zone) + ":" +
                              std::to_string(p.Door));
    return run;
  }

  static testserver::Loopback* server_;
  Harness h;
  model::TProgramParamsUrv params;
  // The clock is fixed at 8:00 on 13 March, the day after the period ends, so "now" is the same
  // for every run.
  testcommon::ScopedClock clock{EncodeDateTime(2026, 3, 13, 8, 0, 0, 0)};
};

testserver::Loopback* ReportPaths::server_ = nullptr;

}  // namespace

TEST_F(ReportPaths, TheIndexAndTheFiltersGiveTheSameRowsAndMessages) {
  params.SetBackDays(2);
  const model::TEmployeeList& all = h.Domain.Employees;
  ASSERT_GT(all.Count(), 40);
  model::TEmployeeList department, byHand;
  for (const auto& e : all)
    if (e->Section == 2) department.Add(e);
  // Takes indices 0, 3, 6 and so on, giving a hand-picked list that is not tied to any department.
  for (int i = 0; i < all.Count(); i += 3) byHand.Add(all.ItemPtr(i));
  ASSERT_FALSE(department.Empty());

  struct Selection {
    const char* name;
    bool whole;
    int32_t department;
    // Held by reference. The lists it refers to live for the whole test.
    const model::TEmployeeList& employees;
  };
  const Selection selections[] = {
      {"everybody", true, -1, all},
      {"department 2", true, 2, department},
      {"every third employee by hand", false, -1, byHand},
  };
  for (const Selection& s : selections) {
    SCOPED_TRACE(s.name);
    // The indexed run comes first, then the filtered run with the same selection.
    const Outcome indexed = Execute(false, s.whole, s.department, s.employees);
    const Outcome filtered = Execute(true, s.whole, s.department, s.employees);
    // 3 to 12 March is 10 days, so there is one row per employee per day. For example, 60
    // employees give 600 rows.
    ASSERT_EQ(indexed.rows.size(), static_cast<size_t>(s.employees.Count() * 10));
    EXPECT_EQ(indexed.rows, filtered.rows);
    EXPECT_EQ(indexed.messages, filtered.messages);
    EXPECT_EQ(indexed.hooks, filtered.hooks);
    EXPECT_EQ(indexed.positions, filtered.positions);
  }

  // The organisation reaches what the selections serve: days with passes, days with reasons,
  // employees who began the period inside a zone.
  const Outcome everybody = Execute(false, true, -1, all);
  // A generic lambda, so the predicates below can take the row string directly.
  const auto anyRow = [&](auto pred) {
    return std::any_of(everybody.rows.begin(), everybody.rows.end(), pred);
  };
  // These checks only require at least one row of each shape to exist, so the comparisons above
  // are not passing on data that never reaches those cases.
  EXPECT_TRUE(anyRow([](const std::string& r) { return r.find('@') != std::string::npos; }));
  EXPECT_TRUE(anyRow([](const std::string& r) { return r.size() > 1 && r[r.size() - 2] != '|'; }));
  // The zone sits between the two colons, so a position contains ":-1:" only when its zone is -1.
  // A leading employee id or a trailing door of -1 lacks one of those colons.
  EXPECT_TRUE(
      std::any_of(everybody.positions.begin(), everybody.positions.end(),
                  [](const std::string& p) { return p.find(":-1:") == std::string::npos; }));
}
