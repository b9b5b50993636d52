#pragma once
// What the tests of the connect sequence share: a stand-in server with the demo organisation, a
// helper that answers the login dialog as a user would, a progress bar that records what it is
// asked, the sequence built without the main window with what it tells recorded, and a main
// window pointed at the server with its sounds recorded.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/common/AppGlobals.h"
#include "app/common/SoundEvents.h"
#include "app/connect/ConnectSequence.h"
#include "app/connect/DialogAuthorizeUnit.h"
#include "app/mainwindow/FormMainUnit.h"
#include "app/mainwindow/MainActions.h"
#include "app/paramspanel/ParamsPanel.h"
#include "app/protocol/FormLogger.h"
#include "app/protocol/ProtocolRouter.h"
#include "model/uparams.h"
#include "common/DemoDomain.h"
#include "platform/DateTime.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ModalAnswer.h"
#include "tests/app/WindowProbes.h"
#include "testserver/DemoDatabase.h"
#include "testserver/Loopback.h"
#include "testserver/QueryHandler.h"

namespace app {

// The demo organisation on a stand-in server: a small log is enough for the loading.
inline std::unique_ptr<testserver::StandInServer> DemoServer(testserver::ServerOptions options = {}) {
  auto server = std::make_unique<testserver::StandInServer>(":memory:", false, std::move(options));
  testserver::DemoOptions demo;
  demo.Employees = 40;
  demo.Days = 2;
  demo.From = platform::Today() - demo.Days;
  testserver::GenerateDemoDatabase(server->Engine().Handle(), demo);
  return server;
}

// A demo server that asks for no login.
inline std::unique_ptr<testserver::StandInServer> OpenServer(testserver::ServerOptions options = {}) {
  auto server = DemoServer(std::move(options));
  server->Exec("UPDATE SYSPARAM SET VALUE = 1 WHERE ID = 201");
  return server;
}

// The server cuts every packet it writes from now on and closes the link.
inline testserver::Faults CutLinks() {
  testserver::Faults faults;
  faults.CloseAfterBytes = 0;
  return faults;
}

// The server loses its links on the way to the departments' answer, in the middle of the loading.
inline void CutLinksAtTheDepartments(testserver::StandInServer& server) {
  server.Server().SetRequestHandler(client::pkQuery, [&server](const testserver::Request& r) {
    const auto payload = r.Packet.Payload();
    const std::string text(payload.begin(), payload.end());
    if (text.find("PDIVISION, PLIST") != std::string::npos) server.Server().SetFaults(CutLinks());
    return testserver::QueryReplyPackets(server.Engine(), payload);
  });
}

// Points the sequence at an address whose server has gone (nobody listens there), and lets it
// look for the server quickly.
inline void PointAtAGoneServer(TConnectSequence& sequence, model::TProgramParamsUrv& params) {
  std::string address;
  {
    testserver::StandInServer gone;
    address = gone.Address();
  }
  sequence.ConnectPollInterval = std::chrono::milliseconds(10);
  params.SetServerName(address);
}

// The ways a connected program comes to be disconnected: the user disconnects, the server says
// that the database's parameters changed (event 10), the link is lost.
enum class TWayBack { Disconnect, Event10, LostLink };

// The server's part of the way back; a disconnect is the program's alone.
inline void ServerLetsGo(testserver::StandInServer& server, TWayBack how) {
  if (how == TWayBack::LostLink) server.Server().SetFaults(CutLinks());
  if (how != TWayBack::Event10) return;
  const auto sessions = server.Server().Sessions();
  ASSERT_EQ(sessions.size(), 1u);
  ASSERT_TRUE(server.Server().PushEvent(sessions[0], client::evDBParamsChanged));
}

// The company of the demo's operator with full rights.
inline std::string AdminCompany(testserver::StandInServer& server) {
  std::string company;
  testcommon::detail::ForEachRow(
      server.Engine().Handle(),
      "SELECT COMPANY FROM PLIST WHERE ID = (SELECT OWNER FROM PMARK WHERE CONFIG = 2048)",
      [&](sqlite3_stmt* s) { company = testcommon::detail::Text(s, 0); });
  return company;
}

// Answers the login dialog as a user would: types the passwords in turn, pressing Ok after each,
// and presses Cancel when none is left while the dialog is still open.
class LoginAnswerer {
 public:
  explicit LoginAnswerer(std::vector<std::string> passwords = {})
      : answer_([this, passwords](TDialogAuthorize& dialog) {
          OkEnabledAtFirst = dialog.Authorize->isEnabled();
          for (const std::string& password : passwords) {
            dialog.PassWord->setText(QString::fromStdString(password));
            ++Tries;
            dialog.Authorize->click();
            if (!dialog.isVisible()) return;
            ++StayedOpen;
          }
          dialog.Cancel->click();
        }) {}

  bool Asked() const { return answer_.Answered(); }

  int Tries = 0;                 // passwords typed
  int StayedOpen = 0;            // tries after which the dialog was still there
  bool OkEnabledAtFirst = true;  // the Ok button before anything was typed

