// The connect sequence's stages as the user sees them, the link to the server with its version,
// the operator login, and the way back.
#include "app/connect/ConnectSequence.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <exception>
#include <stdexcept>
#include <tuple>

#include "app/common/AppGlobals.h"
#include "app/common/MessageBox.h"
#include "app/connect/DialogAuthorizeUnit.h"
#include "client/UQTable.h"
#include "model/DomainLoader.h"
#include "model/ErrorText.h"
#include "model/uparams.h"
#include "platform/TextFormat.h"
#include "resources/AppStrings.h"
#include "resources/ClientStrings.h"
#include "resources/ServerDatabase.h"

namespace app {

namespace serverdb = res::serverdb;

namespace {

constexpr uint8_t kVersionReplyBytes = 5;

// Waits while the event loop runs, so that the window stays alive and the client's notices
// arrive.
void WaitProcessingEvents(std::chrono::milliseconds pause) {
  QEventLoop loop;
  QTimer::singleShot(pause, &loop, &QEventLoop::quit);
  loop.exec();
}

void ProcessEvents() { QCoreApplication::processEvents(); }

// The same operator with the same rights and company; none (no login) only equals none.
bool SameOperator(const model::TSecurityInfo* a, const model::TSecurityInfo* b) {
  if (!a || !b) return a == b;
  return a->OwnerID == b->OwnerID && a->FIO == b->FIO && a->Restricted == b->Restricted &&
         a->Company == b->Company;
}

void ShowStageBox(QWidget* parent, res::Text stage, const std::string& error) {
  MessageBox(parent, {platform::Format(res::kStageFailed, {stage, error}),
                      std::string(res::kCaptionHealthCheck), TBoxIcon::Error});
}

// The server as the settings name it: a host (empty: this computer), or "host:port" for a port
// other than the protocol's default.
struct TServerAddress {
  std::string Host;
  uint16_t Port = 0;
};

TServerAddress ParseServerAddress(const std::string& name) {
  using Link = client::TSarvelTCPClientConnectionFactory;
  TServerAddress address{name.empty() ? std::string(Link::kDefaultIPAddress) : name,
                         Link::kDefaultPort};
  // "host:port" names a port of its own; a name with more colons is left to the resolver.
  const size_t colon = address.Host.find(':');
  if (colon == std::string::npos || address.Host.find(':', colon + 1) != std::string::npos)
    return address;
  const std::string digits = address.Host.substr(colon + 1);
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

}  // namespace

TConnectSequence::TConnectSequence(QWidget* owner, model::TProgramParamsUrv& params,
                                   IProtocolInterface& protocol)
    : owner_(owner),
      params_(params),
      protocol_(protocol),
      qclient_(std::make_unique<client::TQClient>(dispatcher_)) {
  qclient_->SetConnectionFactory(&tcpLink_);
  qclient_->SetClientType(client::TClientType::WorkTimes);
  qclient_->OnConnect = [this](client::TQClient&) { emit LinkUp(); };
  qclient_->OnDisconnect = [this](client::TQClient&) { QClientDisConnect(); };
  qclient_->OnError = [this](client::TQClient&, const std::string& text) { QClientError(text); };
  clientErrorTimer_.setSingleShot(true);
  clientErrorTimer_.setInterval(kClientErrorWaitMs);
  QObject::connect(&clientErrorTimer_, &QTimer::timeout, [this] { FlushClientErrors(); });
  qdbCommand_.SetQClient(qclient_.get());
  qdbEvent_.OnEventProc = [this](client::PQRecordEvent event) { QDBEventEventProc(event); };
  qdbEvent_.SetQClient(qclient_.get());
}

TConnectSequence::~TConnectSequence() {
  qdbCommand_.SetQClient(nullptr);
  qdbEvent_.SetQClient(nullptr);
  qclient_.reset();
}

// ---------------------------------------------------------------------------------------------
// The sequence

void TConnectSequence::ConnectExecute() {
  if (connecting_) return;
  connecting_ = true;
  emit Running(true);
  model::IProgressBar* bar = progress_;
  try {
    if (bar) {
      bar->SetMax(kProgressSteps);
      bar->SetPosition(bar->Min());
      bar->SetVisible(true);
    }
    if (ConnectToServer() && RunStages(bar)) {
      params_.SetConnected(true);
      emit Connected();
    }
  } catch (...) {
    ShowStageBox(owner_, res::kStageUnknown, model::CurrentExceptionText());
    qclient_->SetActive(false);
  }
  // The sequence may have been handed another bar meanwhile (the splash gone, the window shown).
  if (bar && bar == progress_) bar->SetVisible(false);
  connecting_ = false;
  emit Running(false);
}

bool TConnectSequence::RunStages(model::IProgressBar* bar) {
  if (!ConfirmServerBuild()) return false;
  Pass(csBuildAccepted, bar);
  if (!AuthorizeUser()) {
    qclient_->SetActive(false);
    return false;
  }
  Pass(csLoggedIn, bar);
  // A failed upgrade is only reported: the reports can do without the new columns.
  try {
    UpgradeReasonTable();
  } catch (...) {
    ShowStageBox(owner_, res::kStageReasons, model::CurrentExceptionText());
  }
  Pass(csReasonsChecked, bar);
  model::TDomainLoader loader(
      qdbCommand_, Domain(),
      [this](uint8_t kind, const std::string& text) { protocol_.AddMessage(kind, text); },
      params_.GetSecurityInfo());
  // The loader's stages are the sequence's from the time windows to the employees.
  static_assert(std::tuple_size_v<decltype(model::TDomainLoader::kStages)> ==
                csLoaded - csTimeWindows);
  int stage = csTimeWindows;
  for (const model::TDomainLoader::TStage& load : model::TDomainLoader::kStages) {
    if (!LoadStage(load.Name, [&] { (loader.*load.Load)(); })) return false;
    Pass(static_cast<TStage>(stage++), bar);
  }
  Pass(csLoaded, bar);
  return true;
}

void TConnectSequence::Pass(TStage stage, model::IProgressBar* bar) {
  emit StagePassed(stage);
  if (bar) bar->StepIt();
  ProcessEvents();
}

bool TConnectSequence::LoadStage(std::string_view name, const std::function<void()>& load) {
  try {
    load();
  } catch (...) {
    ShowStageBox(owner_, name, model::CurrentExceptionText());
    qclient_->SetActive(false);
    return false;
  }
  return true;
}

bool TConnectSequence::ConfirmServerBuild() {
  if (IsServerBuildSupported()) return true;
  const std::string server =
      ServerBuild == 0
          ? std::string(res::kBuildUnknown)
          : platform::Format(res::kBuildKnown, {ServerMajor, ServerMinor, ServerBuild});
  const TBoxResult answer = MessageBox(
      owner_, {platform::Format(res::kBuildQuestion, {server, kRequiredServerBuild}),
               std::string(res::kCaptionHealthCheck), TBoxIcon::Warning, TBoxButtons::YesNo, true});
  if (answer == TBoxResult::Yes) return true;
  qclient_->SetActive(false);
  return false;
}

bool TConnectSequence::ConnectToServer() {
  try {
    // The notices of the last deactivation are still on their way: they must not reach the new
    // connection and close it.
    ProcessEvents();
    qclient_->SetClientName(params_.GetUserName());
    qclient_->SetPassWord(params_.GetUserPass());
    const TServerAddress address = ParseServerAddress(params_.GetServerName());
    tcpLink_.SetIPAddress(address.Host);
    tcpLink_.SetPort(address.Port);
    qclient_->SetActive(true);

    // Gives up with a box that says why: no server, or a server that refused the password (a
    // wrong password must not look like a server that is not there).
    const auto giveUp = [this](res::Text text) {
      qclient_->SetActive(false);
      MessageBox(owner_, {std::string(text), std::string(res::kCaptionError), TBoxIcon::Error});
      if (owner_) {
        owner_->raise();
        owner_->activateWindow();
      }
      return false;
    };
    for (int waits = 0; !qclient_->Connected();) {
      WaitProcessingEvents(ConnectPollInterval);
      if (qclient_->LoginRefused()) return giveUp(res::kLoginRefused);
      if (++waits >= kConnectPolls && !qclient_->Connected())
        return giveUp(res::kServerUnreachable);
    }

    client::PQPacket reply = qdbCommand_.Execute(client::pkServerVersion);
    // Connected counts from before the login: no answer may mean the login was refused.
    if (!reply && qclient_->LoginRefused()) return giveUp(res::kLoginRefused);
    if (reply) {
      // A reply too short to hold the version counts as none.
      const auto payload = reply->Payload();
      if (reply->Kind() == client::pkServerVersionReply && payload.size() >= kVersionReplyBytes) {
        ServerType = payload[0];
        ServerMajor = payload[1];
        ServerMinor = payload[2];
        ServerBuild = static_cast<uint16_t>(payload[3] | (payload[4] << 8));
      }
    }
    std::string status = platform::Format(res::kServerStatus, {tcpLink_.IPAddress()});
    if (ServerBuild != 0) {
      const res::Text code = ServerType < res::kServerTypeCodes.size()
                                 ? res::kServerTypeCodes[ServerType]
                                 : res::kServerTypeUnknown;
      status +=
          platform::Format(res::kServerVersion, {code, ServerMajor, ServerMinor, ServerBuild});
    } else {
      status += res::kServerNoVersion;
    }
    emit ServerNamed(status);
    return true;
  } catch (...) {
    const std::string error = model::CurrentExceptionText();
    qclient_->SetActive(false);
    throw std::runtime_error(platform::Format(res::kConnectFailed, {error}));
  }
}

// ---------------------------------------------------------------------------------------------
// Operator login

bool TConnectSequence::IsAuthorizationNeeded() {
  auto table = client::NewQuery(qdbCommand_, res::kSqlLoginTrigger);
  client::OpenQuery(*table);
  if (table->IsEmpty()) return true;
  table->First();
  return (table->FieldByName("VALUE").AsInteger() & 0xFF) != serverdb::kSysParamNoLoginValue;
}

bool TConnectSequence::AuthorizeUser() {
  params_.SetAuthorized(false);
  const std::shared_ptr<const model::TSecurityInfo> before = params_.GetSecurityInfo();
  if (!IsAuthorizationNeeded()) {
    // An operator of an earlier connection has no say on this server.
    params_.SetSecurityInfo(nullptr);
    protocol_.AddMessage(mkWarning, std::string(res::kStartedWithoutLogin));
    emit OperatorNamed(std::string(res::kRightsFull), std::string(res::kNoCompany));
    if (before) emit OperatorChanged();
    return true;
  }
  std::shared_ptr<const model::TSecurityInfo> info;
  {
    TDialogAuthorize dialog(owner_);
    dialog.Command = &qdbCommand_;
    dialog.Protocol = &protocol_;
    if (dialog.exec() != QDialog::Accepted || !dialog.SecurityInfo) return false;
    info = dialog.SecurityInfo;
  }
  params_.SetSecurityInfo(info);
  emit OperatorNamed(std::string(info->Restricted ? res::kRightsRestricted : res::kRightsFull),
                     info->Company.empty() ? std::string(res::kNoCompany)
                                           : platform::Format(res::kCompany, {info->Company}));
  protocol_.AddMessage(mkInformation,
                       platform::Format(res::kOperatorLoggedIn,
                                        {info->FIO, info->Restricted ? res::kWithRestrictedRights
                                                                     : res::kWithFullRights}));
  params_.SetAuthorized(true);
  if (!SameOperator(before.get(), info.get())) emit OperatorChanged();
  return true;
}

// ---------------------------------------------------------------------------------------------
// The way back

void TConnectSequence::DisconnectExecute() {
  try {
    qclient_->SetActive(false);
    params_.SetConnected(false);
    emit Disconnecting();
  } catch (...) {
    ShowUnexpectedErrorBox(owner_, std::string(res::kOperationDisconnect),
                           std::string(res::kMainWindowName), model::CurrentExceptionText());
  }
}

void TConnectSequence::QClientError(const std::string& text) {
  if (text.empty()) return;
  // Every link of a connection that fails may tell the same failure.
  if (std::find(clientErrors_.begin(), clientErrors_.end(), text) == clientErrors_.end())
    clientErrors_.push_back(text);
  clientErrorTimer_.start();
}

void TConnectSequence::FlushClientErrors() {
  clientErrorTimer_.stop();
  std::vector<std::string> errors;
  errors.swap(clientErrors_);
  for (const std::string& text : errors)
    protocol_.AddMessage(mkError, platform::Format(res::kClientError, {text}));
}

void TConnectSequence::QClientDisConnect() {
  // Still active: the link dropped by itself rather than being let go.
  const bool dropped = qclient_->Active();
  const bool connected = params_.GetConnected();
  if (dropped && connected) {
    std::string reason;
    for (const std::string& text : clientErrors_)
      reason += (reason.empty() ? "" : std::string(res::kLinkReasonSeparator)) + text;
    clientErrors_.clear();
    // The client lets a silent server go without an error of its own.
    if (reason.empty()) reason = res::kLinkSilent;
    protocol_.AddMessage(mkError, platform::Format(res::kLinkLost, {reason}));
  }
  // Errors of a connection that never was the program's (a refused login) are told as they are.
  FlushClientErrors();
  // Told after the lines that say why: a sound that cannot be played says so after them.
  if (dropped) emit LinkLost(connected);
  qclient_->SetActive(false);
  params_.SetConnected(false);
  emit Disconnected();
}

void TConnectSequence::QDBEventEventProc(client::PQRecordEvent event) {
  if (!event || event->EventType != client::evDBParamsChanged) return;
  protocol_.AddMessage(mkError, std::string(res::kDBParamsChanged));
  qclient_->SetActive(false);
}

}  // namespace app
