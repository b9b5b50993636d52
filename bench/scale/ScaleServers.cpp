#include "bench/scale/ScaleServers.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "platform/ToolArguments.h"
#include "resources/ServerDatabase.h"
#include "testserver/DemoDatabase.h"
#include "testserver/QueryHandler.h"
#include "testserver/Server.h"
#include "testserver/SqlEngine.h"

namespace benchscale {

namespace fs = std::filesystem;

const std::string_view kScaleUsage =
    "  --cache DIR      where the generated organisations are kept (default: report-scale in\n"
    "                   the temporary folder)\n"
    "  --employees      sizes of the organisations (default 1000,3000,10000)\n"
    "  --days           days of passes, from 1 March 2026 (default 31)\n"
    "  --kinds          report kinds run over each (default 0,2)\n"
    "  --repeat N       runs of each; the fastest is shown (default 1)\n";

bool ParseNumberList(std::string_view text, int64_t lo, int64_t hi, std::vector<int>& out) {
  // out is cleared first, so a failed parse leaves only the numbers before the bad piece.
  out.clear();
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    int64_t n = 0;
    if (!platform::ParseNumberArgument(text.substr(start, comma - start), lo, hi, n))
      return false;
    out.push_back(static_cast<int>(n));
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

bool TakeScaleArgument(std::string_view arg, std::string_view value, TScaleArguments& a,
                       std::string& error) {
  int64_t n = 0;
  // Returns true for any of the five names even when their value is refused, so the caller must
  // look at error as well.
  if (arg == "--cache") {
    a.Cache = value;
  } else if (arg == "--employees") {
    if (!ParseNumberList(value, 1, 1000000, a.Employees))
      error = "--employees takes numbers 1..1000000";
  } else if (arg == "--days") {
    if (!platform::ParseNumberArgument(value, 1, 366, n)) error = "--days takes 1..366";
    a.Days = static_cast<int>(n);
  } else if (arg == "--kinds") {
    if (!ParseNumberList(value, 0, 7, a.Kinds)) error = "--kinds takes kinds 0..7";
  } else if (arg == "--repeat") {
    if (!platform::ParseNumberArgument(value, 1, 100, n)) error = "--repeat takes 1..100";
    a.Repeat = static_cast<int>(n);
  } else {
    return false;
  }
  return true;
}

platform::TDateTime FirstDay() { return platform::EncodeDate(2026, 3, 1); }

std::string Grouped(int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  // Inserting from the right keeps the earlier positions valid: "1234567" gets a comma at 4, then
  // at 1, giving "1,234,567".
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, ",");
  return (n < 0 ? "-" : "") + digits;
}

std::string Fixed(double value, int decimals) {
  if (value < 0) return "-";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

fs::path Organisation(const fs::path& cache, int employees, int days) {
  fs::create_directories(cache);
  // For 1000 employees over 31 days this is "org-1000x31.db"; an existing file is reused without
  // looking at its contents.
  const fs::path path =
      cache / ("org-" + std::to_string(employees) + "x" + std::to_string(days) + ".db");
  if (fs::exists(path)) return path;
  testserver::DemoOptions demo;
  demo.Employees = employees;
  demo.Days = days;
  demo.From = FirstDay();
  // Written beside and renamed, so a run stopped midway leaves no half database in the cache.
  const fs::path part = path.string() + ".part";
  // Clears a ".part" left by a run that was stopped midway.
  fs::remove(part);
  const auto start = std::chrono::steady_clock::now();
  const testserver::DemoSummary summary = testserver::WriteDemoDatabase(part.string(), demo);
  fs::rename(part, path);
  std::cout << "generated " << path.string() << ": " << Grouped(summary.Employees) << " employees, "
            << Grouped(summary.Passes) << " pass log rows ("
            << Fixed(
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                   1)
            << " s)\n";
  return path;
}

fs::path OrganisationWithoutLogin(const fs::path& cache, int employees, int days) {
  const fs::path source = Organisation(cache, employees, days);
  fs::path path = source;
  // From "org-1000x31.db" the stem gives "org-1000x31-nologin.db" in the same folder.
  path.replace_filename(source.stem().string() + "-nologin.db");
  if (fs::exists(path)) return path;
  const fs::path part = path.string() + ".part";
  fs::copy_file(source, part, fs::copy_options::overwrite_existing);
  {
    testserver::SqlEngine engine;
    std::string error;
    if (!engine.Open(part.string(), error)) throw std::runtime_error(error);
    const std::string sql =
        "UPDATE SYSPARAM SET VALUE = " + std::to_string(res::serverdb::kSysParamNoLoginValue) +
        " WHERE ID = 201";
    // Exactly one row must change; otherwise this throws and the ".part" copy stays behind.
    if (sqlite3_exec(engine.Handle(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_changes(engine.Handle()) != 1)
      throw std::runtime_error("cannot switch the login off in " + part.string());
  }
  // The engine's block has ended by now, so the database is renamed after the engine is gone.
  fs::rename(part, path);
  return path;
}

TServerProcess StartServer(const fs::path& database, const std::vector<TServerProcess>& others) {
  int portPipe[2], holdPipe[2];
  if (pipe(portPipe) != 0 || pipe(holdPipe) != 0) throw std::runtime_error("pipe failed");
  // Flushed before the fork so text still buffered is not written a second time by the child.
  std::cout.flush();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    close(portPipe[0]);
    close(holdPipe[1]);
    // Each earlier child holds the write ends of the hold pipes of the servers before it; without
    // closing them here, those servers would never see end of file when the parent closes its own.
    for (const TServerProcess& other : others) close(other.Hold);
    int status = 1;
    {
      testserver::SqlEngine engine;
      engine.Recorder().SetEnabled(false);
      std::string error;
      uint16_t port = 0;
      if (engine.Open(database.string(), error)) {
        testserver::ServerOptions serverOptions;
        serverOptions.Record = false;
        testserver::Server server(serverOptions);
        testserver::InstallQueryHandler(server, engine);
        if (server.Start()) {
          port = server.Port();
          (void)!write(portPipe[1], &port, sizeof port);
          char c;
          // read returns 0 only once every write end of the hold pipe is closed.
          while (read(holdPipe[0], &c, 1) > 0) {
          }
          server.Stop();
          status = 0;
        }
      }
      // On any failure the child still sends port 0, which the parent takes as a failed start.
      if (!port) (void)!write(portPipe[1], &port, sizeof port);
    }
    // _exit leaves the stdio buffers and exit handlers copied from the parent untouched.
    _exit(status);
  }
  close(portPipe[1]);
  close(holdPipe[0]);
  TServerProcess server;
  server.Pid = pid;
  server.Hold = holdPipe[1];
  if (read(portPipe[0], &server.Port, sizeof server.Port) != sizeof server.Port || !server.Port) {
    close(portPipe[0]);
    throw std::runtime_error("the server on " + database.string() + " did not start");
  }
  close(portPipe[0]);
  return server;
}

void StopServer(TServerProcess& server) {
  if (server.Pid < 0) return;
  // Closing the hold pipe ends the child's read loop; waitpid then reaps it, and Pid -1 makes a
  // second call do nothing.
  close(server.Hold);
  int status = 0;
  waitpid(server.Pid, &status, 0);
  server.Pid = -1;
}

double ProcessCpuSeconds(pid_t pid) {
  double total = 0;
  std::error_code ec;
  // The first field of each thread's schedstat is its time on a CPU in nanoseconds; through ec a
  // process that has gone gives 0 instead of throwing.
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "schedstat");
    unsigned long long ns = 0;
    if (in >> ns) total += static_cast<double>(ns) * 1e-9;
  }
  return total;
}

}  // namespace benchscale