 private:
  ModalAnswer<TDialogAuthorize> answer_;
};

// A progress bar that counts what it is asked.
class RecordingProgressBar : public model::IProgressBar {
 public:
  int Min() const override { return 0; }
  void SetMax(int max) override { Max = max; }
  void SetPosition(int position) override { Position = position; }
  void StepIt() override { ++Steps; }
  void SetVisible(bool visible) override {
    Visible = visible;
    if (visible) ++Shown;
  }
  int Max = 0, Position = -1, Steps = 0, Shown = 0;
  bool Visible = false;
};

// The lists the connect sequence fills, emptied.
inline void ClearDomain() {
  Domain().Employees.Clear();
  Domain().AccessGroups.Clear();
  Domain().TimeWindows.Clear();
  Domain().Departments.clear();
}

// The connect sequence built without the main window, as the frame builds it: an owner for its
// boxes and the login dialog, the parameters, a protocol and a progress bar that record what they
// are told; what the sequence tells by its signals is kept in order, in words.
class SequenceTest : public CleanSettingsTest {
 protected:
  void SetUp() override {
    CleanSettingsTest::SetUp();
    ClearDomain();
    owner.resize(800, 600);
    sequence = std::make_unique<TConnectSequence>(&owner, params, protocol);
    sequence->SetProgressBar(&bar);
    Record(*sequence);
    owner.show();
  }
  void TearDown() override {
    sequence.reset();
    params = model::TProgramParamsUrv();
    protocol.Lines.clear();
    told.clear();
    bar = {};
    ClearDomain();
  }

  // Runs the connect action to its end against the server.
  void Connect(testserver::StandInServer& server) {
    params.SetServerName(server.Address());
    sequence->ConnectExecute();
  }

  // Waits until the client's notices (a disconnect above all) have run.
  bool WaitDisconnected() {
    return WaitFor([&] { return !sequence->QClient().Active() && !params.GetConnected(); });
  }

  std::vector<std::string> ProtocolTexts() const {
    std::vector<std::string> texts;
    for (const auto& line : protocol.Lines) texts.push_back(line.Text);
    return texts;
  }
  bool ProtocolHas(const std::string& text) const {
    const auto texts = ProtocolTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  // What was told, but the link coming up, whose notice may come a little earlier or later.
  std::vector<std::string> ToldButLinkUp() const {
    std::vector<std::string> rest;
    std::copy_if(told.begin(), told.end(), std::back_inserter(rest),
                 [](const std::string& t) { return t != "link up"; });
    return rest;
  }
  size_t Told(const std::string& what) const {
    return static_cast<size_t>(std::count(told.begin(), told.end(), what));
  }
  // What was told that starts so ("server ", "operator "), in order.
  std::vector<std::string> ToldAs(const std::string& start) const {
    std::vector<std::string> found;
    for (const std::string& t : told)
      if (t.starts_with(start)) found.push_back(t.substr(start.size()));
    return found;
  }

  QWidget owner;
  model::TProgramParamsUrv params;
  RecordingProtocol protocol;
  RecordingProgressBar bar;
  std::unique_ptr<TConnectSequence> sequence;
  std::vector<std::string> told;

 private:
  void Record(TConnectSequence& s) {
    using S = TConnectSequence;
    const auto tell = [this](std::string what) { told.push_back(std::move(what)); };
    QObject::connect(&s, &S::Running, [tell](bool running) { tell(running ? "running" : "ended"); });
    QObject::connect(&s, &S::LinkUp, [tell] { tell("link up"); });
    QObject::connect(&s, &S::StagePassed,
                     [tell](S::TStage stage) { tell("stage " + std::to_string(stage)); });
    QObject::connect(&s, &S::Connected, [tell] { tell("connected"); });
    QObject::connect(&s, &S::OperatorChanged, [tell] { tell("another operator"); });
    QObject::connect(&s, &S::ServerNamed,
                     [tell](const std::string& text) { tell("server " + text); });
    QObject::connect(&s, &S::OperatorNamed,
                     [tell](const std::string& rights, const std::string& company) {
                       tell("operator " + rights + " | " + company);
                     });
    QObject::connect(&s, &S::LinkLost, [tell](bool connected) {
      tell(connected ? "link lost while connected" : "link lost");
    });
    QObject::connect(&s, &S::Disconnecting, [tell] { tell("disconnecting"); });
    QObject::connect(&s, &S::Disconnected, [tell] { tell("disconnected"); });
  }
};

// A main window pointed at a server, shown, with the domain emptied, the progress bar and the
// sounds recorded.
class ConnectTest : public CleanSettingsTest {
 protected:
  void SetUp() override {
    CleanSettingsTest::SetUp();
    ClearDomain();
    w = std::make_unique<TFormZentrixMain>();
    w->SoundEvents().SetPlayer(std::make_unique<RecordingSoundPlayer>(played));
    w->show();
    ProcessPending();
    w->Connection().SetProgressBar(&bar);
  }
  void TearDown() override {
    w.reset();
    ClearDomain();
  }

  // Runs the connect action to its end against the server.
  void Connect(testserver::StandInServer& server) {
    w->ProgramParams().SetServerName(server.Address());
    ASSERT_TRUE(w->Actions().ActionConnectToServer->isEnabled());
    w->Actions().ActionConnectToServer->trigger();
  }

  // Waits until the client's notices (a disconnect above all) have run.
  bool WaitDisconnected() {
    return WaitFor(
        [&] { return !w->Connection().QClient().Active() && !w->ProgramParams().GetConnected(); });
  }

  std::vector<std::string> ProtocolTexts() const {
    std::vector<std::string> texts;
    if (const TFormProtocol* p = w->Protocol().ProtocolWindow())
      for (int i = 0; i < p->LineCount(); ++i) texts.push_back(LineText(p, i));
    return texts;
  }
  bool ProtocolHas(const std::string& text) const {
    const auto texts = ProtocolTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  std::unique_ptr<TFormZentrixMain> w;
  RecordingProgressBar bar;
  std::vector<std::string> played;
};

}  // namespace app
