// The main window's report launch: the run button turns the parameter panel into a report, runs
// it under the progress dialog, and takes in the report's events.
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
#include "app/QtDateTime.h"
#include "qttext/QtText.h"
#include "app/UpDown.h"
#include "platform/DateTime.h"
#include "platform/Field.h"
#include "platform/TextFormat.h"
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
  if (!platform::TryStrToInt64(s, value) || value < std::numeric_limits<int32_t>::min() ||
      value > std::numeric_limits<int32_t>::max())
    throw std::invalid_argument(platform::Format(res::kNotAnInteger, {s}));
  return static_cast<int32_t>(value);
}

platform::TDateTime DateOfPicker(const QDateEdit* picker) { return FromQDate(picker->date()); }

}  // namespace

void TFormZentrixMain::RunButtonClick() {
  model::TDomain& domain = Domain();
  auto dialog = std::make_unique<TDialogGenerateReport>(this);
  domain.CurrentProgressBar = &dialog->Progress();
  domain.CurrentStatusLabel = &dialog->Status();
  TDesktopReportHost host(this, MdiArea);
  std::unique_ptr<reports::TReport> report;
  // Whatever happens: the dialog and the report go, and progress shows on the status bar again.
  struct Finally {
    TFormZentrixMain& main;
    std::unique_ptr<TDialogGenerateReport>& dialog;
    std::unique_ptr<reports::TReport>& report;
    ~Finally() {
      dialog.reset();
      report.reset();
      Domain().CurrentProgressBar = &main.StatusProgress();
      Domain().CurrentStatusLabel = nullptr;
    }
  } finally{*this, dialog, report};

  const auto kind = static_cast<uint8_t>(SelectedReportKind());
  const reports::TReportKinds& kinds = ReportKinds ? *ReportKinds : reports::TReportKinds::Global();
  report = kinds.Create(kind);
  if (!report) {
    ShowErrorBox(this, std::string(res::kReportNotAvailable));
    return;
  }
  // A period of centuries would make a table of hundreds of thousands of columns.
  if (reports::PeriodTooLong(DateOfPicker(DateFrom), DateOfPicker(DateOn))) {
    ShowErrorBox(this, platform::Format(res::kReportPeriodTooLong, {reports::kMaxPeriodYears}));
    return;
  }

  try {
    report->Host = &host;
    report->Domain = &domain;
    report->OnReady = [this](reports::IDataInterface* window) {
      ReportReady(dynamic_cast<QMdiSubWindow*>(window));
    };
    std::string failure;  // why the run failed, shown once the progress dialog is gone
    report->OnError = [this, r = report.get(), &failure] {
      failure = r->ErrorText;
      ReportError(r->ErrorText, dynamic_cast<QMdiSubWindow*>(r->ReportForm));
    };
    report->OnTerminated = [this](reports::IDataInterface* window) {
      ReportTerminated(dynamic_cast<QMdiSubWindow*>(window));
    };
    report->OnMessage = [this](uint8_t kind, const std::string& text) {
      AddProtocolMessage(kind, text);
    };
    report->QDBCommand = &qdbCommand_;
    const auto& operatorInfo = params_->GetSecurityInfo();
    report->FirmName = operatorInfo ? operatorInfo->Company : std::string();
    const int department = DeptsList->currentIndex();
    report->DepartmentName = department != 0 ? FromQt(DeptsList->currentText()) : std::string();
    report->ReportEmployees =
        model::TEmployeeList::GetSelectedEmployees(PeopleSelection(), domain.Employees);
    const bool whole = PeoplesList->topLevelItemCount() == report->ReportEmployees.Count();
    if (department > 0) {
      const model::TDivisionInfo* division = SelectedDivision();
      report->DepartmentId = whole && division ? division->ID : -1;
    }
    report->WholeSelection = whole;
    report->Params = params_.get();

    // Only the calculated kinds read the panel's numbers: a threshold that is no number stops
    // them, not the detailed list.
    reports::TPanelNumbers panel;
    if (dynamic_cast<reports::TCalculatedReport*>(report.get())) {
      panel.OvertimeThreshold = StrToInt(OverTime->text());
      panel.TardinessThreshold = StrToInt(Tardiness->text());
      panel.SmokeTime = SmokeTimeUpDown->Position();
    }
    reports::SetReportFromParams(*report, *params_, panel, DateOfPicker(DateFrom),
                                 DateOfPicker(DateOn));

    dialog->Report = report.get();
    dialog->exec();
    if (!failure.empty()) ShowErrorBox(this, platform::Format(res::kReportFailed, {failure}));
  } catch (const std::exception& e) {
    ShowErrorBox(this, e.what());
  }
}

void TFormZentrixMain::ReportReady(QMdiSubWindow* window) {
  if (window) AddChildWindow(window);
  PlaySoundEvent(kSoundReportReady);
  if (params_->GetAutoHideParamsPanel() && LeftPanelWidth() != kCollapsedPanelWidth)
    HideRestorePanelButtonClick();
  if (params_->GetMaximizeReport() && window) window->showMaximized();
}

void TFormZentrixMain::ReportTerminated(QMdiSubWindow* window) {
  // The rows made so far stay; the caption and the protocol say that they are not all.
  if (window) window->setWindowTitle(window->windowTitle() + ToQt(res::kReportStoppedCaption));
  AddProtocolMessage(mkWarning, std::string(res::kReportStoppedMessage));
  if (window) AddChildWindow(window);
  PlaySoundEvent(kSoundReportStopped);
  if (window && params_->GetAutoHideParamsPanel() && LeftPanelWidth() != kCollapsedPanelWidth)
    HideRestorePanelButtonClick();
  if (params_->GetMaximizeReport() && window) window->showMaximized();
}

void TFormZentrixMain::ReportError(const std::string& text, QMdiSubWindow* window) {
  PlaySoundEvent(kSoundReportError);
  AddProtocolMessage(mkError, text);
  if (window) window->setWindowTitle(window->windowTitle() + ToQt(res::kReportFailedCaption));
}

}  // namespace app
