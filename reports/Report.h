#pragma once
// The base of every report kind. The launcher makes a report by kind number, fills its fields,
// sets its four events and calls Execute, which checks the fields, opens the pass-event query of
// the period, builds the result table and a report window over it, has the kind process every
// selected employee, and reports the outcome through the events. Everything runs on the GUI
// thread; the host's ProcessMessages keeps the window alive between steps.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/UQMemTable.h"
#include "client/UQTable.h"
#include "model/DataInterface.h"
#include "model/uparams.h"
#include "platform/DateTime.h"
#include "reports/ReportContract.h"
#include "reports/ReportHost.h"
#include "reports/RowIndex.h"

namespace reports {

using platform::TDateTime;

// Protocol message kinds.
using model::mkError;
using model::mkInformation;
using model::mkWarning;

// The longest period a report is made for; its launchers refuse a longer one before the run.
inline constexpr int kMaxPeriodYears = 100;
// Whether the calendar days from the date of from to the date of to are more than kMaxPeriodYears
// years: to falls on or after the same day kMaxPeriodYears years after from.
bool PeriodTooLong(TDateTime from, TDateTime to);

// The five columns that begin the result table of every calculated kind, and their looks.
extern const std::array<RTableInfo, 5> kIdentityColumns;
extern const std::array<RReportColumnVisualInfo, 5> kIdentityLooks;

class TReport {
 public:
  using TReportFactory = std::unique_ptr<TReport> (*)();
  using TWindowEvent = std::function<void(IDataInterface* window)>;
  using TMessageEvent = std::function<void(uint8_t kind, const std::string& msg)>;

  // Kind numbers 0..7; each kind registers its class under its number.
  static constexpr int kKindCount = 8;

  TReport();
  virtual ~TReport();
  TReport(const TReport&) = delete;
  TReport& operator=(const TReport&) = delete;

  // A new report of the kind, or nullptr for a kind without a class (any value above 7, or a kind
  // whose class is not built in). The caller owns it.
  static std::unique_ptr<TReport> CreateByKind(uint8_t kind);

  // DateFrom and DateTo of the period of whole days from firstDay to lastDay, by the launch rule
  // (reports/LaunchSettings.h).
  void SetPeriod(TDateTime firstDay, TDateTime lastDay);

  // --- fields the creator sets before Execute
  model::TProgramParamsUrv* Params = nullptr;  // not owned; the calculated kinds read options
  int32_t DepartmentId = -1;                   // -1: no department restriction
  // The result table; the window shares it and keeps it after the report is gone.
  std::shared_ptr<client::TQMemTable> Table;
  TDateTime DateFrom = 0;                // first report day at 00:00:01.001 (PeriodDateFrom)
  TDateTime DateTo = 0;                  // last report day at 23:59:59.059 (PeriodDateTo)
  IDataInterface* ReportForm = nullptr;  // the window made by Execute; owned by the application
  client::TQDBCommand* QDBCommand = nullptr;  // not owned; every query of the report uses it
  TWindowEvent OnReady;                       // a run ended normally
  std::function<void()> OnError;              // an exception occurred inside the run: see ErrorText
  TWindowEvent OnTerminated;                  // the run ended because Terminated was set
  TMessageEvent OnMessage;                    // protocol messages of the run
  bool Terminated = false;                    // stop request, polled by the loops
  bool WholeSelection = false;  // every employee listed in the main window is selected
  // Lowest message kind the report builds: 0 all, 1 warnings and errors, 2 errors only.
  uint8_t MessagesLevel = 2;
  std::unique_ptr<client::TQTable> PassEvents;  // made by OpenData, freed by CloseData
  model::TEmployee* Employee = nullptr;    // the employee being processed (one of ReportEmployees)
  TDateTime CurrentDate = 0;               // the day being processed
  std::string DepartmentName;              // "" = all departments
  std::string FirmName;                    // "" = none
  model::TEmployeeList ReportEmployees;    // the selected employees, in selection order
  int32_t EmployeeIndex = 0;               // index of Employee in ReportEmployees
  std::vector<std::string> HiddenColumns;  // result columns the window hides

  // --- what this program adds
  IReportHost* Host = nullptr;       // the desktop; Execute needs one
  // Why the run failed, set before OnError: the text of the error that ended it (a statement the
  // server refused, a lost link, a table that is not there). Empty after a run without error.
  std::string ErrorText;
  model::TDomain* Domain = nullptr;  // the loaded organisation, the progress bar and the label
  // Walk the selections of the queries (passes of an employee's day, the last pass before the
  // period, an employee's reasons) with the table filters instead of the index. Both give the
  // same rows; the filters scan the whole table for every selection.
  bool UseFilterPath = false;

