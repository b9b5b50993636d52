#pragma once
// wt-report: runs one report kind over the stand-in server (in-process on a database file, or a
// running one) and writes the result table as CSV, the protocol messages as lines, and the rows
// fetched, the time of each phase and the peak memory to a log stream. It loads the organisation
// with the program's one loader, but for the whole organisation: no operator logs in, so no
// operator's company or rights narrow it. The report then runs the way the program's launch runs
// it, and the messages are those the program's protocol would show at the run's MessagesLevel.
// Benchmarks and checks use it.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/DataSet.h"
#include "platform/DateTime.h"

namespace client {
class TQClient;
}
namespace platform {
class ManualDispatcher;
}
namespace reports {
class TReport;
}

namespace wtreport {

// The exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // no connection, a failing statement, the report's error
inline constexpr int kExitUsage = 2;   // bad arguments

struct TRunOptions {
  std::string Database;  // --db: a database file for an in-process server
  std::string Host;      // --server
  uint16_t Port = 2001;
  std::string Password;  // --password
  int Kind = -1;
  platform::TDateTime From = 0;  // calendar dates
  platform::TDateTime To = 0;
  std::vector<int32_t> Employees;  // empty: all
  std::optional<int32_t> Department;
  // --option NAME=VALUE in the order given, each name checked and its value in range.
  std::vector<std::pair<std::string, int32_t>> Options;
  std::string CsvPath;
  std::string MessagesPath;
  bool FilterPath = false;
  bool Help = false;
};

std::string UsageText();

// Reads the arguments (without the program name). False with a one-line error for bad ones.
bool ParseArguments(std::span<const std::string_view> args, TRunOptions& options,
                    std::string& error);

// The moments of a run between its phases: the report begins; it fetches the positions, then the
// reasons; it prepares its window (the pass events and everything else are loaded, nothing is
// calculated yet); it has ended. A report that has no positions or reasons step skips those.
enum class TRunMark { Start, Positions, Reasons, Window, End };

// What a caller may watch of a run: each mark as it is reached, on the thread that runs the
// report, with the report itself (its data are open from Positions to Window). Time spent in the
// call counts in the phase that follows it.
struct TRunHooks {
  std::function<void(TRunMark, reports::TReport&)> OnMark;
  // What the output files are written through (write(2) when empty), with the name of the
  // output as given: a test makes a disk full.
  std::function<ssize_t(const std::string& target, int fd, const void* data, size_t size)> Write;
};

// Waits, dispatching the client's notices, until the client is connected, its login was
// refused, or it lost a link: however briefly a link stood (the server went away during the
// login), the notice of its loss ends the wait at once. False when none came within the limit.
// Uses the client's OnDisconnect while it waits.
bool WaitForServer(client::TQClient& client, platform::ManualDispatcher& dispatcher,
                   std::chrono::milliseconds limit);

// wt-report's own words on what went wrong (English, for developers): "wt-report: " and the
// text, a line of its own.
void Complain(std::ostream& out, std::string_view text);

// Runs the report; the phases and any failure go to log. Returns an exit status. Before anything
// is opened each output file is looked up once, through its links, and what it would replace is
// checked (neither is the database nor the other, nor a folder: a usage error); both are then
// made in their folders (a folder that takes no file fails the run before it starts); each takes
// the name looked up only when complete, and only while that name holds what it held.
int Run(const TRunOptions& options, std::ostream& log, const TRunHooks& hooks = {});

// The table as CSV (RFC 4180): a header of field names, then one record per row with every
// field, hidden ones included, each as its text; fields that hold a comma, a quote or a line
// break are quoted, quotes doubled; records end with CR LF.
void WriteCsv(platform::TDataSet& table, std::ostream& out);

}  // namespace wtreport
