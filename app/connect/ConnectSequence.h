#pragma once
// The connect sequence: the link to the server, its version, the operator login, the upgrade of
// the absence-reasons table and the organisation's lists, each stage on the progress bar; and the
// way back: disconnecting, a lost link and the server's order to let go. It holds the client with
// its connection factory, its command and its event component. The organisation is loaded by the
// model's one loader (model/DomainLoader.h), stage by stage, for the logged-in operator. It fills
// the parameter panel, tells the protocol, and tells the frame by signals what became of the link,
// with the texts the status bar shows of the server and the operator.
#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/common/ProtocolSink.h"
#include "app/common/QtDispatcher.h"
#include "client/UQClient.h"
#include "client/UQCommand.h"
#include "client/USarvelTCPConnection.h"

class QWidget;

namespace client {
class TQTable;
}
namespace model {
class IProgressBar;
class TProgramParamsUrv;
}  // namespace model

namespace app {

class TParamsPanel;

// The server as the settings name it: a host (empty: this computer), or "host:port" for a port
// other than the protocol's default.
struct TServerAddress {
  std::string Host;
  uint16_t Port = 0;
};
TServerAddress ParseServerAddress(const std::string& name);

class TConnectSequence : public QObject {
  Q_OBJECT
 public:
  static constexpr int kConnectPolls = 16;
  static constexpr int kRequiredServerBuild = 31;

  // Boxes and the login dialog stand over the owner; the sequence reads and sets the connection's
  // parameters, fills the panel and tells its progress and problems to the protocol.
  TConnectSequence(QWidget* owner, model::TProgramParamsUrv& params, TParamsPanel& panel,
                   IProtocolInterface& protocol);
  ~TConnectSequence() override;

  client::TQClient& QClient() { return *qclient_; }
  client::TQDBCommand& QDBCommand() { return qdbCommand_; }
  client::TSarvelTCPClientConnectionFactory& TCPLink() { return tcpLink_; }
  TQtDispatcher& Dispatcher() { return dispatcher_; }
  // The sequence is under way (it holds the window's lists and the client).
  bool Connecting() const { return connecting_; }
  // The pause between two looks at the client's connected state.
  std::chrono::milliseconds ConnectPollInterval{200};

  void ConnectExecute();
  // Activates the client and waits for a link; false (after the box) when none comes.
  bool ConnectToServer();
  bool IsServerBuildSupported() const { return ServerBuild >= kRequiredServerBuild; }
  bool IsAuthorizationNeeded();
  // False when the operator gave up the login.
  bool AuthorizeUser();
  void UpgradeReasonTable();
  void DisconnectExecute();
  // The client lost its link, or the program let it go. A link lost while the program was
  // connected puts one error line with the reason into the protocol, and the status bar says so
  // until the program is connected again.
  void QClientDisConnect();
  // The client's error report (its OnError). The errors of a link that fails come just before
  // the lost link's notice, which names them; any other goes to the protocol on its own once
  // kClientErrorWaitMs have passed without that notice.
  void QClientError(const std::string& text);
  static constexpr int kClientErrorWaitMs = 1000;
  // Server event 10: the database's parameters changed, the connection is closed.
  void QDBEventEventProc(client::PQRecordEvent event);

  // Server identity, filled by the connect sequence.
  uint8_t ServerType = 0, ServerMajor = 0, ServerMinor = 0;
  uint16_t ServerBuild = 0;

 signals:
  // The sequence starts (true) or has ended (false), however it ended.
  void Running(bool running);
  // The client's link is up; the sequence goes on with the server's version and the login.
  void LinkUp();
  // Every stage passed: the program is connected, its panel expanded.
  void Connected();
  // The login put in an operator other than the one before it (another person, other rights or
  // another company; no login counts as an operator of its own): what was opened under the one
  // before is not for him.
  void OperatorChanged();
  // The link dropped by itself, not let go by the program; told after the protocol's lines on it.
  // connected: the program was connected by it (not still on its way through the sequence).
  void LinkLost(bool connected);
  // The disconnect action lets the client go: the program is no longer connected; the client's
  // notice that it has gone follows (Disconnected).
  void Disconnecting();
  // The client is let go after a lost link or a disconnect: the program is disconnected, and
  // what was said of the server and the operator no longer holds.
  void Disconnected();
  // What the status bar says of the server (its address and version) once the link is up.
  void ServerNamed(const std::string& text);
  // What it says of the operator's rights and company once the login is decided.
  void OperatorNamed(const std::string& rights, const std::string& company);

 private:
  // The stages from the build check to the people list; false when one ended the sequence.
  bool RunStages(model::IProgressBar* bar);
  // An older server than the program needs: the user decides whether to go on.
  bool ConfirmServerBuild();
  // A stage of the organisation's loading: its failure shows the stage's box and lets the client
  // go.
  bool LoadStage(std::string_view name, const std::function<void()>& load);
  // A table of the sequence's command with one statement.
  std::unique_ptr<client::TQTable> NewQuery(std::string_view sql);
  // The state of a finished sequence: the panel expanded, its grip on, the program connected.
  void ShowConnected();
  // The client's errors not yet told, each as a protocol line of its own.
  void FlushClientErrors();

  QWidget* owner_;
  model::TProgramParamsUrv& params_;
  TParamsPanel& panel_;
  IProtocolInterface& protocol_;
  TQtDispatcher dispatcher_;
  client::TSarvelTCPClientConnectionFactory tcpLink_;
  std::unique_ptr<client::TQClient> qclient_;
  client::TQDBCommand qdbCommand_;
  client::TQEvent qdbEvent_;
  bool connecting_ = false;
  std::vector<std::string> clientErrors_;  // not yet told, without repeats
  QTimer clientErrorTimer_;
};

}  // namespace app
