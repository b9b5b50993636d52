/*
 * Runs a report kind through its fixed steps and keeps the shared pieces every kind uses. Execute
 * checks the fields, then Run opens the pass-event query, builds the table and window and hands
 * each employee to the kind's ProcessEmployee. Finish always completes the window, fires OnReady
 * or OnTerminated and frees the query. Kinds register factories by number in one global table.
 * Rows are written through a cache of result fields, and each employee's day passes are picked by
 * a lazily built index or by table filters.
 */
#include "reports/Report.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "model/ErrorText.h"
#include "model/uparams.h"
#include "platform/FormatSettings.h"
#include "platform/TextFormat.h"
#include "reports/LaunchSettings.h"
#include "reports/ReportColumns.h"
#include "resources/ModelStrings.h"
#include "resources/ReportStrings.h"

namespace reports {

using platform::Format;

// Order matters: indexes 0 to 4 are what CellColorApplies skips, and the id column is the only one
// not shown.
const std::array<RTableInfo, 5> kIdentityColumns = {{
    {0, platform::ftInteger, col::kId, clMoneyGreen, platform::taCenter, false, res::kIdTitle},
    {75, platform::ftString, col::kEmployee, clMoneyGreen, platform::taLeftJustify, true,
     res::kEmployeeTitle},
    {10, platform::ftString, col::kTimeNumber, clMoneyGreen, platform::taCenter, true,
     res::kTimeNumberTitle},
    {25, platform::ftString, col::kDepartment, clMoneyGreen, platform::taLeftJustify, true,
     res::kDepartmentTitle},
    {25, platform::ftString, col::kFirm, clMoneyGreen, platform::taLeftJustify, true,
     res::kFirmTitle},
}};

const std::array<RReportColumnVisualInfo, 5> kIdentityLooks = {{
    {clMoneyGreen, clBlack, col::kId, 5},
    {clMoneyGreen, clBlack, col::kEmployee, 100},
    {clMoneyGreen, clBlack, col::kTimeNumber, 50},
    {clMoneyGreen, clBlack, col::kDepartment, 90},
    {clMoneyGreen, clBlack, col::kFirm, 90},
}};

bool PeriodTooLong(TDateTime from, TDateTime to) {
  int year = 0, month = 0, day = 0;
  platform::DecodeDate(from, year, month, day);
  const int endYear = year + kMaxPeriodYears;
  // Years past 9999 cannot be encoded, so such a period is never too long.
  if (endYear > 9999) return false;  // no date reaches that far
  // The same day that many years on, or the end of its month (29 February in a common year).
  const TDateTime end =
      platform::EncodeDate(endYear, month, std::min(day, platform::DaysInMonth(endYear, month)));
  return platform::DateOf(to) >= end;
}

// ---------------------------------------------------------------------------------------------
// Kinds

bool TReportKinds::Register(uint8_t kind, TReport::TReportFactory factory) {
  // The first registration of a number wins; a duplicate, a null factory or a number of 8 or more
  // is refused.
  if (kind >= TReport::kKindCount || !factory || factories_[kind]) return false;
  factories_[kind] = factory;
  return true;
}

std::unique_ptr<TReport> TReportKinds::Create(uint8_t kind) const {
  if (kind >= TReport::kKindCount || !factories_[kind]) return nullptr;
  return factories_[kind]();
}

TReportKinds& TReportKinds::Global() {
  // A function-local static is built on first use, so static registrations in other files find it
  // ready whatever the order of their initialisation.
  static TReportKinds kinds;
  return kinds;
}

TReportKindRegistration::TReportKindRegistration(uint8_t kind, TReport::TReportFactory factory) {
  // This throws from a static object's constructor, so a refused registration ends the program at
  // start.
  if (!TReportKinds::Global().Register(kind, factory))
    throw std::logic_error(platform::Format(res::kKindRegistrationFailed, {kind}));
}

std::unique_ptr<TReport> TReport::CreateByKind(uint8_t kind) {
  return TReportKinds::Global().Create(kind);
}

void TReport::SetPeriod(TDateTime firstDay, TDateTime lastDay) {
  DateFrom = PeriodDateFrom(firstDay);
  DateTo = PeriodDateTo(lastDay);
}

// ---------------------------------------------------------------------------------------------

TReport::TReport() = default;

// The table and the window belong to the window; the command to the main window.
TReport::~TReport() = default;

void TReport::DoMessage(uint8_t kind, const std::string& msg) {
  if (OnMessage) OnMessage(kind, msg);
}

bool TReport::MessageAllowed(uint8_t kind) const {
  // At level 1 a trace is refused and a warning allowed; an error or any other kind always passes.
  switch (kind) {
    case mkInformation:
      return MessagesLevel <= 0;
    case mkWarning:
      return MessagesLevel < 2;
    default:
      return true;
  }
}

model::IProgressBar* TReport::ProgressBar() const {
  return Domain ? Domain->CurrentProgressBar : nullptr;
}

void TReport::SetStatus(const std::string& text) const {
  if (Domain && Domain->CurrentStatusLabel) Domain->CurrentStatusLabel->SetText(text);
}

void TReport::ProcessMessages() const {
  if (Host) Host->ProcessMessages();
}

bool TReport::CheckParams(std::string& err) {
  // Only the date parts are compared, so a one-day period passes.
  const auto day = [](TDateTime value) { return platform::DateTimeToTimeStamp(value).Date; };
  const bool ok = Domain && QDBCommand && DateFrom != 0 && DateTo != 0 && OnReady && OnError &&
                  OnTerminated && day(DateFrom) <= day(DateTo) &&
                  // A hand-made selection of nobody would send a broken statement.
                  (WholeSelection || !ReportEmployees.Empty());
  err = ok ? std::string() : std::string(res::kReportParamsError);
  return ok;
}

void TReport::FillHiddenColumns() {
  if (!FirmName.empty()) HiddenColumns.emplace_back(col::kFirm);
  if (!DepartmentName.empty()) HiddenColumns.emplace_back(col::kDepartment);
}

// ---------------------------------------------------------------------------------------------
// Execute

void TReport::Execute() {
  if (!Host) throw std::logic_error(std::string(res::kReportWithoutHost));
  ErrorText.clear();

  std::string err;
  if (!CheckParams(err)) {
    // With an empty err the run stops with no box, no event and no change of cursor.
    if (!err.empty()) {
      Host->MessageBox(err, std::string(res::kErrorCaption), TMessageBoxKind::Error);
    }
    return;
  }

  Host->SetCursor(TCursor::crHourGlass);
  // The outer catch covers an exception thrown by Failed itself, so Finish still runs before it
  // propagates.
  try {
    // A failure ends the run here; the window made so far is completed as after a normal run.
    try {
      Run();
    } catch (...) {
      Failed(model::CurrentExceptionText());
    }
  } catch (...) {
    Finish();
    throw;
  }
  Finish();
}

void TReport::Failed(std::string_view text) {
  // An exception without text still leaves a non-empty ErrorText.
  ErrorText = text.empty() ? res::kUnknownException : text;
  if (OnError) OnError();
}

void TReport::Finish() {
  // The destructor restores the cursor even when an event handler or CloseData throws.
  struct RestoreCursor {
    IReportHost* host;
    ~RestoreCursor() { host->SetCursor(TCursor::crDefault); }
  } restore{Host};
  if (ReportForm) ReportForm->DataComplete();
  if (Table) Table->EnableControls();
  if (model::IProgressBar* bar = ProgressBar()) {
    bar->SetVisible(false);
    bar->SetPosition(bar->Min());
  }
  // After a failure OnError has already fired, and one of these events is still called.
  if (Terminated) {
    if (OnTerminated) OnTerminated(ReportForm);
  } else {
    if (OnReady) OnReady(ReportForm);
  }
  // The query is freed only after the events, so their handlers still see PassEvents open.
  CloseData();
}

void TReport::Run() {
  DoMessage(mkInformation, Format(res::kReportStartTrace,
                                 {GetCaption(), platform::DateTimeToStr(platform::Now())}));
  if (model::IProgressBar* bar = ProgressBar()) bar->SetVisible(true);

  // A stop is never dropped: asked for before the data is fetched, while it is (the click of a
  // fetch that blocks arrives only with the messages processed after it) or while the window is
  // prepared, it ends the run before any window, as stopped.
  if (Terminated) return;
  OpenData();
  if (Terminated) return;

  ProcessMessages();
  SetStatus(std::string(res::kPreparingWindowStatus));
  FillHiddenColumns();
  ProcessMessages();
  if (Terminated) return;

  Table = CreateTable();
  // Without a table there is no window and no progress range, but the employee loop still runs.
  if (Table) {
    ReportForm = Host->CreateReportForm();
    if (ReportForm) {
      ReportForm->SetDataSet(Table);
      ReportForm->SetReport(*this, CreateColumnVisualInfo());
      ReportForm->GetGrid().SetOnGetCellParams(CellColorHandler());
    }
    if (model::IProgressBar* bar = ProgressBar()) {
      // The range is report days times employees: 31 days for 10 employees gives 310, as
      // DaysBetween counts 30 whole days and one is added.
      bar->SetMax((platform::DaysBetween(DateFrom, DateTo) + 1) * ReportEmployees.Count());
      bar->SetPosition(bar->Min());
    }
    ProcessMessages();
    // Appends do not update the grid from here on; Finish enables the controls again.
    Table->DisableControls();
  }

  // Terminated is checked before and after each employee, so a stop set inside ProcessEmployee
  // skips the rest.
  for (int i = 0; i < ReportEmployees.Count(); ++i) {
    if (Terminated) break;
    EmployeeIndex = i;
    // The window gets the employee before Employee is set for the kind.
    if (ReportForm) ReportForm->AddEmployee(ReportEmployees.ItemPtr(i));
    Employee = &ReportEmployees.Items(i);
    SetStatus(Format(res::kProcessingEmployeeStatus, {Employee->FIO}));
    ProcessEmployee();
    ProcessMessages();
    if (Terminated) break;
  }

  if (Table) Table->First();
}

// ---------------------------------------------------------------------------------------------
// Data

std::string TReport::EmployeeIdList() const {
  std::string ids;
  for (const auto& employee : ReportEmployees) {
    // The separator goes only between ids, so an empty list gives an empty string.
    if (!ids.empty()) ids += res::kIdListSeparator;
    ids += std::to_string(employee->ID);
  }
  return ids;
}

std::string TReport::PersonRestrictionSQL(std::string_view& from) const {
  // from is cleared on every path, so the caller always gets the extra table of this call only.
  from = {};
  if (WholeSelection && DepartmentId == -1) return {};  // every employee: no restriction
  if (WholeSelection) {
    from = res::kPersonTableSQL;
    return Format(res::kDepartmentRestrictionSQL, {DepartmentId});
  }
  // Chosen by hand: one list of ids on the pass table's own column. A chain of comparisons joined
  // by OR, one per employee, grows past the server's expression depth at about a thousand, and
  // the person table in the FROM list without a join crossed every pass with every employee.
  return Format(res::kEmployeeRestrictionSQL, {EmployeeIdList()});
}

std::string TReport::BuildEventsSQL() const {
  std::string_view from;
  const std::string restriction = PersonRestrictionSQL(from);
  // The pass condition stands in the condition part, ahead of any restriction.
  return Format(res::kEventsSelectSQL, {from}) +
         Format(res::kEventsWhereSQL, {res::kEventsPassCondition}) + restriction +
         std::string(res::kEventsOrderSQL);
}

void TReport::OpenData() {
  PassEvents = std::make_unique<client::TQTable>();
  // The index describes the rows of the previous query; SelectDayPasses rebuilds it on first use.
  dayPassIndex_.Clear();
  PassEvents->SetQDBCommand(QDBCommand);
  PassEvents->SetSQL(std::vector<std::string>{BuildEventsSQL()});
  model::SetParamsDateTime(*PassEvents);
  PassEvents->Params().ParamByName(std::string(res::kStartParam)).SetAsDateTime(DateFrom);
  PassEvents->Params().ParamByName(std::string(res::kFinishParam)).SetAsDateTime(DateTo);
  client::OpenQuery(*PassEvents);
}

void TReport::CloseData() {
  // The selection and the index refer to the rows of PassEvents, so both are emptied before the
  // table is freed.
  DayPasses = TRowSelection();
  dayPassIndex_.Clear();
  PassEvents.reset();
}

std::shared_ptr<client::TQMemTable> TReport::CreateMemTable(std::span<const RTableInfo> columns) {
  auto table = std::make_shared<client::TQMemTable>();
  table->FieldDefs().Clear();
  for (const RTableInfo& c : columns) {
    table->FieldDefs().Add(std::string(c.FieldName), c.DataType, static_cast<size_t>(c.Size));
  }
  table->SetActive(true);
  // Alignment, visibility and title can be set only on the opened table's fields, matched to the
  // columns by position.
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
    platform::TField& field = table->Fields(i);
    field.Alignment = columns[i].Alignment;
    field.Visible = columns[i].Visible;
    field.SetDisplayLabel(std::string(columns[i].DisplayLabel));
  }
  return table;
}

