#include "app/launch/ReportLauncher.h"

#include <QMdiSubWindow>
#include <exception>
#include <memory>
#include <stdexcept>

#include "app/common/AppGlobals.h"
#include "app/common/MessageBox.h"
#include "app/common/ProtocolSink.h"
#include "app/launch/DesktopReportHost.h"
#include "app/launch/DialogTerminate.h"
#include "app/paramspanel/ParamsPanel.h"
#include "model/ErrorText.h"
#include "model/uparams.h"
#include "platform/DateTime.h"
#include "platform/TextFormat.h"
#include "qttext/QtText.h"
#include "reports/CalculatedReport.h"
#include "reports/LaunchSettings.h"
#include "reports/Report.h"
#include "resources/AppStrings.h"
#include "resources/ReportStrings.h"

namespace app {

using qttext::ToQt;

namespace {

// The whole number of a threshold; the text of the error names what was typed.
int32_t WholeNumber(const TThreshold& threshold) {
  if (threshold.Kind != TThreshold::Number)
    throw std::invalid_argument(platform::Format(res::kNotAnInteger, {threshold.Text}));
  return threshold.Value;
}

}  // namespace

TReportLauncher::TReportLauncher(QWidget* owner, QMdiArea* area, const TParamsPanel& panel,
                                 IProtocolInterface& protocol, model::TProgramParamsUrv& params,
                                 client::TQDBCommand& command, const reports::TReportKinds& kinds)
    : owner_(owner),
      area_(area),
      panel_(panel),
      protocol_(protocol),
      params_(params),
      command_(command),
      kinds_(kinds) {}

void TReportLauncher::RunButtonClick() {
  model::TDomain& domain = Domain();
  const TReportChoice choice = panel_.ReportChoice();
  auto dialog = std::make_unique<TDialogGenerateReport>(owner_);
  TDesktopReportHost host(owner_, area_);
  std::unique_ptr<reports::TReport> report;
  // The report shows its progress and its step in the dialog, for the run alone. Whatever
  // happens: the dialog and the report go, and progress shows where it showed before.
  struct Finally {
    model::TDomain& domain;
    std::unique_ptr<TDialogGenerateReport>& dialog;
    std::unique_ptr<reports::TReport>& report;
    model::IProgressBar* const bar = domain.CurrentProgressBar;
    model::IStatusLabel* const label = domain.CurrentStatusLabel;
    ~Finally() {
      dialog.reset();
      report.reset();
      domain.CurrentProgressBar = bar;
      domain.CurrentStatusLabel = label;
    }
  } finally{domain, dialog, report};
  domain.CurrentProgressBar = &dialog->Progress();
  domain.CurrentStatusLabel = &dialog->Status();

  report = kinds_.Create(static_cast<uint8_t>(choice.Kind));
  if (!report) {
    ShowErrorBox(owner_, std::string(res::kReportNotAvailable));
    return;
  }
  // A period of centuries would make a table of hundreds of thousands of columns.
  if (reports::PeriodTooLong(choice.DateFrom, choice.DateOn)) {
    ShowErrorBox(owner_, platform::Format(res::kReportPeriodTooLong, {reports::kMaxPeriodYears}));
    return;
  }

  try {
    report->Host = &host;
    report->Domain = &domain;
    std::string failure;  // why the run failed, shown once the progress dialog is gone
    WireEvents(*report, failure);
    report->QDBCommand = &command_;
    FillFromChoice(*report, choice);
    dialog->Report = report.get();
    dialog->exec();
    if (!failure.empty()) ShowErrorBox(owner_, platform::Format(res::kReportFailed, {failure}));
  } catch (...) {
    ShowErrorBox(owner_, model::CurrentExceptionText());
  }
}

void TReportLauncher::WireEvents(reports::TReport& report, std::string& failure) {
  report.OnReady = [this](reports::IDataInterface* window) {
    ReportReady(dynamic_cast<QMdiSubWindow*>(window));
  };
  report.OnError = [this, r = &report, &failure] {
    failure = r->ErrorText;
    ReportError(r->ErrorText, dynamic_cast<QMdiSubWindow*>(r->ReportForm));
  };
  report.OnTerminated = [this](reports::IDataInterface* window) {
    ReportTerminated(dynamic_cast<QMdiSubWindow*>(window));
  };
  report.OnMessage = [this](uint8_t kind, const std::string& text) {
    protocol_.AddMessage(kind, text);
  };
}

void TReportLauncher::FillFromChoice(reports::TReport& report, const TReportChoice& choice) {
  const auto& operatorInfo = params_.GetSecurityInfo();
  report.FirmName = operatorInfo ? operatorInfo->Company : std::string();
  report.DepartmentName = choice.DepartmentName;
  report.ReportEmployees =
      model::TEmployeeList::GetSelectedEmployees(choice.People, Domain().Employees);
  const bool whole = static_cast<int>(choice.People.size()) == report.ReportEmployees.Count();
  if (choice.DepartmentChosen) report.DepartmentId = whole ? choice.DepartmentId : -1;
  report.WholeSelection = whole;
  report.Params = &params_;

  // Only the calculated kinds read the panel's numbers: a threshold that is no number stops
  // them, not the detailed list.
  reports::TPanelNumbers numbers;
  if (dynamic_cast<reports::TCalculatedReport*>(&report)) {
    numbers.OvertimeThreshold = WholeNumber(choice.OverTime);
    numbers.TardinessThreshold = WholeNumber(choice.Tardiness);
    numbers.SmokeTime = choice.SmokeTime;
  }
  reports::SetReportFromParams(report, params_, numbers, choice.DateFrom, choice.DateOn);
}

void TReportLauncher::ReportReady(QMdiSubWindow* window) { emit Ready(window); }

void TReportLauncher::ReportTerminated(QMdiSubWindow* window) {
  // The rows made so far stay; the caption and the protocol say that they are not all.
  if (window) window->setWindowTitle(window->windowTitle() + ToQt(res::kReportStoppedCaption));
  protocol_.AddMessage(mkWarning, std::string(res::kReportStoppedMessage));
  emit Terminated(window);
}

void TReportLauncher::ReportError(const std::string& text, QMdiSubWindow* window) {
  // Why first: the frame's sound for the failure, should it fail to play, says so after it.
  protocol_.AddMessage(mkError, text);
  if (window) window->setWindowTitle(window->windowTitle() + ToQt(res::kReportFailedCaption));
  emit Failed(text, window);
}

}  // namespace app
