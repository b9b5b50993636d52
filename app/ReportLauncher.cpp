/*
 * Runs a report from the parameter panel under a modal progress dialog. RunButtonClick makes the
 * report of the selected kind, checks its period, points the domain's progress bar and status
 * label at the dialog, wires the report's four events, fills the report from the panel and runs
 * the dialog. The Finally guard hands progress back to the status bar on every way out. The
 * handlers here add a finished window to the main window's children, play a sound, may collapse
 * the panel and may maximise the window.
 */
#include "app/ReportLauncher.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <exception>
#include <limits>
#include <memory>

#include "app/AppGlobals.h"
#include "app/DesktopReportHost.h"
#include "app/DialogTerminate.h"
#include "app/FormMainUnit.h"
#include "app/MessageBox.h"
#include "app/ParamsPanel.h"
#include "app/QtDateTime.h"
#include "app/UpDown.h"
#include "model/uparams.h"
#include "platform/DateTime.h"
#include "platform/Field.h"
#include "platform/TextFormat.h"
#include "qttext/QtText.h"
#include "reports/CalculatedReport.h"
#include "reports/LaunchSettings.h"
#include "reports/Report.h"
#include "resources/AppStrings.h"
#include "resources/ReportStrings.h"

namespace app {

using qttext::FromQt;
using qttext::ToQt;

namespace {

// The whole number of a threshold edit; the text of the error names what was typed.
int32_t StrToInt(const QString& text) {
  const std::string s = FromQt(text);
  int64_t value = 0;
  // Parsed as 64 bits, then range-checked: "3000000000" parses but is above 2147483647, so it
  // throws just as text that is no number does.
  if (!platform::TryStrToInt64(s, value) || value < std::numeric_limits<int32_t>::min() ||
      value > std::numeric_limits<int32_t>::max())
    throw std::invalid_argument(platform::Format(res::kNotAnInteger, {s}));
  return static_cast<int32_t>(value);
}

platform::TDateTime DateOfPicker(const QDateEdit* picker) { return FromQDate(picker->date()); }

}  // namespace

void TReportLauncher::RunButtonClick() {
  model::TDomain& domain = Domain();
  auto dialog = std::make_unique<TDialogGenerateReport>(&main_);
  // While the report runs, progress and status go to the dialog; Finally puts them back.
  domain.CurrentProgressBar = &dialog->Progress();
  domain.CurrentStatusLabel = &dialog->Status();
  TDesktopReportHost host(&main_, main_.MdiArea());
  std::unique_ptr<reports::TReport> report;
  // Whatever happens: the dialog and the report go, and progress shows on the status bar again.
  struct Finally {
    TFormZentrixMain& main;
    std::unique_ptr<TDialogGenerateReport>& dialog;
    std::unique_ptr<reports::TReport>& report;
    ~Finally() {
      // The dialog goes before the report, because the dialog's Report points at it.
      dialog.reset();
      report.reset();
      Domain().CurrentProgressBar = &main.StatusProgress();
      Domain().CurrentStatusLabel = nullptr;
    }
  } finally{main_, dialog, report};

  const TParamsPanel& panel = *main_.ParamsPanel();
  const auto kind = static_cast<uint8_t>(panel.SelectedReportKind());
  // A kinds table set on the main window takes precedence over the global one.
  const reports::TReportKinds& kinds =
      main_.ReportKinds ? *main_.ReportKinds : reports::TReportKinds::Global();
  report = kinds.Create(kind);
  // An unknown kind makes no report; the Finally guard still restores the status bar's progress.
  if (!report) {
    ShowErrorBox(&main_, std::string(res::kReportNotAvailable));
    return;
  }
  // A period of centuries would make a table of hundreds of thousands of columns.
  if (reports::PeriodTooLong(DateOfPicker(panel.DateFrom()), DateOfPicker(panel.DateOn()))) {
    ShowErrorBox(&main_, platform::Format(res::kReportPeriodTooLong, {reports::kMaxPeriodYears}));
    return;
  }

  try {
    report->Host = &host;
    report->Domain = &domain;
    // OnError writes into this string by reference, so it has to outlive exec; the error box waits
    // until the dialog is closed.
    std::string failure;  // why the run failed, shown once the progress dialog is gone
    WireEvents(*report, failure);
    report->QDBCommand = &main_.QDBCommand();
    FillFromPanel(*report);
    dialog->Report = report.get();
    // exec blocks until the dialog closes, and the report runs under it through dialog->Report.
    dialog->exec();
    if (!failure.empty()) ShowErrorBox(&main_, platform::Format(res::kReportFailed, {failure}));
  } catch (const std::exception& e) {
    // Exceptions thrown before exec, such as a threshold that is no whole number, end here as a
    // box, and the report never runs.
    ShowErrorBox(&main_, e.what());
  }
}

void TReportLauncher::WireEvents(reports::TReport& report, std::string& failure) {
  report.OnReady = [this](reports::IDataInterface* window) {
    main_.ReportReady(dynamic_cast<QMdiSubWindow*>(window));
  };
  // failure refers to RunButtonClick's local string, so this handler may only fire during that
  // call.
  report.OnError = [this, r = &report, &failure] {
    failure = r->ErrorText;
    main_.ReportError(r->ErrorText, dynamic_cast<QMdiSubWindow*>(r->ReportForm));
  };
  report.OnTerminated = [this](reports::IDataInterface* window) {
    main_.ReportTerminated(dynamic_cast<QMdiSubWindow*>(window));
  };
  report.OnMessage = [this](uint8_t kind, const std::string& text) {
    protocol_.AddMessage(kind, text);
  };
}

void TReportLauncher::FillFromPanel(reports::TReport& report) {
  const TParamsPanel& panel = *main_.ParamsPanel();
  model::TProgramParamsUrv& params = main_.ProgramParams();
  const auto& operatorInfo = params.GetSecurityInfo();
  report.FirmName = operatorInfo ? operatorInfo->Company : std::string();
  // Index 0 leaves the department name empty and DepartmentId as the report had it.
  const int department = panel.DeptsList()->currentIndex();
  report.DepartmentName =
      department != 0 ? FromQt(panel.DeptsList()->currentText()) : std::string();
  report.ReportEmployees =
      model::TEmployeeList::GetSelectedEmployees(panel.PeopleSelection(), Domain().Employees);
  // Example: a people list of 12 rows with 12 employees selected gives whole true, and a selected
  // division passes its ID; with 11 selected, DepartmentId is -1.
  const bool whole = panel.PeoplesList()->topLevelItemCount() == report.ReportEmployees.Count();
  if (department > 0) {
    const model::TDivisionInfo* division = panel.SelectedDivision();
    report.DepartmentId = whole && division ? division->ID : -1;
  }
  report.WholeSelection = whole;
  report.Params = &params;

  // Only the calculated kinds read the panel's numbers: a threshold that is no number stops
  // them, not the detailed list.
  reports::TPanelNumbers numbers;
  // Other kinds keep the defaults of TPanelNumbers, so their edits are never parsed.
  if (dynamic_cast<reports::TCalculatedReport*>(&report)) {
    numbers.OvertimeThreshold = StrToInt(panel.OverTime()->text());
    numbers.TardinessThreshold = StrToInt(panel.Tardiness()->text());
    numbers.SmokeTime = panel.SmokeTimeUpDown()->Position();
  }
  reports::SetReportFromParams(report, params, numbers, DateOfPicker(panel.DateFrom()),
                               DateOfPicker(panel.DateOn()));
}

void TReportLauncher::AutoHidePanel() {
  // The width check leaves a panel that is already collapsed alone.
  if (main_.ProgramParams().GetAutoHideParamsPanel() &&
      main_.LeftPanelWidth() != TParamsPanel::kCollapsedPanelWidth)
    main_.HideRestorePanelButtonClick();
}

void TReportLauncher::ReportReady(QMdiSubWindow* window) {
  if (window) main_.AddChildWindow(window);
  main_.PlaySoundEvent(TFormZentrixMain::kSoundReportReady);
  AutoHidePanel();
  if (main_.ProgramParams().GetMaximizeReport() && window) window->showMaximized();
}

void TReportLauncher::ReportTerminated(QMdiSubWindow* window) {
  // The rows made so far stay; the caption and the protocol say that they are not all.
  if (window) window->setWindowTitle(window->windowTitle() + ToQt(res::kReportStoppedCaption));
  protocol_.AddMessage(mkWarning, std::string(res::kReportStoppedMessage));
  if (window) main_.AddChildWindow(window);
  main_.PlaySoundEvent(TFormZentrixMain::kSoundReportStopped);
  // Unlike ReportReady, a stop that made no window does not collapse the panel.
  if (window) AutoHidePanel();
  if (main_.ProgramParams().GetMaximizeReport() && window) window->showMaximized();
}

void TReportLauncher::ReportError(const std::string& text, QMdiSubWindow* window) {
  main_.PlaySoundEvent(TFormZentrixMain::kSoundReportError);
  protocol_.AddMessage(mkError, text);
  // A failed run's window only has its caption marked; it does not join the children here.
  if (window) window->setWindowTitle(window->windowTitle() + ToQt(res::kReportFailedCaption));
}

}  // namespace app