TReportColumnVisualInfoList TReport::CreateVisualInfoList(
    std::span<const RReportColumnVisualInfo> looks) {
  TReportColumnVisualInfoList list;
  list.reserve(looks.size());
  for (const RReportColumnVisualInfo& look : looks)
    list.push_back({look.Color, look.FontColor, std::string(look.FieldName), look.Width});
  return list;
}

void TReport::FillIdentityColumns() {
  ResultField(col::kId).SetAsInteger(Employee->ID);
  ResultField(col::kEmployee).SetAsString(Employee->FIO);
  ResultField(col::kTimeNumber).SetAsString(std::to_string(Employee->TabNumber));
  ResultField(col::kDepartment).SetAsString(Employee->DepName);
  ResultField(col::kFirm).SetAsString(Employee->Company);
}

platform::TField& TReport::ResultField(std::string_view column) {
  // A new table or a changed set of its fields makes every cached pointer stale, so the cache
  // starts over.
  if (resultFieldsOf_ != Table.get() || resultFieldsGeneration_ != Table->FieldsGeneration()) {
    resultFields_.clear();
    resultFieldsOf_ = Table.get();
    resultFieldsGeneration_ = Table->FieldsGeneration();
    nextResultField_ = 0;
  }
  // Every row writes its fields in the same order: the search starts after the last one found.
  const size_t count = resultFields_.size();
  // With Id, Employee and TimeNumber cached and the search starting at index 1, Employee is found
  // with one comparison; the search wraps past the end back to 0.
  for (size_t k = 0, i = nextResultField_; k < count; ++k, ++i) {
    if (i >= count) i = 0;
    if (resultFields_[i].first == column) {
      nextResultField_ = i + 1;
      return *resultFields_[i].second;
    }
  }
  // A first look-up appends the field, and the next search starts one past the end, which wraps to
  // 0.
  platform::TField& field = Table->FieldByName(std::string(column));
  resultFields_.emplace_back(std::string(column), &field);
  nextResultField_ = resultFields_.size();
  return field;
}

bool TReport::CellColorApplies(const platform::TField& field) {
  // Indexes 0 to 4 are the identity columns.
  if (field.Index() <= 4) return false;
  const std::string text = field.AsString();
  return !text.empty() && text != "0:00";
}

// ---------------------------------------------------------------------------------------------
// Day selections

void TReport::SelectDayPasses(int32_t employeeId, TDateTime date) {
  if (UseFilterPath) {
    // The filter text is built for each day and scans the whole table.
    DayPasses.SelectByFilter(
        *PassEvents, Format(res::kDayPassesFilter, {platform::DateToStr(date), employeeId}));
    return;
  }
  if (!dayPassIndex_.Built())
    BuildEmployeeDayIndex(*PassEvents, col::kHozOrgan, col::kData, dayPassIndex_);
  // DateOf drops the time, so every pass of the calendar day falls under one key.
  const auto day = static_cast<int32_t>(platform::DateOf(date));
  DayPasses.SelectRows(*PassEvents, dayPassIndex_.Rows(EmployeeDayKey(employeeId, day)));
}

}  // namespace reports
