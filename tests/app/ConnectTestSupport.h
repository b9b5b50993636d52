#pragma once
// What the tests of the connect sequence share: a stand-in server with the demo organisation, a
// helper that answers the login dialog as a user would, a progress bar that records what it is
// asked, and a main window pointed at the server with its sounds recorded.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/common/AppGlobals.h"
#include "app/common/SoundEvents.h"
#include "app/connect/ConnectSequence.h"
#include "app/connect/DialogAuthorizeUnit.h"
#include "app/mainwindow/FormMainUnit.h"
#include "app/mainwindow/MainActions.h"
#include "app/protocol/FormLogger.h"
#include "app/protocol/ProtocolRouter.h"
#include "platform/DateTime.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ModalAnswer.h"
#include "tests/app/WindowProbes.h"
#include "testserver/DemoDatabase.h"
#include "testserver/Loopback.h"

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
    Domain().CurrentProgressBar = &bar;
  }
  void TearDown() override {
    w.reset();
    Domain().CurrentProgressBar = nullptr;
    ClearDomain();
  }

  static void ClearDomain() {
    Domain().Employees.Clear();
    Domain().AccessGroups.Clear();
    Domain().TimeWindows.Clear();
    Domain().Departments.clear();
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
