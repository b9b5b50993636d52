#pragma once
// The connect sequence, a service of the frame: the link to the server, its version, the operator
// login, the upgrade of the absence-reasons table and the organisation's lists, each stage a step
// of the progress bar it is handed; and the way back: disconnecting, a lost link and the server's
// order to let go. It holds the client with its connection factory, its command and its event
// component; the organisation is loaded by the model's one loader (model/DomainLoader.h), stage by
// stage, for the logged-in operator. It tells the protocol its progress and problems, and tells
// by signals the stages it passes, the state of the link and the texts the status bar shows of
// the server and the operator; the frame and the panel react.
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

namespace model {
class IProgressBar;
class TProgramParamsUrv;
}  // namespace model

namespace app {

class TConnectSequence : public QObject {
  Q_OBJECT
 public:
  static constexpr int kConnectPolls = 16;
  static constexpr int kRequiredServerBuild = 31;
  static constexpr int kClientErrorWaitMs = 1000;

  // The stages the sequence passes once the link is up, in order; each is one step of its
  // progress bar.
  enum TStage : int {
    csBuildAccepted,   // the server's build is new enough, or the user goes on with it
    csLoggedIn,        // the operator is logged in, or the server asks for no login
    csReasonsChecked,  // the absence-reasons table is up to date, or its upgrade was told of
    csTimeWindows,     // the organisation's lists, each loaded, in the loader's order
    csAccessGroups,
    csAccessZones,
    csDepartments,
    csEmployees,
    csLoaded,  // every list is loaded
  };
  // The steps of the progress bar, one a stage.
  static constexpr int kProgressSteps = csLoaded + 1;

  // Boxes and the login dialog stand over the owner; the sequence reads and sets the connection's
  // parameters and tells its progress and problems to the protocol.
  TConnectSequence(QWidget* owner, model::TProgramParamsUrv& params, IProtocolInterface& protocol);
  ~TConnectSequence() override;

  client::TQClient& QClient() { return *qclient_; }
  client::TQDBCommand& QDBCommand() { return qdbCommand_; }
  client::TSarvelTCPClientConnectionFactory& TCPLink() { return tcpLink_; }
  // The progress bar that the sequence shows and steps from its next start; none shows nothing.
  void SetProgressBar(model::IProgressBar* bar) { progress_ = bar; }
  // The sequence is under way (it holds the window's lists and the client).
  bool Connecting() const { return connecting_; }
  // The pause between two looks at the client's connected state.
  std::chrono::milliseconds ConnectPollInterval{200};

  // The connect action: the whole sequence, its failures shown in boxes that name the stage.
  void ConnectExecute();
  // The disconnect action: the client is let go; Disconnected follows with the client's notice.
  void DisconnectExecute();

 signals:
  // The sequence starts (true) or has ended (false), however it ended.
  void Running(bool running);
  // The client's link is up; the sequence goes on with the server's version and the login.
  void LinkUp();
  // A stage has passed; its step of the progress bar follows.
  void StagePassed(TStage stage);
  // Every stage passed: the program is connected.
  void Connected();
  // The login put in an operator other than the one before it (another person, other rights or
  // another company; no login counts as an operator of its own): what was opened under the one
  // before is not for him.
  void OperatorChanged();
  // What the status bar says of the server (its address and version) once the link is up.
  void ServerNamed(const std::string& text);
  // What it says of the operator's rights and company once the login is decided.
  void OperatorNamed(const std::string& rights, const std::string& company);
  // The link dropped by itself, not let go by the program; told after the protocol's lines on it.
  // connected: the program was connected by it (not still on its way through the sequence).
  void LinkLost(bool connected);
  // The disconnect action lets the client go: the program is no longer connected; the client's
  // notice that it has gone follows (Disconnected).
  void Disconnecting();
  // The client is let go after a lost link or a disconnect: the program is disconnected, and
  // what was said of the server and the operator no longer holds.
  void Disconnected();

 private:
  // The stages from the build check to the people list; false when one ended the sequence.
  bool RunStages(model::IProgressBar* bar);
  // Tells that the stage has passed, then steps the bar and lets the pending events run.
  void Pass(TStage stage, model::IProgressBar* bar);
  // Activates the client and waits for a link; false (after the box) when none comes.
  bool ConnectToServer();
  bool IsServerBuildSupported() const { return ServerBuild >= kRequiredServerBuild; }
  // An older server than the program needs: the user decides whether to go on.
  bool ConfirmServerBuild();
  bool IsAuthorizationNeeded();
  // False when the operator gave up the login.
  bool AuthorizeUser();
  void UpgradeReasonTable();
  // A stage of the organisation's loading: its failure shows the stage's box and lets the client
  // go.
  bool LoadStage(std::string_view name, const std::function<void()>& load);
  // The client lost its link, or the program let it go. A link lost while the program was
  // connected puts one error line with the reason into the protocol.
  void QClientDisConnect();
  // The client's error report (its OnError). The errors of a link that fails come just before
  // the lost link's notice, which names them; any other goes to the protocol on its own once
  // kClientErrorWaitMs have passed without that notice.
  void QClientError(const std::string& text);
  // The client's errors not yet told, each as a protocol line of its own.
  void FlushClientErrors();
  // Server event 10: the database's parameters changed, the connection is closed.
  void QDBEventEventProc(client::PQRecordEvent event);

  QWidget* owner_;
  model::TProgramParamsUrv& params_;
  IProtocolInterface& protocol_;
  model::IProgressBar* progress_ = nullptr;
  TQtDispatcher dispatcher_;
  client::TSarvelTCPClientConnectionFactory tcpLink_;
  std::unique_ptr<client::TQClient> qclient_;
  client::TQDBCommand qdbCommand_;
  client::TQEvent qdbEvent_;
  bool connecting_ = false;
  std::vector<std::string> clientErrors_;  // not yet told, without repeats
  QTimer clientErrorTimer_;
  // The server's identity, from its answer to the version request.
  uint8_t ServerType = 0, ServerMajor = 0, ServerMinor = 0;
  uint16_t ServerBuild = 0;
};

}  // namespace app