  // --- operations
  void Execute();
  void Terminate() { Terminated = true; }
  // Hands a message to OnMessage when it is set; it does not filter.
  void DoMessage(uint8_t kind, const std::string& msg);
  // Whether a message of the kind is to be built at this MessagesLevel: a trace only at level 0,
  // a warning below level 2, an error always.
  bool MessageAllowed(uint8_t kind) const;

  // The statement of the pass-event query.
  std::string BuildEventsSQL() const;
  // A closed-then-opened in-memory table with one field per column, in order.
  static std::shared_ptr<client::TQMemTable> CreateMemTable(std::span<const RTableInfo> columns);
  static TReportColumnVisualInfoList CreateVisualInfoList(
      std::span<const RReportColumnVisualInfo> looks);
  // Fills the identity columns of Table's current row (being appended or edited) from Employee.
  void FillIdentityColumns();
  // The field of Table for a column. A row of a day report writes some twenty fields, and a
  // look-up by name compares the names of the fields one by one: each is looked up once.
  platform::TField& ResultField(std::string_view column);
  // Writes a text into the column of Table's current row (being appended or edited).
  void SetText(std::string_view column, std::string_view text) {
    ResultField(column).SetAsString(text);
  }

  // The passes of an employee on the calendar day of date, in time order: PassEvents stands on
  // the first of them; DayPasses walks them.
  void SelectDayPasses(int32_t employeeId, TDateTime date);
  TRowSelection DayPasses;

  // --- the virtual operations
  virtual void OpenData();   // opens PassEvents
  virtual void CloseData();  // frees PassEvents
  virtual std::shared_ptr<client::TQMemTable> CreateTable() = 0;
  virtual TReportColumnVisualInfoList CreateColumnVisualInfo() = 0;
  // The kind's cell-colour rule (a static function of the kind's class, GetCellColor).
  virtual TGetCellColor CellColorHandler() const = 0;
  virtual void FillHiddenColumns();
  // True when the fields allow a run; otherwise err holds the text of the error box, or nothing
  // when the run is to stop silently.
  virtual bool CheckParams(std::string& err);
  virtual void ProcessEmployee() = 0;
  virtual std::string GetCaption() const = 0;

 protected:
  // Both preconditions of every kind's colour rule: a column after the identity columns whose
  // text is neither empty nor "0:00".
  static bool CellColorApplies(const platform::TField& field);

  // The selection part shared by the pass-event and the positions statements: the restriction to
  // the department or to the employees chosen by hand, and in from the extra table it needs.
  std::string PersonRestrictionSQL(std::string_view& from) const;
  // The ids of ReportEmployees in order, separated by ", ".
  std::string EmployeeIdList() const;

  // The progress bar and the status label of the domain; calls without them do nothing.
  model::IProgressBar* ProgressBar() const;
  void SetStatus(const std::string& text) const;
  void ProcessMessages() const;

 private:
  // The run's steps between the busy cursor and the final part.
  void Run();
  // Keeps why the run failed and tells OnError.
  void Failed(std::string_view text);
  // The final part: complete the window, report the outcome, close the data, restore the cursor.
  void Finish();

  TRowIndex dayPassIndex_;
  // The fields ResultField has found, valid for one table and one set of its fields.
  const platform::TDataSet* resultFieldsOf_ = nullptr;
  uint64_t resultFieldsGeneration_ = 0;
  std::vector<std::pair<std::string, platform::TField*>> resultFields_;
  size_t nextResultField_ = 0;
};

// The classes of the kinds by number. CreateByKind and the registrations use the program's one table.
class TReportKinds {
 public:
  // False for a kind above 7 or one that already has a class.
  bool Register(uint8_t kind, TReport::TReportFactory factory);
  // nullptr for a kind without a class.
  std::unique_ptr<TReport> Create(uint8_t kind) const;
  static TReportKinds& Global();

 private:
  std::array<TReport::TReportFactory, TReport::kKindCount> factories_{};
};

// Registers a kind's class at program start: a static object of this type in the kind's file.
struct TReportKindRegistration {
  TReportKindRegistration(uint8_t kind, TReport::TReportFactory factory);
};

}  // namespace reports
