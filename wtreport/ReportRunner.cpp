#include "wtreport/ReportRunner.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <utility>

#include "client/UQClient.h"
#include "client/UQCommand.h"
#include "client/USarvelTCPConnection.h"
#include "model/DomainLoader.h"
#include "model/ErrorText.h"
#include "model/uparams.h"
#include "platform/Dispatcher.h"
#include "platform/FormatSettings.h"
#include "platform/TextFormat.h"
#include "platform/ToolArguments.h"
#include "reports/CalculatedReport.h"
#include "reports/LaunchSettings.h"
#include "reports/Report.h"
#include "resources/ClientStrings.h"
#include "resources/ReportStrings.h"
#include "testserver/QueryHandler.h"
#include "testserver/Server.h"
#include "testserver/SqlEngine.h"
#include "wtreport/OutputFile.h"

namespace wtreport {

namespace {

using platform::ParseDateArgument;
using platform::ParseNumberArgument;

// ---------------------------------------------------------------------------------------------
// Arguments

// The settings a launch reads: the parameters (the program's first-start values unless an option
// says otherwise) and the three numbers of the parameter panel.
struct TSettings {
  model::TProgramParamsUrv Params;
  reports::TPanelNumbers Panel;
};

// The panel's numbers an option sets, minutes of a day as the program's edits take them.
struct TPanelOption {
  std::string_view Name;
  int32_t reports::TPanelNumbers::*Field;
};
constexpr TPanelOption kPanelOptions[] = {
    {"TardinessThreshold", &reports::TPanelNumbers::TardinessThreshold},
    {"OvertimeThreshold", &reports::TPanelNumbers::OvertimeThreshold},
    {"SmokeTime", &reports::TPanelNumbers::SmokeTime},
};
// The program parameters an option sets, by their field names; the values they take are the
// parameters' own.
constexpr std::string_view kParamOptions[] = {
    "CalcTardiness",       "CalcOverTimes",      "AllowFreeWorkPlan",  "IncludeOvertimeInAll",
    "NotDinnerAsUptime",   "FullDetayledReport", "Form12ReportWarning", "SoftAbsencesMethod",
    "AllowOverDayForbid",  "AbsenesCalcMethod",  "BackDays",           "MaximumHoursAllowed",
    "MessagesLevel",
};

const TPanelOption* FindPanelOption(std::string_view name) {
  for (const TPanelOption& option : kPanelOptions)
    if (option.Name == name) return &option;
  return nullptr;
}

const model::TParamInfo* FindParamOption(std::string_view name) {
  for (std::string_view option : kParamOptions)
    if (option == name) return model::TProgramParamsUrv::FindStoredParam(name);
  return nullptr;
}

// The values an option takes; false when there is no option of that name.
bool OptionRange(std::string_view name, int32_t& lo, int32_t& hi) {
  if (FindPanelOption(name)) {
    lo = 0;
    hi = reports::kPanelMinutesMax;
    return true;
  }
  if (const model::TParamInfo* param = FindParamOption(name)) {
    lo = param->Lowest();
    hi = param->Highest();
    return true;
  }
  return false;
}

void ApplyOption(TSettings& s, std::string_view name, int32_t value) {
  if (const TPanelOption* option = FindPanelOption(name))
    s.Panel.*option->Field = value;
  else
    s.Params.SetStoredNumber(name, value);
}

// The options as the usage lists them: the switches, the panel's minutes, the numbers with their
// ranges; lines of at most 92 characters after the usage's indent.
std::string OptionsUsage() {
  std::vector<std::string> words = {"switches", "1", "or", "0:"};
  const auto add = [&words](std::string word) { words.push_back(std::move(word)); };
  for (std::string_view name : kParamOptions)
    if (FindParamOption(name)->Kind == model::TParamKind::Boolean) add(std::string(name) + ",");
  words.back().back() = ';';
  for (const TPanelOption& option : kPanelOptions) add(std::string(option.Name) + ",");
  words.back().pop_back();
  add("(minutes");
  add("0.." + std::to_string(reports::kPanelMinutesMax) + ");");
  for (std::string_view name : kParamOptions) {
    const model::TParamInfo* param = FindParamOption(name);
    if (param->Kind == model::TParamKind::Boolean) continue;
    add(std::string(name));
    add("(" + std::to_string(param->Lowest()) + ".." + std::to_string(param->Highest()) + "),");
  }
  words.back().back() = '.';
  std::string text, line;
  for (const std::string& word : words) {
    if (!line.empty() && line.size() + 1 + word.size() > 68) {
      text += std::string(24, ' ') + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  return text + std::string(24, ' ') + line + "\n";
}

bool ParseIds(std::string_view text, std::vector<int32_t>& ids) {
  ids.clear();
  if (text == "all") return true;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    int64_t id = 0;
    if (!ParseNumberArgument(text.substr(start, comma - start), 0, INT32_MAX, id)) return false;
    ids.push_back(static_cast<int32_t>(id));
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

// The output files, each looked up once, against the database and each other before anything is
// made: a file that is another would be emptied before it is read, or its text mixed with the
// other's. What will be replaced is compared by its identity, the one the rename will meet.
// Returns kExitOk, or the exit status of the refusal with its text.
int PrepareOutputs(const TRunOptions& o, const TRunHooks& hooks, std::unique_ptr<TOutputFile>& csv,
                   std::unique_ptr<TOutputFile>& messages, std::string& error) {
  const std::optional<TFileId> database =
      o.Database.empty() ? std::nullopt : FileIdOf(o.Database);
  struct Output {
    const char* name;
    const std::string& path;
    std::unique_ptr<TOutputFile>& file;
  };
  Output outputs[] = {{"--csv", o.CsvPath, csv}, {"--messages", o.MessagesPath, messages}};
  // The descriptors the caller gave, named before any output opens a folder or a file of its own.
  for (Output& out : outputs) {
    if (out.path.empty()) continue;
    out.file = std::make_unique<TOutputFile>(out.path, hooks.Write);
    out.file->NameDescriptor();
  }
  for (Output& out : outputs) {
    if (!out.file) continue;
    switch (out.file->Resolve(error)) {
      case TOutputFile::TLookup::Done:
        break;
      case TOutputFile::TLookup::Folder:
        error = std::string(out.name) + " " + out.path + " is a folder, not a file";
        return kExitUsage;
      case TOutputFile::TLookup::Failed:
        return kExitFailed;
    }
    if (database && out.file->Replaces() == database) {
      error = std::string(out.name) + " " + out.path + " is the database " + o.Database;
      return kExitUsage;
    }
    // Any other database is as easy to lose: the stand-in server's own, when it runs elsewhere.
    if (int err; out.file->HoldsSQLiteDatabase(err)) {
      error = err ? "cannot write " + out.path + ": " + std::strerror(err)
                  : std::string(out.name) + " " + out.path + " is an SQLite database, not a file";
      return err ? kExitFailed : kExitUsage;
    }
  }
  if (csv && messages && csv->SamePlace(*messages)) {
    error = "--csv " + o.CsvPath + " and --messages " + o.MessagesPath + " are the same file";
    return kExitUsage;
  }
  // Both files are made now, so a folder that takes none fails before the run.
  for (Output& out : outputs) {
    if (out.file && !out.file->Open(error)) return kExitFailed;
  }
  return kExitOk;
}

// ---------------------------------------------------------------------------------------------
// The desktop side of a run

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// A report window that keeps the table and nothing else.
class TWindow : public reports::IDataInterface, public reports::IReportGrid {
 public:
  std::shared_ptr<platform::TDataSet> GetDataSet() const override { return dataSet_; }
  void SetDataSet(std::shared_ptr<platform::TDataSet> dataSet) override {
    dataSet_ = std::move(dataSet);
  }
  reports::TReportInfo GetReportInfo() const override { return info_; }
  void SetReport(const reports::TReport& report, reports::TReportColumnVisualInfoList) override {
    info_ = {report.DateFrom, report.DateTo, report.FirmName, report.DepartmentName};
  }
  void DataComplete() override {}
  void AddEmployee(std::shared_ptr<model::TEmployee>) override {}
  reports::IReportGrid& GetGrid() override { return *this; }
  void SetOnGetCellParams(reports::TGetCellColor) override {}

 private:
  std::shared_ptr<platform::TDataSet> dataSet_;
  reports::TReportInfo info_;
};

// Answers the report's questions with yes, reports its error boxes, and notes the moment the
// window is made (the data are fetched by then).
class THost : public reports::IReportHost {
 public:
  THost(platform::ManualDispatcher& dispatcher, std::ostream& log)
      : dispatcher_(dispatcher), log_(log) {}

  reports::TMessageBoxAnswer MessageBox(const std::string& text, const std::string& caption,
                                        reports::TMessageBoxKind kind) override {
    if (kind == reports::TMessageBoxKind::YesNoWarning) {
      Complain(log_, "answered yes: " + caption + ": " + text);
      return reports::TMessageBoxAnswer::Yes;
    }
    Complain(log_, caption + ": " + text);
    Failed = true;
    return reports::TMessageBoxAnswer::Ok;
  }
  void SetCursor(reports::TCursor) override {}
  void ProcessMessages() override { dispatcher_.drain(); }
  reports::IDataInterface* CreateReportForm() override {
    if (OnWindow) OnWindow();
    return &Window;
  }

  TWindow Window;
  std::function<void()> OnWindow;
  bool Failed = false;

 private:
  platform::ManualDispatcher& dispatcher_;
  std::ostream& log_;
};

// Notes when the run reaches the steps that its status texts announce, and tells the hooks.
class TPhases : public model::IStatusLabel {
 public:
  TPhases(const TRunHooks& hooks, reports::TReport& report) : hooks_(hooks), report_(report) {}

  void SetText(const std::string& text) override {
    if (times_.contains(text)) return;
    times_[text] = Clock::now();
    if (!hooks_.OnMark) return;
    if (text == res::kPositionsStatus)
      hooks_.OnMark(TRunMark::Positions, report_);
    else if (text == res::kReasonsStatus)
      hooks_.OnMark(TRunMark::Reasons, report_);
    else if (text == res::kPreparingWindowStatus)
      hooks_.OnMark(TRunMark::Window, report_);
  }
  // The moment of the first such text, or none.
  std::optional<Clock::time_point> At(std::string_view text) const {
    const auto it = times_.find(std::string(text));
    if (it == times_.end()) return std::nullopt;
    return it->second;
  }

 private:
  const TRunHooks& hooks_;
  reports::TReport& report_;
  std::map<std::string, Clock::time_point> times_;
};

// The stand-in server (in this process, on a database file) or none, and a connected client.
class TConnection {
 public:
  // The client's own error reports (a refused login, a lost link) go to errors.
  TConnection(const TRunOptions& options, std::string& errors) {
    std::string host = options.Host;
    uint16_t port = options.Port;
    if (!options.Database.empty()) {
      // SQLite would make a new empty database where none is: refuse a missing file instead.
      if (access(options.Database.c_str(), R_OK) != 0)
        throw std::runtime_error("cannot read the database " + options.Database);
      engine_ = std::make_unique<testserver::SqlEngine>();
      engine_->Recorder().SetEnabled(false);
      std::string error;
      if (!engine_->Open(options.Database, error))
        throw std::runtime_error("cannot open the database " + options.Database + ": " + error);
      testserver::ServerOptions serverOptions;
      serverOptions.Record = false;
      serverOptions.Password = options.Password;
      server_ = std::make_unique<testserver::Server>(serverOptions);
      testserver::InstallQueryHandler(*server_, *engine_);
      if (!server_->Start()) throw std::runtime_error(server_->LastError());
      host = "127.0.0.1";
      port = server_->Port();
    }
    factory_.SetIPAddress(host);
    factory_.SetPort(port);
    client_.OnError = [&errors](client::TQClient&, const std::string& error) {
      errors += (errors.empty() ? "" : "; ") + error;
    };

    client_.SetConnectionFactory(&factory_);
    client_.SetClientName("WT/wt-report");
    client_.SetPassWord(options.Password);
    command_.SetQClient(&client_);
    client_.SetActive(true);
    const std::string unreachable =
        "cannot connect to the server at " + host + ":" + std::to_string(port);
    if (!WaitForServer(client_, dispatcher_, std::chrono::seconds(10)))
      throw std::runtime_error(unreachable);
    // Connected counts from before the login: the version request is answered only after it.
    if (!command_.Execute(client::pkServerVersion)) {
      dispatcher_.drain();
      if (!client_.LoginRefused()) throw std::runtime_error(unreachable);
      errors.clear();  // the refusal is what they said
      throw std::runtime_error(std::string(res::kLoginRefused));
    }
  }
  ~TConnection() {
    command_.SetQClient(nullptr);
    client_.SetActive(false);
    dispatcher_.drain();
    if (server_) server_->Stop();
  }
  TConnection(const TConnection&) = delete;
  TConnection& operator=(const TConnection&) = delete;

  platform::ManualDispatcher& Dispatcher() { return dispatcher_; }
  client::TQDBCommand& Command() { return command_; }

 private:
  std::unique_ptr<testserver::SqlEngine> engine_;
  std::unique_ptr<testserver::Server> server_;  // outlives the client's links
  platform::ManualDispatcher dispatcher_;
  client::TSarvelTCPClientConnectionFactory factory_;
  client::TQClient client_{dispatcher_};
  client::TQDBCommand command_;
};

// The text with its line breaks as blanks.
std::string OneLine(std::string_view text) {
  std::string line(text);
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return line;
}

// One protocol message a line: its kind, a tab, the text with its line breaks as blanks.
std::string MessageLine(uint8_t kind, const std::string& text) {
  return std::to_string(kind) + "\t" + OneLine(text) + "\n";
}

double PeakMemoryMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

std::string Fixed(double value, int decimals) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

// The time of each phase of a run, from the moments its status texts were first shown. A phase
// the run did not reach takes no time. A failed run ends with the phase it failed in, so named.
std::string PhaseTimes(const TPhases& phases, Clock::time_point runStart,
                       Clock::time_point runEnd, bool failed) {
  struct Phase {
    const char* name;
    std::optional<Clock::time_point> start;
  };
  const Phase all[] = {{"fetch", runStart},
                       {"positions", phases.At(res::kPositionsStatus)},
                       {"reasons", phases.At(res::kReasonsStatus)},
                       {"calculation", phases.At(res::kPreparingWindowStatus)}};
  std::string text;
  for (size_t i = 0; i < std::size(all); ++i) {
    const bool reached = all[i].start.has_value();
    // A later phase reached means this one is over; the last one reached is the one running.
    Clock::time_point end = runEnd;
    bool last = true;
    for (size_t k = i + 1; k < std::size(all); ++k) {
      if (all[k].start) {
        end = *all[k].start;
        last = false;
        break;
      }
    }
    if (failed && !reached) continue;
    if (!text.empty()) text += ", ";
    text += std::string(all[i].name) + " " +
            Fixed(reached ? Seconds(*all[i].start, end) : 0.0, 3) + " s";
    if (failed && last) {
      text += " (failed here)";
      break;
    }
  }
  return text;
}

}  // namespace

std::string UsageText() {
  return R"(usage: wt-report (--db FILE | --server HOST[:PORT] [--password P]) --kind N
                 --from YYYY-MM-DD --to YYYY-MM-DD [--employees all|ID,ID,...]
                 [--department ID] [--option NAME=VALUE]... [--csv FILE] [--messages FILE]
                 [--filter-path]
Runs one report kind over the stand-in server, as the program's launch runs it, but for
the whole organisation: no operator logs in, so neither an operator's company nor his
restricted rights narrow the departments and employees (the program lists only those of
the logged-in operator's company). The organisation is loaded as the program loads it.
  --db FILE             start the stand-in server in this process on the database file
  --server HOST[:PORT]  use a running stand-in server (port 2001 unless given)
  --password P          the password the server's logins carry
  --kind N              0 worked time, 1 violators, 2 about an employee, 3 time sheet,
                        4 about an employee (simple), 5 detailed, 6 late and early,
                        7 still on site (one day)
  --from, --to          the first and the last day of the period
  --employees           all listed employees (the default), or the ids chosen
  --department ID       list that department's employees only
  --option NAME=VALUE   a calculation option or threshold, numbers in decimal digits,
)" + OptionsUsage() + R"(                        Unset options keep the program's first-start settings, the
                        thresholds 0. As in the program, kind 5 takes FullDetayledReport only.
  --csv FILE            write the result table there (UTF-8 CSV, every column)
  --messages FILE       write the protocol messages there, one a line: kind 0-2, tab, text;
                        those of the loading (each employee left out, each time window
                        without a whole calendar), then the report's, each only where the
                        program's protocol shows it at MessagesLevel (kinds below it are
                        left out)
                        Each file is put in place only once complete; neither may be the
                        database, the other, any SQLite database or a read-only file.
                        A terminal, a pipe or an open descriptor (/dev/stdout, /dev/fd/N)
                        is written through as it is, so that >> appends. A signal that
                        ends the run removes the new files; a broken pipe or the file-size
                        limit fails the run with its reason.
  --filter-path         select each employee's passes, positions and reasons with the table
                        filters instead of the index
The time sheet's question is answered yes. The rows fetched, the time of each phase, the
messages of each kind written and the peak memory go to the standard error.
Exit status: 0 done, 1 failed, 2 bad arguments.
)";
}

bool ParseArguments(std::span<const std::string_view> args, TRunOptions& o, std::string& error) {
  bool haveFrom = false, haveTo = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") {
      o.Help = true;
      return true;
    }
    if (arg == "--filter-path") {
      o.FilterPath = true;
      continue;
    }
    if (i + 1 >= args.size()) {
      error = std::string(arg).rfind("--", 0) == 0 ? std::string(arg) + " needs a value"
                                                   : "unknown argument " + std::string(arg);
      return false;
    }
    const std::string_view value = args[++i];
    // A file named by nothing would be written nowhere without a word.
    if ((arg == "--db" || arg == "--csv" || arg == "--messages") && value.empty()) {
      error = std::string(arg) + " needs a file name";
      return false;
    }
    int64_t n = 0;
    if (arg == "--db") {
      o.Database = value;
    } else if (arg == "--server") {
      const size_t colon = value.rfind(':');
      o.Host = value.substr(0, colon);
      if (colon != std::string_view::npos) {
        if (!ParseNumberArgument(value.substr(colon + 1), 1, 65535, n)) {
          error = "--server wants HOST or HOST:PORT with a port 1..65535";
          return false;
        }
        o.Port = static_cast<uint16_t>(n);
      }
      if (o.Host.empty()) {
        error = "--server wants a host";
        return false;
      }
    } else if (arg == "--password") {
      o.Password = value;
    } else if (arg == "--kind") {
      if (!ParseNumberArgument(value, 0, 7, n)) {
        error = "--kind takes a number 0..7";
        return false;
      }
      o.Kind = static_cast<int>(n);
    } else if (arg == "--from" || arg == "--to") {
      platform::TDateTime& date = arg == "--from" ? o.From : o.To;
      if (!ParseDateArgument(value, date)) {
        error = std::string(arg) + " takes a date YYYY-MM-DD";
        return false;
      }
      (arg == "--from" ? haveFrom : haveTo) = true;
    } else if (arg == "--employees") {
      if (!ParseIds(value, o.Employees)) {
        error = "--employees takes all or ids separated by commas";
        return false;
      }
    } else if (arg == "--department") {
      if (!ParseNumberArgument(value, 0, INT32_MAX, n)) {
        error = "--department takes an id";
        return false;
      }
      o.Department = static_cast<int32_t>(n);
    } else if (arg == "--option") {
      const size_t eq = value.find('=');
      const std::string_view name = value.substr(0, eq);
      int32_t lo = 0, hi = 0;
      if (eq == std::string_view::npos || !OptionRange(name, lo, hi)) {
        error = "--option takes NAME=VALUE with a NAME of the list: " + std::string(value);
        return false;
      }
      if (!ParseNumberArgument(value.substr(eq + 1), lo, hi, n)) {
        error = "--option " + std::string(name) + " takes a number " + std::to_string(lo) + ".." +
                std::to_string(hi);
        return false;
      }
      o.Options.emplace_back(std::string(name), static_cast<int32_t>(n));
    } else if (arg == "--csv") {
      o.CsvPath = value;
    } else if (arg == "--messages") {
      o.MessagesPath = value;
    } else {
      error = "unknown argument " + std::string(arg);
      return false;
    }
  }
  if (o.Database.empty() == o.Host.empty()) {
    error = "give either --db FILE or --server HOST[:PORT]";
  } else if (o.Kind < 0) {
    error = "--kind is required";
  } else if (!haveFrom || !haveTo) {
    error = "--from and --to are required";
  } else if (o.From > o.To) {
    error = "--from is after --to";
  } else if (reports::PeriodTooLong(o.From, o.To)) {
    error = platform::Format(res::kReportPeriodTooLong, {reports::kMaxPeriodYears});
  }
  return error.empty();
}

void WriteCsv(platform::TDataSet& table, std::ostream& out) {
  const auto field = [&](const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
      out << text;
      return;
    }
    out << '"';
    for (char c : text) {
      if (c == '"') out << '"';
      out << c;
    }
    out << '"';
  };
  for (int i = 0; i < table.FieldCount(); ++i) {
    if (i) out << ',';
    field(table.Fields(i).FieldName());
  }
  out << "\r\n";
  for (table.First(); !table.Eof(); table.Next()) {
    for (int i = 0; i < table.FieldCount(); ++i) {
      if (i) out << ',';
      field(table.Fields(i).AsString());
    }
    out << "\r\n";
  }
}

