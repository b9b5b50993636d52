#pragma once
// Helpers of the widget tests: bounded waits on the event loop, message boxes answered and
// recorded, typed keys and mouse drags, help pages caught before a browser opens or refused as
// by a desktop without one, the model
// tester's reports and a clean settings folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <string>
#include <vector>

#include "app/common/Help.h"
#include "app/common/MessageBox.h"
#include "app/common/ProtocolSink.h"
#include "app/common/SoundEvents.h"
#include "model/uparams.h"
#include "platform/SettingsStore.h"
#include "resources/AppStrings.h"

namespace app {

// Processes events until pred() holds or the time runs out; returns pred() at the end.
inline bool WaitFor(const std::function<bool()>& pred,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  QDeadlineTimer deadline(timeout);
  while (!pred()) {
    if (deadline.hasExpired()) return pred();
    // A short nested loop: it sleeps until an event comes or 5 ms pass, as the program's idle
    // loop does.
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

// Runs what is queued now (queued invocations, deferred deletes) without waiting for more.
inline void ProcessPending() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

// Answers every message box with `answer` and keeps what they said.
class BoxRecorder {
 public:
  explicit BoxRecorder(TBoxResult answer = TBoxResult::Ok) : answer_(answer) {
    previous_ = SetMessageBoxHandler([this](QWidget*, const TBoxRequest& box) {
      boxes.push_back(box);
      if (OnBox) OnBox();
      return box.Buttons == TBoxButtons::YesNo && answer_ == TBoxResult::Ok ? TBoxResult::Yes
                                                                            : answer_;
    });
  }
  ~BoxRecorder() { SetMessageBoxHandler(previous_); }
  BoxRecorder(const BoxRecorder&) = delete;
  BoxRecorder& operator=(const BoxRecorder&) = delete;

  std::vector<TBoxRequest> boxes;
  std::function<void()> OnBox;  // called as each box is shown

 private:
  TBoxResult answer_;
  TBoxHandler previous_;
};

// Catches the help pages the program hands to the desktop instead of opening them, keeping them
// in order. Made with kNoViewer it stands for a desktop where no program takes a page (no
// browser, no xdg-open): the opener fails.
class OpenedUrls {
 public:
  enum TDesktop { kViewer, kNoViewer };
  explicit OpenedUrls(TDesktop desktop = kViewer) {
    previous_ = SetPageOpener([this, desktop](const QUrl& page) {
      urls.push_back(page);
      return desktop == kViewer;
    });
  }
  ~OpenedUrls() { SetPageOpener(previous_); }
  OpenedUrls(const OpenedUrls&) = delete;
  OpenedUrls& operator=(const OpenedUrls&) = delete;
  std::vector<QUrl> urls;

 private:
  TPageOpener previous_;
};

// A typed character as the keyboard sends it: the key of the upper-case letter plus the text.
inline void TypeChar(QWidget* w, QChar c) {
  const int key = c.toUpper().unicode();
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
  QApplication::sendEvent(w, &press);
  QApplication::sendEvent(w, &release);
}
inline void TypeText(QWidget* w, const QString& text) {
  for (QChar c : text) TypeChar(w, c);
}
inline void PressKey(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
                     const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QApplication::sendEvent(w, &press);
  QApplication::sendEvent(w, &release);
}

// A mouse event at a point of the screen, delivered to the widget (which may have moved since).
inline void SendMouse(QWidget* w, QEvent::Type type, QPoint global) {
  const QPointF local = w->mapFromGlobal(QPointF(global));
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons buttons =
      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, local, QPointF(global), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// The program's settings file in the tests' own configuration folder.
inline std::filesystem::path SettingsFile() {
  return platform::SettingsStore::PathForKey(platform::SettingsStore::DefaultConfigRoot(),
                                             model::kSettingsKey);
}

// The bytes of a file, to see that something left it alone.
inline std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Collects what the model tester reports; anything else goes to the previous handler.
class TesterFailures {
 public:
  TesterFailures() {
    instance_ = this;
    previous_ = qInstallMessageHandler(&Handle);
  }
  ~TesterFailures() {
    qInstallMessageHandler(previous_);
    instance_ = nullptr;
  }
  std::vector<std::string> failures;

 private:
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (instance_ && text.contains(QLatin1String("FAIL")))
      instance_->failures.push_back(text.toStdString());
    else if (instance_ && instance_->previous_)
      instance_->previous_(type, context, text);
  }
  static inline TesterFailures* instance_ = nullptr;
  QtMessageHandler previous_ = nullptr;
};

// Starts each test with no settings at all, as on a first start.
class CleanSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::error_code ec;
    std::filesystem::remove_all(platform::SettingsStore::DefaultConfigRoot(), ec);
  }
};

// A protocol sink that keeps what it is told, in order.
class RecordingProtocol : public IProtocolInterface {
 public:
  struct TLine {
    uint8_t Kind = mkInformation;
    std::string Text;
  };
  void AddMessage(uint8_t kind, const std::string& text) override { Lines.push_back({kind, text}); }
  std::vector<TLine> Lines;
};

// Keeps the names of the sounds played, in order.
class RecordingSoundPlayer : public ISoundPlayer {
 public:
  explicit RecordingSoundPlayer(std::vector<std::string>& sounds) : sounds_(sounds) {}
  bool PlayFile(const std::string& path) override {
    sounds_.push_back(path);
    return true;
  }
  bool PlayThemeSound(const std::string& name) override {
    sounds_.push_back(name);
    return true;
  }

 private:
  std::vector<std::string>& sounds_;
};

}  // namespace app
