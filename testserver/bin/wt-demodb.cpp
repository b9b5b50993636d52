// Writes a demo organisation database for the stand-in server.
//   wt-demodb --out FILE [--seed N] [--employees N] [--days N] [--from YYYY-MM-DD]
// Without --from the log covers the days up to yesterday.
//   wt-demodb --login FILE
// prints the demo operators' passwords when the database asks the program for a login.
//   wt-demodb --period FILE
// prints the period a first report over the log shows data for (its last whole month) as
// "YYYY-MM-DD YYYY-MM-DD".
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "platform/DateTime.h"
#include "platform/ToolArguments.h"
#include "testserver/DemoDatabase.h"

namespace {

using platform::ParseDateArgument;
using platform::ParseNumberArgument;

// Returns exit status 2 so that callers can return it directly; a null or empty message prints the
// usage alone.
int Usage(const char* message) {
  if (message && *message) std::fprintf(stderr, "wt-demodb: %s\n", message);
  std::fprintf(stderr,
               "usage: wt-demodb --out FILE [--seed N] [--employees N] [--days N] "
               "[--from YYYY-MM-DD]\n"
               "       wt-demodb --login FILE\n"
               "       wt-demodb --period FILE\n");
  return 2;
}

// The database opened for reading; null (after saying why) when it cannot be.
sqlite3* OpenForReading(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) return db;
  std::fprintf(stderr, "wt-demodb: cannot open %s: %s\n", path.c_str(), sqlite3_errmsg(db));
  sqlite3_close(db);
  return nullptr;
}

// SYSPARAM row 201 with the low byte of VALUE 1 lets the program in without a password.
int PrintLogin(const std::string& path) {
  sqlite3* db = OpenForReading(path);
  if (!db) return 1;
  sqlite3_stmt* stmt = nullptr;
  // A database without row 201 counts as asking for a password.
  bool asked = true;
  if (sqlite3_prepare_v2(db, "SELECT VALUE FROM SYSPARAM WHERE ID = 201", -1, &stmt, nullptr) !=
      SQLITE_OK) {
    std::fprintf(stderr, "wt-demodb: %s: %s\n", path.c_str(), sqlite3_errmsg(db));
    sqlite3_close(db);
    return 1;
  }
  // Only the first row and the low byte of VALUE count: 257 gives 1 and lets the program in, while
  // 2 means a password is asked for.
  if (sqlite3_step(stmt) == SQLITE_ROW) asked = (sqlite3_column_int(stmt, 0) & 0xFF) != 1;
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  // When no password is asked for, nothing is printed and the exit status is still 0.
  if (asked)
    std::printf("The demo database asks for an operator password: %.*s (full rights) or %.*s "
                "(restricted rights).\n",
                static_cast<int>(testserver::kDemoAdminPassword.size()),
                testserver::kDemoAdminPassword.data(),
                static_cast<int>(testserver::kDemoRestrictedPassword.size()),
                testserver::kDemoRestrictedPassword.data());
  return 0;
}

int PrintPeriod(const std::string& path) {
  sqlite3* db = OpenForReading(path);
  if (!db) return 1;
  std::optional<testserver::DemoPeriod> log;
  // A failure to read the log is reported, but log stays empty, so the no-passes message below
  // follows it and the status is 1; the database is closed either way.
  try {
    log = testserver::PassLogDays(db);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "wt-demodb: %s: %s\n", path.c_str(), e.what());
  }
  sqlite3_close(db);
  if (!log) {
    std::fprintf(stderr, "wt-demodb: %s holds no passes\n", path.c_str());
    return 1;
  }
  const testserver::DemoPeriod period = testserver::LastWholeMonth(*log);
  std::printf("%s %s\n", platform::DateArgument(period.From).c_str(),
              platform::DateArgument(period.To).c_str());
  return 0;
}

}  // namespace

// --login and --period return as soon as they are read, so options after them are ignored while
// those before them are still checked.
int main(int argc, char** argv) {
  testserver::DemoOptions options;
  std::string out;
  bool haveFrom = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // The comma operator prints the usage and returns 0 instead of Usage's 2.
    if (arg == "--help" || arg == "-h") return Usage(nullptr), 0;
    if (i + 1 >= argc) return Usage(("missing value after " + std::string(arg)).c_str());
    const std::string_view value = argv[++i];
    // Wide enough to hold the largest seed, 4294967295, before it is narrowed to 32 bits.
    int64_t n = 0;
    if (arg == "--login") {
      return PrintLogin(std::string(value));
    } else if (arg == "--period") {
      return PrintPeriod(std::string(value));
    } else if (arg == "--out") {
      out = value;
    } else if (arg == "--seed") {
      if (!ParseNumberArgument(value, 0, 4294967295LL, n)) return Usage("--seed takes a number 0..4294967295");
      options.Seed = static_cast<uint32_t>(n);
    } else if (arg == "--employees") {
      if (!ParseNumberArgument(value, 1, 1000000, n)) return Usage("--employees takes a number 1..1000000");
      options.Employees = static_cast<int>(n);
    } else if (arg == "--days") {
      if (!ParseNumberArgument(value, 1, 3660, n)) return Usage("--days takes a number 1..3660");
      options.Days = static_cast<int>(n);
    } else if (arg == "--from") {
      if (!ParseDateArgument(value, options.From)) return Usage("--from takes a date YYYY-MM-DD");
      haveFrom = true;
    } else {
      return Usage(("unknown option " + std::string(arg)).c_str());
    }
  }
  if (out.empty()) return Usage("--out FILE is required");
  // The log ends the day before today: with --days 30 it starts 30 days back, so it covers
  // yesterday and the 29 days before it.
  if (!haveFrom) options.From = platform::Today() - options.Days;

  try {
    // Only the writing is timed, for the seconds shown in the summary line.
    const auto started = std::chrono::steady_clock::now();
    const testserver::DemoSummary s = testserver::WriteDemoDatabase(out, options);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf(
        "%s: %d employees, %d departments, %d groups, %d time windows, %d credentials, "
        "%lld pass log rows, %lld absence reasons (%.1f s)\n",
        out.c_str(), s.Employees, s.Departments, s.Groups, s.TimeWindows, s.Credentials,
        static_cast<long long>(s.Passes), static_cast<long long>(s.Reasons), seconds);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "wt-demodb: %s\n", e.what());
    return 1;
  }
  return 0;
}
