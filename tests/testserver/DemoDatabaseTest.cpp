/*
 * Checks the demo database generator end to end. One suite builds an in-memory database from fixed
 * options and queries it directly for repeatability, row counts, references between tables, text
 * date forms, packed calendars, operator codes and the kinds of irregular passes a real log holds.
 * Free functions for the calendar packing, the log's day span and the last whole month are checked
 * on hand-made inputs. File writing is checked against an existing file and a missing directory. A
 * second fixture writes a demo file, opens the program's loading statements through the client
 * table over loopback, and compares field types and record counts with counts read straight from
 * the same file.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/UQClient.h"
#include "client/UQCommand.h"
#include "client/UQTable.h"
#include "client/USarvelTCPConnection.h"
#include "platform/DateTime.h"
#include "platform/Dispatcher.h"
#include "platform/FormatSettings.h"
#include "platform/TextFormat.h"
#include "testserver/Loopback.h"
#include "tests/common/ProgramSql.h"
#include "testserver/DemoDatabase.h"
#include "testserver/QueryHandler.h"
#include "testserver/Schema.h"
#include "testserver/Server.h"
#include "testserver/SqlEngine.h"

using namespace testserver;
namespace fs = std::filesystem;

namespace {

// Owns one SQLite connection for its lifetime and reads results back as text rows, a count or a
// single blob. The default constructor opens a fresh in-memory database. The path constructor
// opens an existing file read-only, so tests that compare against a written file cannot change it.
class Db {
 public:
  Db() { sqlite3_open(":memory:", &db_); }
  explicit Db(const std::string& path) { sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr); }
  ~Db() { sqlite3_close(db_); }
  sqlite3* get() const { return db_; }

  // Every row of a query as text, fields separated by '|', blobs in hex.
  std::vector<std::string> Rows(const std::string& sql) const {
    std::vector<std::string> rows;
    sqlite3_stmt* st = nullptr;
    // A statement that fails to prepare is recorded as a test failure and yields no rows. Count
    // then turns that into -1, so the expectation that follows fails too instead of reading
    // garbage.
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return rows;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        if (c) row += '|';
        // Each field is rendered by its stored type, so a NULL, a blob and text never look alike.
        // A NULL becomes the marker text, a blob becomes two lowercase hex digits per byte (0x3F
        // gives "3f"), and integers and reals come through SQLite's own text conversion.
        if (sqlite3_column_type(st, c) == SQLITE_NULL) {
          row += "<null>";
        } else if (sqlite3_column_type(st, c) == SQLITE_BLOB) {
          auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, c));
          static const char* hex = "0123456789abcdef";
          for (int i = 0; i < sqlite3_column_bytes(st, c); ++i) {
            row += hex[p[i] >> 4];
            row += hex[p[i] & 15];
          }
        } else {
          row += reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        }
      }
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    return rows;
  }
  // Returns the first row parsed as an integer. std::stoll stops at the first '|', so only the
  // leading column counts. No row at all gives -1, a value no count(*) can take.
  long long Count(const std::string& sql) const {
    auto rows = Rows(sql);
    return rows.empty() ? -1 : std::stoll(rows[0]);
  }
  // Bytes of the first column of the first row. A statement that fails to prepare, or that returns
  // no row, gives an empty vector, which the callers' size checks and .at then reject.
  std::vector<uint8_t> Blob(const std::string& sql) const {
    std::vector<uint8_t> out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr);
    if (st && sqlite3_step(st) == SQLITE_ROW) {
      auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, 0));
      out.assign(p, p + sqlite3_column_bytes(st, 0));
    }
    sqlite3_finalize(st);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Every table the generator fills, in the order Content walks them. The names are always
// double-quoted in SQL because TIME.DB contains a dot.
const char* kTables[] = {"pLogData", "Doors",      "PLIST",    "PDIVISION", "TIME.DB", "TIMECONT",
                         "Groups",   "GrAccess",   "AccessZone", "SYSPARAM", "PMARK",   "REASON"};

// Flattens the whole database into "table:row" strings ordered by rowid. Two databases compare
// equal only when every table holds the same rows in the same insertion order.
std::vector<std::string> Content(const Db& db) {
  std::vector<std::string> all;
  for (const char* table : kTables) {
    for (auto& row : db.Rows(std::string("SELECT * FROM \"") + table + "\" ORDER BY rowid"))
      all.push_back(std::string(table) + ":" + row);
  }
  return all;
}

// The generator's options for a seed: 40 employees over 31 days from the first of January by
// default. Many literal counts below depend on these defaults.
DemoOptions Options(uint32_t seed, int employees = 40, int days = 31) {
  DemoOptions o;
  o.Seed = seed;
  o.Employees = employees;
  o.Days = days;
  o.From = platform::EncodeDate(2026, 1, 1);
  return o;
}

// The day type of a date as the program's loader decodes the CALENDAR bytes: byte k holds slot 2k
// in its low four bits and slot 2k + 1 in its high four bits, each the day type minus one.
int DecodedDayType(const std::vector<uint8_t>& calendar, int month, int day) {
  // Slots are laid out 32 per month whatever the month's length. For example, 2 February is slot 1
  // * 32 + 1 = 33, read from the high four bits of byte 16; 12 months give 384 slots in 192 bytes.
  const int slot = (month - 1) * 32 + day - 1;
  const uint8_t b = calendar.at(slot / 2);
  return (slot % 2 == 0 ? (b & 0x0F) : (b >> 4)) + 1;
}

TEST(DemoCalendar, EncodesTwoDayTypesPerByteLowNibbleFirst) {
  // Every slot starts at type 16, which packs to nibble 15, so any byte whose two slots are both
  // left alone reads 0xFF.
  std::array<uint8_t, 384> types;
  types.fill(16);
  types[0] = 4;  // 1 January
  types[32] = 1;
  types[33] = 1;  // 1 and 2 February
  const auto bytes = EncodeCalendar(types);
  ASSERT_EQ(bytes.size(), 192u);
  // Slot 0 of type 4 gives low nibble 3 and slot 1 of type 16 gives high nibble 15, hence 0xF3.
  // Slots 32 and 33 of type 1 make byte 16 zero, and slots 2 and 3 make byte 1 all ones.
  EXPECT_EQ(bytes[0], 0xF3);
  EXPECT_EQ(bytes[16], 0x00);
  EXPECT_EQ(bytes[1], 0xFF);
}

class DemoDatabaseTest : public testing::Test {
 protected:
  // The database is generated once for the whole suite with seed 11 and shared through the static
  // members. No test in this fixture may write to it.
  static void SetUpTestSuite() {
    db_ = new Db;
    summary_ = GenerateDemoDatabase(db_->get(), Options(11));
  }
  static void TearDownTestSuite() {
    delete db_;
    db_ = nullptr;
  }
  static Db* db_;
  static DemoSummary summary_;
};
Db* DemoDatabaseTest::db_ = nullptr;
DemoSummary DemoDatabaseTest::summary_;

TEST_F(DemoDatabaseTest, TheSameOptionsGiveTheSameDatabase) {
  // A second generation with the same seed must reproduce every row, and a different seed must
  // change the pass log. The group access rules must stay equal whatever the seed.
  Db again;
  GenerateDemoDatabase(again.get(), Options(11));
  const auto a = Content(*db_);
  const auto b = Content(again);
  EXPECT_EQ(a.size(), b.size());
  // EXPECT_TRUE on the vectors prints only the expression rather than both row lists; the size
  // check above gives the readable hint first.
  EXPECT_TRUE(a == b);

  Db other;
  GenerateDemoDatabase(other.get(), Options(12));
  EXPECT_NE(db_->Rows("SELECT * FROM pLogData ORDER BY rowid"),
            other.Rows("SELECT * FROM pLogData ORDER BY rowid"));
  // The organisation itself does not depend on the seed.
  EXPECT_EQ(db_->Rows("SELECT * FROM GrAccess"), other.Rows("SELECT * FROM GrAccess"));
}

TEST_F(DemoDatabaseTest, RowCountsMatchTheSummary) {
  const Db& db = *db_;
  // Each table count is checked against the summary the generator returned, so the summary and the
  // stored rows cannot drift apart.
  EXPECT_EQ(db.Count("SELECT count(*) FROM PLIST"), 40);
  EXPECT_EQ(summary_.Employees, 40);
  EXPECT_EQ(db.Count("SELECT count(*) FROM pLogData"), summary_.Passes);
  EXPECT_EQ(db.Count("SELECT count(*) FROM REASON"), summary_.Reasons);
  EXPECT_EQ(db.Count("SELECT count(*) FROM PMARK"), summary_.Credentials);
  EXPECT_EQ(db.Count("SELECT count(*) FROM PDIVISION"), summary_.Departments);
  EXPECT_EQ(db.Count("SELECT count(*) FROM TIMECONT"), summary_.Intervals);
  // Several passes per person and working day, not a token few.
  EXPECT_GT(summary_.Passes, 40 * 20 * 3);
  // Together with the bound just above, 40 people times about 20 working days times 3 passes, that
  // is 2400 rows, this rejects a token log or a log without absences.
  EXPECT_GT(summary_.Reasons, 0);
}

TEST_F(DemoDatabaseTest, EveryReferenceResolves) {
  // Schedules resolve as everywhere below: SCHEDULE 0 means the department's GROUPID, and any
  // other value is the group itself. NULL is left out of the first check and must occur exactly
  // once, in a department whose GROUPID is -1.
  const Db& db = *db_;
  // Every employee's schedule is a group, directly or through his department (SCHEDULE 0) ...
  EXPECT_EQ(db.Count(R"(SELECT count(*) FROM PLIST P JOIN PDIVISION D ON P.SECTION = D.ID
    WHERE P.SCHEDULE IS NOT NULL AND NOT EXISTS (SELECT 1 FROM Groups G
      WHERE G.ID = CASE WHEN P.SCHEDULE = 0 THEN D.GROUPID ELSE P.SCHEDULE END))"),
            0);
  // ... except the one deliberate data error: no schedule in a department without a group.
  EXPECT_EQ(db.Rows(R"(SELECT D.GROUPID FROM PLIST P JOIN PDIVISION D ON P.SECTION = D.ID
    WHERE P.SCHEDULE IS NULL)"),
            std::vector<std::string>{"-1"});
  // Every employee's SECTION, every pass owner other than 0 and every pass door must name an
  // existing row. An owner of 0 is exempt.
  EXPECT_EQ(db.Count("SELECT count(*) FROM PLIST WHERE SECTION NOT IN (SELECT ID FROM PDIVISION)"), 0);
  EXPECT_EQ(db.Count(R"(SELECT count(*) FROM pLogData WHERE HozOrgan <> 0
    AND HozOrgan NOT IN (SELECT ID FROM PLIST))"), 0);
  EXPECT_EQ(db.Count(R"(SELECT count(*) FROM pLogData WHERE DoorIndex NOT IN
    (SELECT "Index" FROM Doors))"), 0);
  // Zone indexes 0 and -1 are allowed without an AccessZone row. The log queries below read 0 as
  // the outside and exclude -1 as a pass without a zone.
  EXPECT_EQ(db.Count(R"(SELECT count(*) FROM pLogData WHERE AccessZoneIndex NOT IN
    (SELECT "Index" FROM AccessZone) AND AccessZoneIndex NOT IN (0, -1))"), 0);
  EXPECT_EQ(db.Count("SELECT count(*) FROM REASON WHERE EMPLOYEEID NOT IN (SELECT ID FROM PLIST)"), 0);
  EXPECT_EQ(db.Count("SELECT count(*) FROM PMARK WHERE OWNER NOT IN (SELECT ID FROM PLIST)"), 0);
  // A GrAccess DoorID of 0 grants every zone, as the zones-per-group check relies on, so only
  // non-zero DoorIDs must match an AccessZone ID.
  EXPECT_EQ(db.Count(R"(SELECT count(*) FROM GrAccess WHERE GroupID NOT IN (SELECT ID FROM Groups)
    OR TimeID NOT IN (SELECT ID FROM "TIME.DB")
    OR (DoorID <> 0 AND DoorID NOT IN (SELECT ID FROM AccessZone)))"), 0);
}

TEST_F(DemoDatabaseTest, DatesAndTimesAreStoredInTheirTextForms) {
  const Db& db = *db_;
  // Inside the period, in the 'YYYY-MM-DD HH:MM:SS.mmm' form that SQLite's date functions read.
  EXPECT_EQ(db.Count(R"(SELECT count(*) FROM pLogData WHERE length(TimeVal) <> 23
    OR strftime('%Y-%m-%d %H:%M:%f', TimeVal) IS NOT TimeVal
    OR TimeVal < '2026-01-01' OR TimeVal >= '2026-02-01')"), 0);
  // date() returns NULL for text it cannot read. IS NOT counts that NULL as a mismatch, where <>
  // would silently drop the row from the count. The strftime round trip on TimeVal works the same
  // way, and its 23 characters are the 10 of the date, a space and the 12 of HH:MM:SS.mmm.
  EXPECT_EQ(db.Count(R"(SELECT count(*) FROM REASON WHERE date(DATESTART) IS NOT DATESTART
    OR date(DATEEND) IS NOT DATEEND OR DATEEND < DATESTART
    OR length(TIMESTART) <> 12 OR length(TIMEEND) <> 12)"), 0);
  // time() rejects unreadable bounds. FINISH <= START compares fixed-width text, which orders like
  // the times themselves, so an empty or reversed interval fails.
  EXPECT_EQ(db.Count(R"(SELECT count(*) FROM TIMECONT WHERE time(START) IS NULL OR
    time(FINISH) IS NULL OR FINISH <= START)"), 0);
  // No person passes twice at the same moment.
  EXPECT_EQ(db.Count(R"(SELECT count(*) FROM (SELECT HozOrgan, TimeVal FROM pLogData
    WHERE HozOrgan <> 0 GROUP BY HozOrgan, TimeVal HAVING count(*) > 1))"), 0);
  // GOODTIME is stored as the words True and False; the remote table test later expects it to
  // arrive as a Boolean matching that text.
  EXPECT_EQ(db.Count("SELECT count(*) FROM REASON WHERE GOODTIME NOT IN ('True', 'False')"), 0);
}

TEST_F(DemoDatabaseTest, CalendarsDecodeToTheIntendedDayTypes) {
  const Db& db = *db_;
  // 192 bytes is the packed size of 384 slots at two per byte.
  EXPECT_EQ(db.Count(R"(SELECT count(*) FROM "TIME.DB" WHERE length(CALENDAR) <> 192)"), 0);
  // The day-time windows: public holidays are type 15, every other day follows its weekday.
  const std::set<std::pair<int, int>> holidays = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5},
                                                  {1, 6}, {1, 7}, {1, 8}, {2, 23}, {3, 8},
                                                  {5, 1}, {5, 9}, {6, 12}, {11, 4}};
  // Windows 1, 3 and 4 share one pattern: each real day of the year is type 15 on a listed holiday
  // and 16 otherwise. Slots past a month's last day are not checked.
  for (int window : {1, 3, 4}) {
    const auto calendar = db.Blob("SELECT CALENDAR FROM \"TIME.DB\" WHERE ID = " + std::to_string(window));
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= platform::DaysInMonth(2026, m); ++d)
        EXPECT_EQ(DecodedDayType(calendar, m, d), holidays.count({m, d}) ? 15 : 16)
            << "window " << window << " " << d << "." << m;
  }
  // The night-shift roster: start, end and start, end, off, round and round through the year.
  const auto roster = db.Blob("SELECT CALENDAR FROM \"TIME.DB\" WHERE ID = 2");
  // Window 2 cycles through types 1 to 4 over consecutive real days and carries across month ends.
  // For example, 31 January is type 3, so 1 February is type 4.
  int expected = 1;
  for (int m = 1; m <= 12; ++m)
    for (int d = 1; d <= platform::DaysInMonth(2026, m); ++d) {
      ASSERT_EQ(DecodedDayType(roster, m, d), expected) << d << "." << m;
      // expected % 4 + 1 steps 1 to 2, 2 to 3, 3 to 4 and 4 back to 1.
      expected = expected % 4 + 1;
    }
  // The roster's intervals apply exactly on the types that start and end a night.
  EXPECT_EQ(db.Rows("SELECT NUM, START, FINISH, DAYS FROM TIMECONT WHERE TIMEID = 2 ORDER BY START"),
            (std::vector<std::string>{"1|00:00:00.000|08:00:00.000|16390",
                                      "2|20:00:00.000|23:59:00.000|16387"}));
  // The office window has a lunch break between its two intervals.
  EXPECT_EQ(db.Rows("SELECT START, FINISH FROM TIMECONT WHERE TIMEID = 1 ORDER BY START"),
            (std::vector<std::string>{"09:00:00.000|13:00:00.000", "14:00:00.000|18:00:00.000"}));
}

// The operators' codes as the login decodes them.
std::string DecodeCode(const std::vector<uint8_t>& code, int config) {
  // The first byte is the length and the characters follow it. With config bit 0x40 set, each
  // character is its byte minus the byte before, modulo 256: {2, 99, 197} gives 99 - 2 = 97 and
  // 197 - 99 = 98, that is "ab". Without the bit the bytes are the characters. .at throws if the
  // code is shorter than its length byte claims.
  const int length = code.at(0);
  std::string out(length, '\0');
  for (int i = length; i >= 1; --i)
    out[i - 1] = static_cast<char>((config & 0x40) ? static_cast<uint8_t>(code.at(i) - code.at(i - 1))
                                                   : code.at(i));
  return out;
}

TEST_F(DemoDatabaseTest, OperatorsLogInWithTheirDocumentedPasswords) {
  const Db& db = *db_;
  EXPECT_EQ(db.Rows("SELECT VALUE FROM SYSPARAM WHERE ID = 201"), std::vector<std::string>{"0"});
  sqlite3_stmt* st = nullptr;
  // Operator credentials are the PMARK rows of TYPE 1, read in OWNER order so the three expected
  // operators sit at fixed positions.
  ASSERT_EQ(sqlite3_prepare_v2(db.get(),
                               "SELECT CODE, CONFIG, START, FINISH FROM PMARK WHERE TYPE = 1 ORDER BY OWNER",
                               -1, &st, nullptr),
            SQLITE_OK);
  struct Seen {
    std::string password;
    int config;
    std::string start, finish;
  };
  std::vector<Seen> seen;
  while (sqlite3_step(st) == SQLITE_ROW) {
    auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, 0));
    std::vector<uint8_t> code(p, p + sqlite3_column_bytes(st, 0));
    // No stored code may exceed 20 bytes, length byte included.
    EXPECT_LE(code.size(), 20u);
    const int config = sqlite3_column_int(st, 1);
    seen.push_back({DecodeCode(code, config), config,
                    reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                    reinterpret_cast<const char*>(sqlite3_column_text(st, 3))});
  }
  sqlite3_finalize(st);
  // Exactly three operators. The first two carry the admin and restricted passwords, only the
  // first has bit 0x800 set, and the restricted one stores its code as differences. The third's
  // validity ended before the log begins.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].password, kDemoAdminPassword);
  EXPECT_TRUE(seen[0].config & 0x800);
  EXPECT_EQ(seen[1].password, kDemoRestrictedPassword);
  EXPECT_FALSE(seen[1].config & 0x800);
  EXPECT_TRUE(seen[1].config & 0x40);
  EXPECT_EQ(seen[2].password, kDemoExpiredPassword);
  // START and FINISH are compared as text, which orders ISO dates correctly.
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(seen[i].start <= "2026-01-01" && seen[i].finish >= "2026-02-01");
  EXPECT_LT(seen[2].finish, "2026-01-01");
}

TEST_F(DemoDatabaseTest, TheLogHoldsWhatRealLogsHold) {
  // seq pairs each pass with the same person's previous one through LAG over passes ordered by
  // time, and resolves the group as in the reference checks. Only Event 32, Mode 1 or 2 and a real
  // zone enter it. Each check then asks for at least one instance of a pattern. In the smoke-break
  // check, multiplying a julianday difference by 1440 gives minutes, so a 10-minute stay is
  // 10/1440 of a day.
  const Db& db = *db_;
  // Passes of one person in order, with the pass before each.
  const std::string seq = R"(SELECT P.HozOrgan AS person, P.TimeVal AS t, P.AccessZoneIndex AS z,
      LAG(P.AccessZoneIndex) OVER w AS pz, LAG(P.TimeVal) OVER w AS pt,
      CASE WHEN L.SCHEDULE = 0 THEN D.GROUPID ELSE L.SCHEDULE END AS grp
    FROM pLogData P JOIN PLIST L ON L.ID = P.HozOrgan JOIN PDIVISION D ON D.ID = L.SECTION
    WHERE P.Event = 32 AND P.Mode IN (1, 2) AND P.AccessZoneIndex <> -1
    WINDOW w AS (PARTITION BY P.HozOrgan ORDER BY P.TimeVal))";
  // Day staff who stayed over midnight and left in the small hours.
  EXPECT_GT(db.Count("SELECT count(*) FROM (" + seq + R"() WHERE grp <> 4 AND z = 0 AND pz > 0
    AND date(pt) < date(t) AND time(t) < '05:00')"), 0);
  // Forgotten exits: an entry on one day follows an entry of an earlier day.
  EXPECT_GT(db.Count("SELECT count(*) FROM (" + seq + R"() WHERE grp <> 4 AND z > 0 AND pz > 0
    AND date(pt) < date(t) AND time(t) > '06:00')"), 0);
  // Night shifts end in the morning.
  EXPECT_GT(db.Count("SELECT count(*) FROM (" + seq + R"() WHERE grp = 4 AND z = 0
    AND date(pt) < date(t) AND time(t) BETWEEN '07:00' AND '08:30')"), 0);
  // Smoke breaks: short stays outside in the middle of the day.
  EXPECT_GT(db.Count("SELECT count(*) FROM (" + seq + R"() WHERE z > 0 AND pz = 0
    AND date(pt) = date(t) AND (julianday(t) - julianday(pt)) * 1440 BETWEEN 5 AND 16)"), 0);
  // Passes into the server room by people whose group has no right to it.
  EXPECT_GT(db.Count("SELECT count(*) FROM (" + seq + ") WHERE z = 4 AND grp NOT IN (4, 5)"), 0);
  // Late arrivals and early leavings of office staff on working days.
  const std::string firstLast = R"(SELECT L.ID, date(P.TimeVal) AS day, min(time(P.TimeVal)) AS first,
      max(time(P.TimeVal)) AS last FROM pLogData P JOIN PLIST L ON L.ID = P.HozOrgan
    WHERE P.Event = 32 AND P.Mode IN (1, 2) AND P.AccessZoneIndex <> -1 AND L.SECTION IN (1, 2)
      AND strftime('%w', P.TimeVal) BETWEEN '1' AND '5' AND date(P.TimeVal) > '2026-01-08'
    GROUP BY L.ID, day)";
  // firstLast gives one row per office person (SECTION 1 or 2) and weekday after the opening
  // holiday week, with that day's earliest and latest pass. strftime('%w') yields 0 for Sunday, so
  // '1' to '5' keeps Monday to Friday.
  const long long days = db.Count("SELECT count(*) FROM (" + firstLast + ")");
  // Late means a first pass after 09:04 and early a last pass before 17:55, a few minutes' slack
  // around the office window of 09:00 to 18:00.
  const long long late = db.Count("SELECT count(*) FROM (" + firstLast + ") WHERE first > '09:04'");
  const long long early = db.Count("SELECT count(*) FROM (" + firstLast + ") WHERE last < '17:55'");
  EXPECT_GT(late, 0);
  EXPECT_GT(early, 0);
  // Lateness must exist but stay rare: under a third of the person-days.
  EXPECT_LT(late, days / 3) << "most days start on time";
  // Nobody passes on the New Year holidays but the night shift and the odd volunteer.
  EXPECT_LT(db.Count(R"(SELECT count(DISTINCT HozOrgan) FROM pLogData P JOIN PLIST L ON L.ID = P.HozOrgan
    WHERE date(TimeVal) = '2026-01-05' AND L.SECTION IN (1, 2, 3, 5, 6))"), 10);
  // Rows the program does not read: other events, other modes, passes without a zone.
  EXPECT_GT(db.Count("SELECT count(*) FROM pLogData WHERE Event <> 32"), 0);
  // The generator also writes rows that the reading statements filter out, so each of those
  // filters has something to drop.
  EXPECT_GT(db.Count("SELECT count(*) FROM pLogData WHERE Event = 32 AND Mode NOT IN (1, 2)"), 0);
  EXPECT_GT(db.Count("SELECT count(*) FROM pLogData WHERE Event = 32 AND AccessZoneIndex = -1"), 0);
  // Absence reasons of one day with hours, and of several days.
  EXPECT_GT(db.Count("SELECT count(*) FROM REASON WHERE DATESTART = DATEEND AND TIMESTART <> '00:00:00.000'"), 0);
  // There must be multi-day absences as well as one-day ones with hours, and some with GOODTIME
  // False.
  EXPECT_GT(db.Count("SELECT count(*) FROM REASON WHERE DATESTART < DATEEND"), 0);
  EXPECT_GT(db.Count("SELECT count(*) FROM REASON WHERE GOODTIME = 'False'"), 0);
}

TEST_F(DemoDatabaseTest, TheLoadingStatementsThatNeedNoTranslationFindTheOrganisation) {
  const Db& db = *db_;
  // These loading statements run unchanged on SQLite, so their row counts are checked directly: 5
  // windows, 7 intervals and 6 groups.
  EXPECT_EQ(db.Rows(std::string(res::kSqlTimeWindows)).size(), 5u);
  EXPECT_EQ(db.Rows(std::string(res::kSqlTimeIntervals)).size(), 7u);
  EXPECT_EQ(db.Rows(std::string(res::kSqlAccessGroups)).size(), 6u);
  // Zones per group: every zone for the groups granted DoorID 0 (1 and 4), their own for the rest.
  EXPECT_EQ(db.Rows(R"(SELECT Groups.ID, count(*) FROM (SELECT DISTINCT Groups.ID, GrAccess.TimeID,
      AccessZone.Name, "AccessZone"."Index" From Groups, GrAccess, AccessZone
      WHERE (Groups.ID = GrAccess.GroupID) AND (GrAccess.Type = 1)
      And ((GrAccess.DoorID = AccessZone.ID) OR (GrAccess.DoorID = 0))) AS Groups GROUP BY Groups.ID)"),
            (std::vector<std::string>{"1|4", "2|1", "3|2", "4|4", "5|2", "6|1"}));
}

TEST_F(DemoDatabaseTest, ThePassLogsDaysAreItsFirstAndLastDay) {
  // Options(11): 31 days from 1 January 2026.
  const std::optional<DemoPeriod> days = PassLogDays(db_->get());
  // PassLogDays gives the dates of the first and last pass. On a schema with no passes it gives
  // nullopt rather than a period.
  ASSERT_TRUE(days.has_value());
  EXPECT_EQ(*days,
            (DemoPeriod{platform::EncodeDate(2026, 1, 1), platform::EncodeDate(2026, 1, 31)}));
  Db empty;
  std::string error;
  // The empty database gets the full schema first; CreateSchema's failure text is printed if it
  // fails.
  ASSERT_TRUE(CreateSchema(empty.get(), error)) << error;
  EXPECT_EQ(PassLogDays(empty.get()), std::nullopt);
}

TEST(DemoDatabase, AFirstReportCoversTheLastWholeMonthOfTheLog) {
  using platform::EncodeDate;
  struct Case {
    DemoPeriod log, period;
  };
  // Each case pairs a log span with its expected report period: the last calendar month lying
  // wholly inside the log, or the whole log when no month fits.
  const Case cases[] = {
      // Two months up to the middle of March: February.
      {{EncodeDate(2026, 1, 14), EncodeDate(2026, 3, 14)},
       {EncodeDate(2026, 2, 1), EncodeDate(2026, 2, 28)}},
      // Up to the last day of a month: that month.
      {{EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 31)},
       {EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 31)}},
      // Over the turn of the year: December.
      {{EncodeDate(2025, 11, 20), EncodeDate(2026, 1, 19)},
       {EncodeDate(2025, 12, 1), EncodeDate(2025, 12, 31)}},
      // A leap February.
      {{EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 2)},
       {EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29)}},
      // No whole month: every day of the log.
      {{EncodeDate(2026, 3, 2), EncodeDate(2026, 3, 31)},
       {EncodeDate(2026, 3, 2), EncodeDate(2026, 3, 31)}},
      {{EncodeDate(2026, 2, 10), EncodeDate(2026, 3, 5)},
       {EncodeDate(2026, 2, 10), EncodeDate(2026, 3, 5)}},
  };
  for (const Case& c : cases) {
    // The trace and the text comparisons print dates readably when a case fails.
    SCOPED_TRACE(platform::DateToStr(c.log.From) + " - " + platform::DateToStr(c.log.To));
    const DemoPeriod got = LastWholeMonth(c.log);
    EXPECT_EQ(platform::DateToStr(got.From), platform::DateToStr(c.period.From));
    EXPECT_EQ(platform::DateToStr(got.To), platform::DateToStr(c.period.To));
  }
}

TEST(DemoDatabase, ATinyOrganisationAndBadOptions) {
  Db db;
  // A single employee over a single day still gets exactly one operator credential.
  const DemoSummary s = GenerateDemoDatabase(db.get(), Options(3, 1, 1));
  EXPECT_EQ(s.Employees, 1);
  EXPECT_EQ(db.Count("SELECT count(*) FROM PMARK WHERE TYPE = 1"), 1);

  // Zero employees or zero days throws runtime_error before anything is written, so the database
  // is left without a single schema object.
  for (auto [employees, days] : {std::pair{0, 5}, std::pair{5, 0}}) {
    Db bad;
    EXPECT_THROW(GenerateDemoDatabase(bad.get(), Options(1, employees, days)), std::runtime_error);
    EXPECT_EQ(bad.Count("SELECT count(*) FROM sqlite_master"), 0) << "nothing is created";
  }
}

TEST(DemoDatabase, WritesANewFileAndNeverReplacesOne) {
  // A directory per process id keeps concurrent runs apart. It is emptied first in case an earlier
  // run left it behind.
  const fs::path dir = fs::temp_directory_path() / ("wt-demodb-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "demo.db").string();

  const DemoSummary s = WriteDemoDatabase(path, Options(5, 8, 3));
  {
    // The file is read back in its own scope, so this connection is closed before the file is
    // measured and written to again.
    Db written(path);
    EXPECT_EQ(written.Count("SELECT count(*) FROM PLIST"), 8);
    EXPECT_EQ(written.Count("SELECT count(*) FROM pLogData"), s.Passes);
  }
  const auto size = fs::file_size(path);
  // Writing over an existing file throws and leaves its size unchanged. Afterwards the directory
  // holds only that file, so no partial or temporary output remains.
  EXPECT_THROW(WriteDemoDatabase(path, Options(6, 8, 3)), std::runtime_error);
  EXPECT_EQ(fs::file_size(path), size);
  // Only the database is left: no temporary files.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

  // A path inside a missing directory throws, and the directory is not created on the way.
  EXPECT_THROW(WriteDemoDatabase((dir / "missing" / "demo.db").string(), Options(6, 8, 3)),
               std::runtime_error);
  EXPECT_FALSE(fs::exists(dir / "missing"));
  fs::remove_all(dir);
}

// The program's own loading statements, sent by the real client through the remote table to the
// stand-in server over loopback, on a generated demo database.
class DemoThroughTheRemoteTable : public testing::Test {
 protected:
  void SetUp() override {
    // Each test gets a fresh 40-person, 10-day database with seed 21 in a per-process directory.
    // local_ opens the same file read-only for expected counts, and the loopback serves it to the
    // client.
    dir_ = fs::temp_directory_path() / ("wt-demo-e2e-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const std::string path = (dir_ / "demo.db").string();
    WriteDemoDatabase(path, Options(21, 40, 10));
    local_ = std::make_unique<Db>(path);

    loop_ = std::make_unique<testserver::Loopback>(path, false);
  }
  void TearDown() override {
    // The loopback is released before the directory is removed, so the file is no longer being
    // served when it is deleted.
    loop_.reset();
    fs::remove_all(dir_);
  }

  // Opens a statement as the program does; the table is open afterwards or the test fails.
  std::unique_ptr<client::TQTable> Open(const std::string& sql,
                                        const std::function<void(client::TQTable&)>& params = {}) {
    // The table sends its statement through the loopback's command object. The params callback
    // runs after SetSQL and before Open, so it fills the parameters of the statement just
    // assigned.
    auto table = std::make_unique<client::TQTable>();
    table->SetQDBCommand(&loop_->Command());
    table->SetSQL(sql);
    if (params) params(*table);
    table->Open();
    // An inactive table is recorded as a failure but still returned, so the caller's own
    // expectations run and fail as well.
    EXPECT_TRUE(table->Active()) << sql;
    return table;
  }
  static void ExpectField(client::TQTable& table, const char* name, platform::TFieldType type,
                          size_t size = 0) {
    // A size of 0 skips the size check, for fields whose size is not asserted.
    platform::TField& field = table.FieldByName(name);
    EXPECT_EQ(field.DataType(), type) << name;
    if (size) {
      EXPECT_EQ(field.Size(), size) << name;
    }
  }

  fs::path dir_;
  std::unique_ptr<Db> local_;  // the same database, read directly for the expected counts
  std::unique_ptr<testserver::Loopback> loop_;
};

TEST_F(DemoThroughTheRemoteTable, ConnectAndLoginStatementsAnswerWithTheExpectedTypesAndRows) {
  using namespace platform;
  {
    auto t = Open(std::string(res::kSqlLoginTrigger));
    // The login trigger answers one integer row holding 0.
    EXPECT_EQ(t->RecordCount(), 1);
    ExpectField(*t, "VALUE", ftInteger);
    t->First();
    EXPECT_EQ(t->FieldByName("VALUE").AsInteger(), 0);
  }
  {
    // The probe finds an up-to-date table: OPERATOR a string of 32, TIMESTART and BUTNOTCALC there.
    auto t = Open(std::string(res::kSqlReasonsProbe));
    // The probe returns no rows; only its field types and sizes matter.
    EXPECT_EQ(t->RecordCount(), 0);
    ExpectField(*t, "OPERATOR", ftString, 32);
    ExpectField(*t, "TIMESTART", ftTime);
    ExpectField(*t, "TIMEEND", ftTime);
    ExpectField(*t, "BUTNOTCALC", ftInteger);
    ExpectField(*t, "DATESTART", ftDate);
    ExpectField(*t, "GOODTIME", ftBoolean);
  }
  {
    auto t = Open(std::string(res::kSqlTimeWindows));
    // The first window, read through a blob stream, must decode to the holiday type 15 on 1
    // January and to 16 on an ordinary day.
    EXPECT_EQ(t->RecordCount(), 5);
    ExpectField(*t, "ID", ftInteger);
    ExpectField(*t, "NAME", ftString, 60);
    ExpectField(*t, "CALENDAR", ftBlob);
    t->First();
    // Read through a blob stream, as the loader reads it.
    auto stream = t->CreateBlobStream(t->FieldByName("CALENDAR"), bmRead);
    ASSERT_EQ(stream->Size(), 192u);
    std::vector<uint8_t> bytes(192);
    ASSERT_EQ(stream->Read(bytes.data(), bytes.size()), 192u);
    EXPECT_EQ(DecodedDayType(bytes, 1, 1), 15);
    EXPECT_EQ(DecodedDayType(bytes, 1, 12), 16);
  }
  {
    auto t = Open(std::string(res::kSqlTimeIntervals));
    EXPECT_EQ(t->RecordCount(), 7);
    ExpectField(*t, "START", ftTime);
    ExpectField(*t, "FINISH", ftTime);
    ExpectField(*t, "DAYS", ftInteger);
    t->First();
    int hour, minute, second, msec;
    DecodeTime(t->FieldByName("FINISH").AsDateTime(), hour, minute, second, msec);
    // hour * 60 + minute for 13:00 is 780, the end of the first office interval.
    EXPECT_EQ(hour * 60 + minute, 13 * 60);  // the office morning ends at the lunch break
  }
  // Only the counts of groups (6) and zones (14) are checked here.
  EXPECT_EQ(Open(std::string(res::kSqlAccessGroups))->RecordCount(), 6);
  EXPECT_EQ(Open(std::string(res::kSqlAccessZones))->RecordCount(), 14);

  const std::string departments(res::kSqlDepartments);
  {
    auto t = Open(departments);
    // Departments are counted against the distinct SECTION values used in PLIST, not against all
    // PDIVISION rows.
    EXPECT_EQ(t->RecordCount(),
              local_->Count("SELECT count(DISTINCT SECTION) FROM PLIST"));
    ExpectField(*t, "GROUPID", ftInteger);
  }
  const std::string company = "ООО Северный ветер";
  // The company is bound as an input string parameter. The same value filters the direct counts,
  // so both sides use one name.
  auto setCompany = [&](client::TQTable& t) {
    t.Params().ParamByName("Company").ParamType = ptInput;
    t.Params().ParamByName("Company").SetAsString(company);
  };
  // The company clause is appended to the departments statement after a line break, and the result
  // must match the departments of that company's employees.
  EXPECT_EQ(Open(departments + "\r\n" + std::string(res::kSqlDepartmentsOfCompany), setCompany)->RecordCount(),
            local_->Count("SELECT count(DISTINCT SECTION) FROM PLIST WHERE COMPANY = '" + company + "'"));

  // EmployeesSql builds the full employee statement around each where clause.
  const auto employees = [](std::string_view where) { return testcommon::EmployeesSql(where); };
  {
    auto t = Open(employees(res::kSqlEmployeesAll));
    EXPECT_EQ(t->RecordCount(), 40);
    ExpectField(*t, "TABNUMBER", ftInteger);
    ExpectField(*t, "SPACK", ftInteger);
    ExpectField(*t, "COMPANY", ftString, 60);
  }
  const long long ofCompany = local_->Count("SELECT count(*) FROM PLIST WHERE COMPANY = '" + company + "'");
  // The company must hold some but not all 40 employees, so the filtered count shows the filter
  // working.
  EXPECT_GT(ofCompany, 0);
  EXPECT_LT(ofCompany, 40);
  EXPECT_EQ(Open(employees(res::kSqlEmployeesOfCompany), setCompany)
                ->RecordCount(),
            ofCompany);
  // The operator clause is formatted with operator ID 2. Its expected count is the PLIST row with
  // ID 2 if it belongs to the company, so 0 or 1.
  const long long restrictedCount =
      local_->Count("SELECT count(*) FROM PLIST WHERE ID = 2 AND COMPANY = '" + company + "'");
  EXPECT_EQ(Open(employees(platform::Format(res::kSqlEmployeesOfOperator, {2})), setCompany)
                ->RecordCount(),
            restrictedCount);

  {
    auto t = Open(std::string(res::kSqlCredentials));
    // Three credential rows, with CODE as a blob and the validity bounds as dates.
    EXPECT_EQ(t->RecordCount(), 3);
    ExpectField(*t, "CODE", ftBlob);
    ExpectField(*t, "CONFIG", ftInteger);
    ExpectField(*t, "START", ftDate);
    ExpectField(*t, "FINISH", ftDate);
  }
}

TEST_F(DemoThroughTheRemoteTable, ThePassLogOfADayWithDateParameters) {
  using namespace platform;
  const std::string sql = testcommon::EventsSql();
  auto t = Open(sql, [](client::TQTable& table) {
    // As the reports type them: every parameter an input date-time.
    for (int i = 0; i < table.Params().Count(); ++i) {
      table.Params()[i].ParamType = platform::ptInput;
      table.Params()[i].DataType = platform::ftDateTime;
    }
    // A start with a time of day still takes the whole first day.
    table.Params().ParamByName("Start").SetAsDateTime(EncodeDateTime(2026, 1, 9, 10, 30, 0, 0));
    // Start carries 10:30, yet the expected count below takes both whole days through date(). The
    // statement must therefore ignore the time of day, and a bare Finish date still includes its
    // own day.
    table.Params().ParamByName("Finish").SetAsDateTime(EncodeDate(2026, 1, 10));
  });
  EXPECT_EQ(t->RecordCount(),
            local_->Count("SELECT count(*) FROM pLogData WHERE date(TimeVal) BETWEEN '2026-01-09' AND "
                          "'2026-01-10' AND AccessZoneIndex <> -1 AND Event = 32 AND Mode IN (1, 2)"));
  // More than 40 rows shows the two days hold real traffic, not an empty match.
  EXPECT_GT(t->RecordCount(), 40);
  ExpectField(*t, "TIMEVAL", ftDateTime);
  ExpectField(*t, "DATA", ftDate);
  ExpectField(*t, "NAME", ftString, 60);
}

TEST_F(DemoThroughTheRemoteTable, TheReasonsOfAPeriodWithTheirFlags) {
  using namespace platform;
  auto t = Open(
      testcommon::ReasonsSql(),
      [](client::TQTable& table) {
        // As in the pass log test, every parameter is typed as an input date-time first.
        for (int i = 0; i < table.Params().Count(); ++i) {
          table.Params()[i].ParamType = platform::ptInput;
          table.Params()[i].DataType = platform::ftDateTime;
        }
        table.Params().ParamByName("DateFrom").SetAsDateTime(EncodeDate(2026, 1, 1));
        table.Params().ParamByName("DateTo").SetAsDateTime(EncodeDate(2026, 1, 10));
      });
  // A reason belongs to the period when it starts on or before the last day and ends on or after
  // the first, so reasons overlapping either edge count.
  EXPECT_EQ(t->RecordCount(), local_->Count("SELECT count(*) FROM REASON WHERE DATESTART <= "
                                            "'2026-01-10' AND DATEEND >= '2026-01-01'"));
  ASSERT_GT(t->RecordCount(), 0);
  // GOODTIME arrives as a Boolean that matches the text stored, BUTNOTCALC as 0 or 1, and the
  // times of day as times.
  int good = 0, bad = 0;
  for (t->First(); !t->Eof(); t->Next()) {
    // Each record's GOODTIME is compared with the text stored for its ID in the file; stored is
    // true only for the exact word True.
    const bool stored = local_->Rows("SELECT GOODTIME FROM REASON WHERE ID = " +
                                     t->FieldByName("ID").AsString())[0] == "True";
    EXPECT_EQ(t->FieldByName("GOODTIME").AsBoolean(), stored);
    (stored ? good : bad)++;
    const int notCalc = t->FieldByName("BUTNOTCALC").AsInteger();
    EXPECT_TRUE(notCalc == 0 || notCalc == 1);
    // A time of day must come back under 1.0, a fraction of a single day with no date part.
    EXPECT_LT(t->FieldByName("TIMESTART").AsDateTime(), 1.0);
    EXPECT_GE(t->FieldByName("DATEEND").AsDateTime(), t->FieldByName("DATESTART").AsDateTime());
  }
  // good plus bad equal to the record count shows the loop visited every record.
  EXPECT_EQ(good + bad, t->RecordCount());
}

}  // namespace