bool WaitForServer(client::TQClient& client, platform::ManualDispatcher& dispatcher,
                   std::chrono::milliseconds limit) {
  // The connected state may come and go between two looks (a server that goes away during the
  // login); the notice of the lost link stays, and the next attempt would come only after the
  // wait has run out.
  bool lost = false;
  client.OnDisconnect = [&lost](client::TQClient&) { lost = true; };
  const bool answered = dispatcher.drainUntil(
      [&] { return client.Connected() || client.LoginRefused() || lost; }, limit);
  client.OnDisconnect = nullptr;
  return answered;
}

void Complain(std::ostream& out, std::string_view text) {
  out << "wt-report: " << OneLine(text) << "\n";
}

int Run(const TRunOptions& options, std::ostream& log, const TRunHooks& hooks) {
  const Clock::time_point start = Clock::now();
  std::string clientErrors;
  const auto ComplainOfClient = [&log, &clientErrors] {
    if (!clientErrors.empty()) Complain(log, "the client reported: " + clientErrors);
  };
  std::unique_ptr<TOutputFile> csvFile, messagesFile;
  std::string fileError;
  if (const int status = PrepareOutputs(options, hooks, csvFile, messagesFile, fileError);
      status != kExitOk) {
    Complain(log, fileError);
    return status;
  }
  try {
    std::optional<std::ostream> messages;
    if (messagesFile) messages.emplace(messagesFile.get());

    TSettings settings;
    settings.Params.LoadFromRegistry(model::TReadRegEditParam("/nonexistent"));
    for (const auto& [name, value] : options.Options) ApplyOption(settings, name, value);

    // The messages of the loading, then of the report, each as the program's protocol would
    // show it at the run's MessagesLevel.
    int counts[3] = {0, 0, 0};
    const auto protocol = [&](uint8_t kind, const std::string& text) {
      if (!settings.Params.ProtocolShows(kind)) return;
      ++counts[std::min<uint8_t>(kind, 2)];
      if (messages) *messages << MessageLine(kind, text);
    };

    TConnection connection(options, clientErrors);
    const Clock::time_point connected = Clock::now();
    // No operator logs in: the whole organisation is loaded, by the stages and rules of the
    // program's connect sequence.
    model::TDomain domain;
    model::TDomainLoader loader(connection.Command(), domain, protocol);
    for (const model::TDomainLoader::TStage& stage : model::TDomainLoader::kStages) {
      try {
        (loader.*stage.Load)();
      } catch (...) {
        throw std::runtime_error("loading the organisation failed at \"" +
                                 std::string(stage.Name) + "\": " +
                                 model::CurrentExceptionText());
      }
    }
    const Clock::time_point domainLoaded = Clock::now();
    log << "domain: " << domain.Employees.Count() << " employees (" << loader.SkippedEmployees()
        << " left out without a schedule), " << domain.Departments.size() << " departments, "
        << domain.AccessGroups.Count() << " access groups, " << domain.TimeWindows.Count()
        << " time windows; connect " << Fixed(Seconds(start, connected), 3) << " s, load "
        << Fixed(Seconds(connected, domainLoaded), 3) << " s\n";

    auto report = reports::TReport::CreateByKind(static_cast<uint8_t>(options.Kind));
    if (!report) throw std::runtime_error("no report of kind " + std::to_string(options.Kind));

    // The employees listed (all, or a department's) and those chosen, as the launch takes them.
    model::TEmployeeList listed;
    std::string departmentName;
    if (options.Department) {
      const auto d =
          std::find_if(domain.Departments.begin(), domain.Departments.end(),
                       [&](const model::TDivisionInfo& x) { return x.ID == *options.Department; });
      if (d == domain.Departments.end())
        throw std::runtime_error("no department " + std::to_string(*options.Department));
      departmentName = d->Name;
    }
    for (const auto& e : domain.Employees)
      if (!options.Department || e->Section == *options.Department) listed.Add(e);
    for (int32_t id : options.Employees) {
      if (std::none_of(listed.begin(), listed.end(), [&](const auto& e) { return e->ID == id; }))
        throw std::runtime_error("employee " + std::to_string(id) + " is not listed");
    }
    for (const auto& e : listed) {
      if (options.Employees.empty() || std::find(options.Employees.begin(), options.Employees.end(),
                                                 e->ID) != options.Employees.end())
        report->ReportEmployees.Add(e);
    }
    report->WholeSelection = report->ReportEmployees.Count() == listed.Count();
    if (options.Department) {
      report->DepartmentName = departmentName;
      if (report->WholeSelection) report->DepartmentId = *options.Department;
    }

    THost host(connection.Dispatcher(), log);
    TPhases phases(hooks, *report);
    domain.CurrentStatusLabel = &phases;
    report->Host = &host;
    report->Domain = &domain;
    report->QDBCommand = &connection.Command();
    report->Params = &settings.Params;
    report->UseFilterPath = options.FilterPath;
    reports::SetReportFromParams(*report, settings.Params, settings.Panel, options.From,
                                 options.To);

    bool ready = false, error = false;
    report->OnReady = [&](reports::IDataInterface*) { ready = true; };
    report->OnTerminated = [&](reports::IDataInterface*) {};
    report->OnError = [&] { error = true; };
    report->OnMessage = protocol;
    int passRows = 0, reasonRows = -1;
    host.OnWindow = [&] {
      if (report->PassEvents) passRows = report->PassEvents->RecordCount();
      if (auto* c = dynamic_cast<reports::TCalculatedReport*>(report.get()); c && c->Reasons)
        reasonRows = c->Reasons->RecordCount();
    };

    log << "report: kind " << options.Kind << " " << report->GetCaption() << ", "
        << platform::DateToStr(options.From) << " - " << platform::DateToStr(options.To) << ", "
        << report->ReportEmployees.Count() << " employees"
        << (options.FilterPath ? ", the filter path" : "") << "\n";
    if (hooks.OnMark) hooks.OnMark(TRunMark::Start, *report);
    const Clock::time_point runStart = Clock::now();
    report->Execute();
    const Clock::time_point runEnd = Clock::now();
    connection.Dispatcher().drain();  // the client's reports of the run, a lost link among them
    // The messages of a run that ran, failed or not, are complete.
    if (messagesFile && !messagesFile->Commit(fileError)) throw std::runtime_error(fileError);
    if (hooks.OnMark) hooks.OnMark(TRunMark::End, *report);

    // The phases by the steps' status texts: the pass events are fetched until the positions
    // begin (the window, for the detailed report), then positions, reasons, and the calculation
    // with the table from the window on.
    log << "rows fetched: " << passRows << " passes";
    if (reasonRows >= 0) log << ", " << reasonRows << " reasons";
    log << "\n";
    log << "time: " << PhaseTimes(phases, runStart, runEnd, error) << ", total "
        << Fixed(Seconds(start, runEnd), 3) << " s\n";
    log << "messages: " << counts[0] << " traces, " << counts[1] << " warnings, " << counts[2]
        << " errors\n";

    auto table = host.Window.GetDataSet();
    if (error || host.Failed || !ready || !table) {
      Complain(log, error ? "the report failed: " + report->ErrorText : "the report failed");
      ComplainOfClient();
      log << "peak memory: " << Fixed(PeakMemoryMiB(), 1) << " MiB\n";
      return kExitFailed;
    }
    log << "result: " << table->RecordCount() << " rows, " << table->FieldCount() << " columns\n";
    if (csvFile) {
      std::ostream csv(csvFile.get());
      WriteCsv(*table, csv);
      if (!csvFile->Commit(fileError)) throw std::runtime_error(fileError);
    }
    log << "peak memory: " << Fixed(PeakMemoryMiB(), 1) << " MiB"
        << (options.Database.empty() ? "" : " (the in-process server included)") << "\n";
    return kExitOk;
  } catch (const std::exception&) {
    Complain(log, model::CurrentExceptionText());
    ComplainOfClient();
    return kExitFailed;
  }
}

}  // namespace wtreport
