#pragma once
// What the tests of the connect sequence share: a stand-in server with the demo organisation, a
// helper that answers the login dialog as a user would, a progress bar and a sound player that
// record what they are asked, and a main window pointed at the server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "app/AppGlobals.h"
#include "app/DialogAuthorizeUnit.h"
#include "app/FormMainUnit.h"
#include "app/SoundEvents.h"
#include "common/Loopback.h"
#include "platform/DateTime.h"
#include "testserver/DemoDatabase.h"
#include "tests/app/AppTestSupport.h"

namespace app {

// The demo organisation on a stand-in server: a small log is enough for the loading.
inline std::unique_ptr<testcommon::StandInServer> DemoServer(testserver::ServerOptions options = {}) {
  auto server = std::make_unique<testcommon::StandInServer>(":memory:", false, std::move(options));
  testserver::DemoOptions demo;
  demo.Employees = 40;
  demo.Days = 2;
  demo.From = platform::Today() - demo.Days;
  testserver::GenerateDemoDatabase(server->Engine().Handle(), demo);
  return server;
}

// Answers every login dialog that opens: types the passwords in turn, pressing Ok after each, and
// presses Cancel when none is left. It notes each try and whether the dialog stayed open.
class LoginAnswerer : public QObject {
 public:
  explicit LoginAnswerer(std::vector<std::string> passwords = {})
      : passwords_(std::move(passwords)) {
    connect(&timer_, &QTimer::timeout, this, &LoginAnswerer::Poll);
    timer_.start(5);
  }

  int Dialogs = 0;              // dialogs seen
  int Tries = 0;                // passwords typed
  int StayedOpen = 0;           // tries after which the dialog was still there
  bool OkEnabledAtFirst = true;  // the Ok button before anything was typed

 private:
  void Poll() {
    TDialogAuthorize* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<TDialogAuthorize*>(w); d && d->isVisible()) dialog = d;
    if (!dialog) {
      current_ = nullptr;
      return;
    }
    if (dialog != current_) {
      current_ = dialog;
      ++Dialogs;
      OkEnabledAtFirst = dialog->Authorize->isEnabled();
    } else if (Tries > 0) {
      ++StayedOpen;
    }
    if (next_ < passwords_.size()) {
      dialog->PassWord->setText(QString::fromStdString(passwords_[next_++]));
      ++Tries;
      dialog->Authorize->click();
    } else {
      dialog->Cancel->click();
    }
  }

  std::vector<std::string> passwords_;
  size_t next_ = 0;
  QTimer timer_;
  TDialogAuthorize* current_ = nullptr;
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

class RecordingSoundPlayer : public ISoundPlayer {
 public:
  explicit RecordingSoundPlayer(std::vector<std::string>& played) : played_(played) {}
  void PlayFile(const std::string& path) override { played_.push_back(path); }
  void PlayThemeSound(const std::string& name) override { played_.push_back(name); }

 private:
  std::vector<std::string>& played_;
};

// A main window pointed at a server, shown, with the domain emptied, the progress bar and the
// sounds recorded.
class ConnectTest : public CleanSettingsTest {
 protected:
  void SetUp() override {
    CleanSettingsTest::SetUp();
    ClearDomain();
    w = std::make_unique<TFormZentrixMain>();
    auto sounds = std::make_unique<TSoundEvents>(platform::SettingsStore::DefaultConfigRoot(),
                                                 std::make_unique<RecordingSoundPlayer>(played));
    ConfigureProgramSoundEvents(*sounds);
    w->SetSoundEvents(std::move(sounds));
    w->show();
    ProcessPending();
    Domain().CurrentProgressBar = &bar;
  }
  void TearDown() override {
    w.reset();
    Domain().CurrentProgressBar = nullptr;
    ClearDomain();
    PendingMessages.clear();
  }

  static void ClearDomain() {
    Domain().Employees.Clear();
    Domain().AccessGroups.Clear();
    Domain().TimeWindows.Clear();
  }

  // Runs the connect action to its end against the server.
  void Connect(testcommon::StandInServer& server) {
    w->ProgramParams().SetServerName(server.Address());
    w->UpdateActions();
    ASSERT_TRUE(w->ActionConnectToServer->isEnabled());
    w->ActionConnectToServer->trigger();
  }

  // Waits until the client's notices (a disconnect above all) have run.
  bool WaitDisconnected() {
    return WaitFor([&] { return !w->QClient().Active() && !w->ProgramParams().GetConnected(); });
  }

  std::vector<std::string> ProtocolTexts() const {
    std::vector<std::string> texts;
    if (const TFormProtocol* p = w->ProtocolWindow())
      for (int i = 0; i < p->LineCount(); ++i) texts.push_back(p->LineText(i));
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
