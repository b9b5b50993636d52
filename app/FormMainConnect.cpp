// The main window's connect sequence: the link to the server, its version, the operator login, the
// upgrade of the absence-reasons table and the organisation's lists, each stage on the progress
// bar; and the way back: disconnecting, a lost link and the server's order to let go.
#include <QCoreApplication>
#include <QDockWidget>
#include <QEventLoop>
#include <QMenuBar>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "app/DialogAuthorizeUnit.h"
#include "app/FormMainUnit.h"
#include "app/HLImage.h"
#include "app/Images.h"
#include "app/MessageBox.h"
#include "model/ErrorText.h"
#include "platform/TextFormat.h"
#include "resources/AppStrings.h"
#include "resources/ClientStrings.h"
#include "resources/ServerDatabase.h"

namespace app {

namespace serverdb = res::serverdb;

namespace {

// The version reply carries the server type, major, minor and a two-byte build; ConnectToServer
// reads these bytes.
constexpr uint8_t kVersionReplyBytes = 5;
// The maximum of the progress bar equals the step() calls of a complete run. There is one after
// the version check, one after the login and one after the report types. Each of the five list
// stages adds one, and DeptsListChange adds the last: 3 + 5 + 1 = 9.
constexpr int kProgressSteps = 9;
// The sound event played when the link drops without being let go.
constexpr int kLostLinkSound = 3;

// Waits while the event loop runs, so that the window stays alive and the client's notices
// arrive.
void WaitProcessingEvents(std::chrono::milliseconds pause) {
  // A nested event loop that the single-shot timer ends; timers, socket notices and paint events
  // are handled meanwhile.
  QEventLoop loop;
  QTimer::singleShot(pause, &loop, &QEventLoop::quit);
  loop.exec();
}

void ProcessEvents() { QCoreApplication::processEvents(); }

// A table of the main window's command with one statement.
std::unique_ptr<client::TQTable> NewQuery(client::TQDBCommand& command, res::Text sql) {
  // Each call makes a fresh table, so a filter or SQL set on one query never carries over to
  // another.
  auto table = std::make_unique<client::TQTable>();
  table->SetQDBCommand(&command);
  table->SetSQL(sql);
  return table;
}

void ShowStageBox(QWidget* parent, res::Text stage, const std::string& error) {
  // The box names the failed stage with the exception text, under the health-check caption.
  MessageBox(parent, {platform::Format(res::kStageFailed, {stage, error}),
                      std::string(res::kCaptionHealthCheck), TBoxIcon::Error});
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The sequence

void TFormZentrixMain::ConnectExecute() {
  // The sequence runs nested event loops, so a second request can arrive while it waits; it
  // returns here instead of starting a connect inside a connect.
  if (connecting_) return;
  connecting_ = true;
  // The menu bar stays off for the whole sequence; it and connecting_ are restored at the end
  // whatever the outcome.
  menuBar()->setEnabled(false);
  // Taken once at the start; it may be null, and every use checks for that.
  model::IProgressBar* bar = Domain().CurrentProgressBar;
  // Advances the bar by one and lets pending events run, so the bar and the status text repaint
  // during the long stages.
  const auto step = [&bar] {
    if (bar) bar->StepIt();
    ProcessEvents();
  };
  // A stage that throws shows its box and ends the sequence with the client let go.
  const auto stage = [this, &step](res::Text name, void (TFormZentrixMain::*load)()) {
    try {
      (this->*load)();
    } catch (...) {
      ShowStageBox(this, name, model::CurrentExceptionText());
      qclient_->SetActive(false);
      return false;
    }
    step();
    return true;
  };

  try {
    if (bar) {
      bar->SetMax(kProgressSteps);
      bar->SetPosition(bar->Min());
      bar->SetVisible(true);
    }
    // Called at once, so each early return ends the sequence with go false while the code after it
    // still runs.
    const bool go = [&] {
      if (!ConnectToServer()) return false;
      // An unsupported or unknown server build is accepted only when the user answers Yes.
      if (!IsServerBuildSupported()) {
        // A build of 0 is shown as unknown rather than as version numbers.
        const std::string server =
            ServerBuild == 0 ? std::string(res::kBuildUnknown)
                             : platform::Format(res::kBuildKnown,
                                                {ServerMajor, ServerMinor, ServerBuild});
        const TBoxResult answer =
            MessageBox(this, {platform::Format(res::kBuildQuestion, {server, kRequiredServerBuild}),
                              std::string(res::kCaptionHealthCheck), TBoxIcon::Warning,
                              TBoxButtons::YesNo, true});
        // Any answer other than Yes, including closing the box, lets the client go.
        if (answer != TBoxResult::Yes) {
          qclient_->SetActive(false);
          return false;
        }
      }
      step();
      // A cancelled or failed login lets the client go, just as a refused build does.
      if (!AuthorizeUser()) {
        qclient_->SetActive(false);
        return false;
      }
      step();
      // A failed upgrade is only reported: the reports can do without the new columns.
      try {
        UpgradeReasonTable();
      } catch (...) {
        ShowStageBox(this, res::kStageReasons, model::CurrentExceptionText());
      }
      // Report types have no stage guard, so an exception here reaches the outer catch as an
      // unknown stage.
      FillReportTypes();
      step();
      // The order matters: zones are attached to the access groups loaded just before, and
      // employees are checked against those groups and the departments.
      return stage(res::kStageTimeWindows, &TFormZentrixMain::LoadTimeWindows) &&
             stage(res::kStageAccessGroups, &TFormZentrixMain::LoadAccessGroups) &&
             stage(res::kStageAccessZones, &TFormZentrixMain::LoadAccessZones) &&
             stage(res::kStageDepartments, &TFormZentrixMain::LoadDepartments) &&
             stage(res::kStageEmployees, &TFormZentrixMain::LoadEmployees);
    }();
    // Only a complete run expands the panel, marks the parameters as connected, enables the grip
    // and lets the parameter toolbar float.
    if (go) {
      DeptsListChange();
      step();
      ShowStatusText(std::string());
      ExpandPanel();
      params_->SetConnected(true);
      SetGripEnabled(true);
      ReportParamsToolBar->setFeatures(ReportParamsToolBar->features() |
                                       QDockWidget::DockWidgetFloatable);
      PlaceProtocolWindow();
    }
  } catch (...) {
    ShowStageBox(this, res::kStageUnknown, model::CurrentExceptionText());
    qclient_->SetActive(false);
  }
  // The progress bar may have changed meanwhile (the splash gone, the window shown).
  if (bar && bar == Domain().CurrentProgressBar) bar->SetVisible(false);
  menuBar()->setEnabled(true);
  connecting_ = false;
  // Runs in every outcome, so the actions match the connection state that resulted.
  UpdateActions();
}

bool TFormZentrixMain::ConnectToServer() {
  try {
    // The notices of the last deactivation are still on their way: they must not reach the new
    // connection and close it.
    ProcessEvents();
    // While connecting, the panel toggle is disabled and shows the SHOW picture.
    HideShowPanelImage->setEnabled(false);
    HideShowPanelImage->setPixmap(ResourceBitmap("SHOW"));
    qclient_->SetClientName(params_->GetUserName());
    qclient_->SetPassWord(params_->GetUserPass());
    // A "host:port" name overrides the default port; see ParseServerAddress.
    const TServerAddress address = ParseServerAddress(params_->GetServerName());
    tcpLink_.SetIPAddress(address.Host);
    tcpLink_.SetPort(address.Port);
    // Activation only starts the link; the loop below polls to learn whether it connected.
    qclient_->SetActive(true);

    // Gives up with a box that says why: no server, or a server that refused the password (a
    // wrong password must not look like a server that is not there).
    const auto giveUp = [this](res::Text text) {
      qclient_->SetActive(false);
      MessageBox(this, {std::string(text), std::string(res::kCaptionError), TBoxIcon::Error});
      raise();
      activateWindow();
      return false;
    };
    // Polls every ConnectPollInterval. A refused login ends at once; otherwise, after
    // kConnectPolls waits without a connection, the server counts as unreachable. The give-up test
    // checks Connected again, so a link made during the last wait still succeeds.
    for (int waits = 0; !qclient_->Connected();) {
      WaitProcessingEvents(ConnectPollInterval);
      if (qclient_->LoginRefused()) return giveUp(res::kLoginRefused);
      if (++waits >= kConnectPolls && !qclient_->Connected()) return giveUp(res::kServerUnreachable);
    }

    // Asks the server for its version; a null packet means no answer came.
    client::PQPacket reply = qdbCommand_.Execute(client::pkServerVersion);
    // Connected counts from before the login: no answer may mean the login was refused.
    if (!reply && qclient_->LoginRefused()) return giveUp(res::kLoginRefused);
    if (reply) {
      // A reply too short to hold the version counts as none.
      const auto payload = reply->Payload();
      if (reply->Kind() == client::pkServerVersionReply && payload.size() >= kVersionReplyBytes) {
        // Bytes 0 to 2 are type, major and minor. Bytes 3 and 4 form the build low byte first:
        // 0x34 then 0x12 give 0x1234 = 4660.
        ServerType = payload[0];
        ServerMajor = payload[1];
        ServerMinor = payload[2];
        ServerBuild = static_cast<uint16_t>(payload[3] | (payload[4] << 8));
      }
    }
    // Status panel 4 shows the address, then either the version with its type code or a note that
    // none came.
    std::string status = platform::Format(res::kServerStatus, {tcpLink_.IPAddress()});
    if (ServerBuild != 0) {
      // A type past the end of the code table reads as unknown.
      const res::Text code =
          ServerType < res::kServerTypeCodes.size() ? res::kServerTypeCodes[ServerType]
                                                    : res::kServerTypeUnknown;
      status += platform::Format(res::kServerVersion, {code, ServerMajor, ServerMinor, ServerBuild});
    } else {
      status += res::kServerNoVersion;
    }
    SetStatusPanelText(4, status);
    return true;
  } catch (...) {
    const std::string error = model::CurrentExceptionText();
    qclient_->SetActive(false);
    throw std::runtime_error(platform::Format(res::kConnectFailed, {error}));
  }
}

// Examples: an empty name gives the default address and default port. "srv:3050" gives host srv
// and port 3050, and ":3050" gives the default host with port 3050. "srv:0" and "srv:x1" stay
// whole with the default port, and "fe80::1" has two colons, so it is kept as the host.
TServerAddress ParseServerAddress(const std::string& name) {
  using Link = client::TSarvelTCPClientConnectionFactory;
  TServerAddress address{name.empty() ? std::string(Link::kDefaultIPAddress) : name,
                         Link::kDefaultPort};
  // "host:port" names a port of its own; a name with more colons is left to the resolver.
  const size_t colon = address.Host.find(':');
  if (colon == std::string::npos || address.Host.find(':', colon + 1) != std::string::npos)
    return address;
  const std::string digits = address.Host.substr(colon + 1);
  // At most five digits, so stoi cannot overflow; the range test follows.
  if (digits.empty() || digits.size() > 5 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return address;
  const int port = std::stoi(digits);
  if (port < 1 || port > 65535) return address;
  address.Port = static_cast<uint16_t>(port);
  address.Host.erase(colon);
  if (address.Host.empty()) address.Host = Link::kDefaultIPAddress;
  return address;
}

// ---------------------------------------------------------------------------------------------
// Operator login

bool TFormZentrixMain::IsAuthorizationNeeded() {
  // No row means a login is required; otherwise only the low byte of VALUE is compared with the
  // no-login value.
  auto table = NewQuery(qdbCommand_, res::kSqlLoginTrigger);
  client::OpenQuery(*table);
  if (table->IsEmpty()) return true;
  table->First();
  return (table->FieldByName("VALUE").AsInteger() & 0xFF) != serverdb::kSysParamNoLoginValue;
}

bool TFormZentrixMain::AuthorizeUser() {
  // Cleared first, so a cancelled or failed login leaves the parameters unauthorised.
  params_->SetAuthorized(false);
  if (!IsAuthorizationNeeded()) {
    // An operator of an earlier connection has no say on this server.
    params_->SetSecurityInfo(nullptr);
    AddProtocolMessage(mkWarning, std::string(res::kStartedWithoutLogin));
    SetStatusPanelText(2, std::string(res::kRightsFull));
    SetStatusPanelText(3, std::string(res::kNoCompany));
    return true;
  }
  std::shared_ptr<const model::TSecurityInfo> info;
  {
    // The dialog is destroyed at the end of this block; the shared pointer copied out keeps the
    // security info alive.
    TDialogAuthorize dialog(this);
    dialog.Command = &qdbCommand_;
    // A rejected dialog, or an accepted one without security info, counts as a failed login.
    if (dialog.exec() != QDialog::Accepted || !dialog.SecurityInfo) return false;
    info = dialog.SecurityInfo;
  }
  params_->SetSecurityInfo(info);
  // Panel 2 shows the rights and panel 3 the operator's company, or the no-company text when it is
  // empty.
  SetStatusPanelText(2, std::string(info->Restricted ? res::kRightsRestricted : res::kRightsFull));
  SetStatusPanelText(3, info->Company.empty() ? std::string(res::kNoCompany)
                                              : platform::Format(res::kCompany, {info->Company}));
  AddProtocolMessage(mkInformation,
                     platform::Format(res::kOperatorLoggedIn,
                                      {info->FIO, info->Restricted ? res::kWithRestrictedRights
                                                                   : res::kWithFullRights}));
  // Set only after the status panels and the protocol line are written.
  params_->SetAuthorized(true);
  return true;
}

// ---------------------------------------------------------------------------------------------
// The absence-reasons table

void TFormZentrixMain::UpgradeReasonTable() {
  namespace reason = serverdb::reason;
  // The probe's columns tell which columns the table already has; an inactive probe ends the
  // upgrade with nothing changed.
  auto probe = NewQuery(qdbCommand_, res::kSqlReasonsProbe);
  probe->Open();
  if (!probe->Active()) return;
  client::TQTable statement;
  statement.SetQDBCommand(&qdbCommand_);
  // Runs one statement and closes the table so that the next SQL can be set on it.
  const auto send = [&statement](res::Text sql) {
    statement.SetSQL(sql);
    statement.ExecSQL();
    statement.Close();
  };
  // Compares the name with every column of the probe.
  const auto hasField = [&probe](std::string_view name) {
    for (int i = 0; i < probe->FieldCount(); ++i)
      if (probe->Fields(i).FieldName() == name) return true;
    return false;
  };

  bool changed = false;
  // A missing operator column is added; one of another type or size is rebuilt through the keep
  // column.
  const platform::TField* op = probe->FindField(std::string(reason::kOperator));
  if (!op) {
    send(res::kSqlReasonsAddOperator);
    changed = true;
  } else if (op->DataType() != platform::ftString ||
             op->Size() != static_cast<size_t>(reason::kOperatorSize)) {
    // Every stored author is kept: the values wait in a column of the new type while the old
    // column makes way for the new one.
    for (res::Text sql : {res::kSqlReasonsAddOperatorKeep, res::kSqlReasonsSaveOperator,
                          res::kSqlReasonsDropOperator, res::kSqlReasonsAddOperator,
                          res::kSqlReasonsRestoreOperator, res::kSqlReasonsDropOperatorKeep})
      send(sql);
    AddProtocolMessage(mkWarning, std::string(res::kReasonsOperatorConverted));
    changed = true;
  }
  // The start and end time columns are always added together and then filled.
  if (!hasField(reason::kTimeStart)) {
    send(res::kSqlReasonsAddTimeStart);
    send(res::kSqlReasonsAddTimeEnd);
    send(res::kSqlReasonsFillTimes);
    changed = true;
  }
  if (!hasField(reason::kButNotCalc)) {
    send(res::kSqlReasonsAddButNotCalc);
    changed = true;
  }
  // One summary line is logged when any column was added or rebuilt.
  if (changed) AddProtocolMessage(mkWarning, std::string(res::kReasonsUpgraded));
}

// ---------------------------------------------------------------------------------------------
// The organisation's lists

void TFormZentrixMain::LoadTimeWindows() {
  model::TTimeWindows& windows = Domain().TimeWindows;
  // Emptied first, so a failure leaves the list partly filled rather than holding the previous
  // connection's windows.
  windows.Clear();
  const std::string none = platform::Format(res::kTimeWindowsFailed, {res::kNoTimeWindows});
  auto rows = NewQuery(qdbCommand_, res::kSqlTimeWindows);
  client::OpenQuery(*rows);
  // An empty window table or an empty interval table fails the stage with the same message.
  if (rows->IsEmpty()) throw std::runtime_error(none);
  auto intervals = NewQuery(qdbCommand_, res::kSqlTimeIntervals);
  client::OpenQuery(*intervals);
  if (intervals->IsEmpty()) throw std::runtime_error(none);

  // The calendar field is fetched once and read for each row through a blob stream.
  platform::TField& calendar = rows->FieldByName("CALENDAR");
  for (rows->First(); !rows->Eof(); rows->Next()) {
    auto window = std::make_unique<model::TTimeWindow>();
    window->ID = rows->FieldByName("ID").AsInteger();
    window->Name = rows->FieldByName("NAME").AsString();
    // At most kCalendarBytes are read; read holds how many actually came.
    uint8_t bytes[serverdb::kCalendarBytes];
    const size_t read = rows->CreateBlobStream(calendar, platform::bmRead)->Read(bytes, sizeof bytes);
    // A short calendar gives what it holds; the other days keep their initial type.
    model::DecodeCalendar(std::span<const uint8_t>(bytes, read), *window);

    // Filters the one interval query down to this window's ID for each window in turn.
    intervals->SetFilter(platform::Format(res::kFilterTimeId, {window->ID}));
    intervals->SetFiltered(true);
    for (intervals->First(); !intervals->Eof(); intervals->Next()) {
      auto interval = std::make_unique<model::TTimeIntervalData>();
      interval->TimeID = intervals->FieldByName("TIMEID").AsInteger();
      interval->Num = intervals->FieldByName("NUM").AsInteger();
      interval->Start = intervals->FieldByName("START").AsDateTime();
      interval->Finish = intervals->FieldByName("FINISH").AsDateTime();
      interval->SetDays(intervals->FieldByName("DAYS").AsInteger());
      window->Add(std::move(interval));
    }
    // A window that is still empty after its intervals are added is dropped without a message, and
    // the calendar warning is not given for it.
    if (window->Empty()) continue;
    // Every date of a window without a calendar reads as day type 1: its Monday rule plans
    // the weekends too, which the user must hear of.
    if (read == 0)
      AddProtocolMessage(mkWarning,
                         platform::Format(res::kTimeWindowWithoutCalendar, {window->Name}));
    windows.Add(std::move(window));
  }
}

void TFormZentrixMain::LoadAccessGroups() {
  model::TAccessGroups& groups = Domain().AccessGroups;
  // The groups are rebuilt from scratch on every connect.
  groups.Clear();
  auto rows = NewQuery(qdbCommand_, res::kSqlAccessGroups);
  client::OpenQuery(*rows);
  for (rows->First(); !rows->Eof(); rows->Next()) {
    // Add returns the new group, which is then filled in place.
    model::TAccessGroup& group = groups.Add();
    group.ID = rows->FieldByName("ID").AsInteger();
    group.Name = rows->FieldByName("NAME").AsString();
  }
}

void TFormZentrixMain::LoadAccessZones() {
  auto rows = NewQuery(qdbCommand_, res::kSqlAccessZones);
  client::OpenQuery(*rows);
  // Zones are appended to the groups that LoadAccessGroups has just loaded; the group marked as
  // having no zones is skipped.
  for (const auto& group : Domain().AccessGroups) {
    if (group->ID == serverdb::kGroupWithoutZones) continue;
    // The one zone query is reused by filtering it by group ID.
    rows->SetFilter(platform::Format(res::kFilterGroupId, {group->ID}));
    rows->SetFiltered(true);
    for (rows->First(); !rows->Eof(); rows->Next()) {
      model::TAccessZone& zone = group->Zones.Add();
      zone.Index = rows->FieldByName("INDEX").AsInteger();
      zone.TimeID = rows->FieldByName("TIMEID").AsInteger();
      zone.Name = rows->FieldByName("NAME").AsString();
    }
  }
}

void TFormZentrixMain::LoadDepartments() {
  auto rows = NewQuery(qdbCommand_, res::kSqlDepartments);
  const auto& info = params_->GetSecurityInfo();
  // An operator bound to a company sees only its departments. The query gets the company clause as
  // a second line, with the company bound as a parameter.
  if (info && !info->Company.empty()) {
    rows->SetSQL(std::vector<std::string>{std::string(res::kSqlDepartments),
                                          std::string(res::kSqlDepartmentsOfCompany)});
    SetQueryParam(*rows, std::string(res::kCompanyParam), info->Company, platform::ftString);
  }
  client::OpenQuery(*rows);
  std::vector<TDepartmentItem> departments;
  for (rows->First(); !rows->Eof(); rows->Next())
    departments.push_back({rows->FieldByName("NAME").AsString(),
                           {rows->FieldByName("ID").AsInteger(),
                            rows->FieldByName("GROUPID").AsInteger()}});
  FillDepartments(departments);
}

void TFormZentrixMain::LoadEmployees() {
  const auto& info = params_->GetSecurityInfo();
  std::string where(res::kSqlEmployeesAll);
  bool byCompany = false;
  // A restricted operator sees the employees of their owner, and an operator with a company sees
  // that company's employees. With neither, or without a login, every employee is read.
  if (info && info->Restricted) {
    where = platform::Format(res::kSqlEmployeesOfOperator, {info->OwnerID});
    byCompany = true;
  } else if (info && !info->Company.empty()) {
    where = res::kSqlEmployeesOfCompany;
    byCompany = true;
  }
  client::TQTable rows;
  rows.SetQDBCommand(&qdbCommand_);
  rows.SetSQL(platform::Format(res::kSqlEmployees, {where}));
  // The company parameter is bound in both limited cases, the restricted one included.
  if (byCompany)
    SetQueryParam(rows, std::string(res::kCompanyParam), info->Company, platform::ftString);
  client::OpenQuery(rows);

  model::TEmployeeList& employees = Domain().Employees;
  employees.Clear();
  const model::TAccessGroups& groups = Domain().AccessGroups;
  // The schedule and flag fields are fetched once and read again for each row.
  platform::TField& schedule = rows.FieldByName("SCHEDULE");
  platform::TField& spack = rows.FieldByName("SPACK");
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const int32_t section = rows.FieldByName("SECTION").AsInteger();
    const auto department =
        std::find_if(departments_.begin(), departments_.end(),
                     [section](const model::TDivisionInfo& d) { return d.ID == section; });
    // -1 marks an employee whose section is not among the loaded departments.
    const int32_t departmentGroup = department == departments_.end() ? -1 : department->GroupID;
    const std::string fio = rows.FieldByName("FIO").AsString();
    // With no schedule of its own and no department group there is nothing to plan by, so the
    // employee is logged as an error and skipped.
    if (schedule.IsNull() && departmentGroup == -1) {
      AddProtocolMessage(mkError, platform::Format(res::kEmployeeWithoutSchedule, {fio}));
      continue;
    }
    auto employee = std::make_shared<model::TEmployee>();
    employee->ID = rows.FieldByName("ID").AsInteger();
    employee->TabNumber = rows.FieldByName("TABNUMBER").AsInteger();
    employee->FIO = fio;
    employee->FullFIO = rows.FieldByName("FULLFIO").AsString();
    employee->Section = section;
    employee->DepName = rows.FieldByName("DEPNAME").AsString();
    employee->Company = rows.FieldByName("COMPANY").AsString();
    const int32_t flags = spack.AsInteger();
    employee->FreeWorkPlan = (flags & serverdb::kSpackFreeWorkPlan) != 0;
    employee->OverDayForbidden = (flags & serverdb::kSpackOverDayForbidden) != 0;
    const int32_t own = schedule.AsInteger();
    // An own schedule of 0 falls back to the department's group, which may be -1.
    employee->Schedule = own != 0 ? own : departmentGroup;
    const int index = groups.IndexOfID(employee->Schedule);
    // The schedule must name a loaded group that has zones. The group that LoadAccessZones skips,
    // for example, rejects the employee.
    if (index < 0 || groups.Items(index).Zones.Empty()) {
      AddProtocolMessage(mkError, platform::Format(res::kEmployeeBadSchedule, {fio}));
      continue;
    }
    employees.Add(std::move(employee));
  }
}

void TFormZentrixMain::SetQueryParam(client::TQTable& table, const std::string& name,
                                     const std::string& value, platform::TFieldType type) {
  // The named parameter becomes an input of the given type, with the value passed as a string
  // variant.
  platform::TParam& param = table.Params().ParamByName(name);
  param.ParamType = platform::ptInput;
  param.DataType = type;
  param.SetValue(platform::Variant::String(value));
}

// ---------------------------------------------------------------------------------------------
// The way back

void TFormZentrixMain::DisconnectExecute() {
  try {
    // Lets the client go first, then collapses the panel and disables its toggle.
    qclient_->SetActive(false);
    params_->SetConnected(false);
    CollapsePanel();
    HideShowPanelImage->setEnabled(false);
  } catch (...) {
    ShowUnexpectedErrorBox(this, std::string(res::kOperationDisconnect),
                           std::string(res::kMainWindowName), model::CurrentExceptionText());
  }
  // Runs even after an error box, so the actions follow whatever state resulted.
  UpdateActions();
}

void TFormZentrixMain::QClientDisConnect() {
  // Still active: the link dropped by itself rather than being let go.
  if (qclient_->Active()) PlaySoundEvent(kLostLinkSound);
  // Runs both for a dropped link and for a deliberate disconnect, and returns the window to its
  // unconnected state.
  qclient_->SetActive(false);
  params_->SetConnected(false);
  CollapsePanel();
  // Empties status panels 1 to 4.
  for (int panel = 1; panel <= 4; ++panel) SetStatusPanelText(panel, std::string());
  SetGripEnabled(false);
  // Undoes what a complete connect allowed: no floating, and the toolbar docked back on the left.
  ReportParamsToolBar->setFeatures(ReportParamsToolBar->features() &
                                   ~QDockWidget::DockWidgetFloatable);
  ReportParamsToolBar->setFloating(false);
  addDockWidget(Qt::LeftDockWidgetArea, ReportParamsToolBar);
  UpdateActions();
}

void TFormZentrixMain::QDBEventEventProc(client::PQRecordEvent event) {
  // Only a change of the database parameters is acted on; it is logged as an error and the client
  // is let go.
  if (!event || event->EventType != client::evDBParamsChanged) return;
  AddProtocolMessage(mkError, std::string(res::kDBParamsChanged));
  qclient_->SetActive(false);
}

}  // namespace app
